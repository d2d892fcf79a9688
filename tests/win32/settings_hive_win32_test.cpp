// The registry hive against Wine's real registry. Each test works below a
// key of its own and removes it again, so the prefix can be reused.

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/settings_hive_win32.h"
#include "settings/settings_store.h"

namespace tavorin::testing {
namespace {

// Every fixture test works below this one fixed key, so tests that use it have to run one after
// another. The helpers add "\\Tavorin" to it, the section name the tests pass to the hive.
constexpr char kTestKey[] = "Software\\Kelvane\\TavorinHiveTest";

class RegistryHive : public ::testing::Test {
 protected:
  // Deleting first as well as last clears what an aborted run left behind, which would upset the
  // tests that expect a missing section. The result is ignored because the key normally does not
  // exist yet.
  RegistryHive() { RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }
  ~RegistryHive() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }

  // Puts a value there the way another program (or an older version) might.
  static void Put(const char* name, DWORD type, const void* data, DWORD size) {
    // The key is created if missing, so Put works before the hive has opened anything. A failed
    // assertion here leaves only Put, and the calling test runs on. The size is stored as given,
    // which lets a test store text without its final NUL.
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kTestKey) + "\\Tavorin").c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
  static DWORD TypeOf(const char* name) {
    DWORD type = 0;
    // Without RRF_NOEXPAND a REG_EXPAND_SZ value would be expanded and could be reported as
    // REG_SZ. A missing value or section comes out as REG_NONE.
    if (RegGetValueA(HKEY_CURRENT_USER, (std::string(kTestKey) + "\\Tavorin").c_str(), name,
                     RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, nullptr) != ERROR_SUCCESS)
      return REG_NONE;
    return type;
  }
  // Opens and never creates, so asking the question cannot bring the section into being.
  static bool SectionExists() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kTestKey) + "\\Tavorin").c_str(), 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
      return false;
    RegCloseKey(key);
    return true;
  }

  // As a member it is destroyed after the fixture's destructor body, so the tree is deleted while
  // the hive still exists. That is why the tests call CloseKey themselves.
  Win32RegistryHive hive;
};

TEST_F(RegistryHive, WritesTextValuesThatReadBack) {
  hive.OpenKey(kTestKey);
  hive.WriteText("Tavorin", "LastDir", "C:\\Pics\\Ferien \xC3\xA9t\xC3\xA9");
  hive.WriteText("Tavorin", "CodeNumber", "3");
  hive.WriteText("Tavorin", "Empty", "");
  hive.CloseKey();

  // Reading through a newly opened key shows that the values outlived the one they were written
  // through.
  hive.OpenKey(kTestKey);
  EXPECT_EQ(hive.ReadText("Tavorin", "LastDir"), "C:\\Pics\\Ferien \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(hive.ReadText("Tavorin", "CodeNumber"), "3");
  // A stored empty text must come back as "", which differs from the std::nullopt of a missing
  // value.
  EXPECT_EQ(hive.ReadText("Tavorin", "Empty"), "");
  hive.CloseKey();
  EXPECT_EQ(TypeOf("CodeNumber"), static_cast<DWORD>(REG_SZ));
}

// Covers both ways of finding nothing: first the whole section is missing, then the section exists
// because of "Other" but the value does not.
TEST_F(RegistryHive, MissingSectionOrValueReadsAsNothingAndCreatesNothing) {
  hive.OpenKey(kTestKey);
  EXPECT_EQ(hive.ReadText("Tavorin", "CodeNumber"), std::nullopt);
  EXPECT_FALSE(SectionExists());
  hive.WriteText("Tavorin", "Other", "x");
  EXPECT_EQ(hive.ReadText("Tavorin", "CodeNumber"), std::nullopt);
  hive.CloseKey();
}

TEST_F(RegistryHive, ReadsWhatOthersStoredAsText) {
  struct Row {
    const char* name;
    DWORD type;
    // The rows with NULs pass an explicit length, because a std::string built from the bare
    // literal would stop at the first one. "12\0" with length 3 keeps its NUL, while "0x4" is
    // stored as three bytes with none.
    std::string data;  // as stored, NULs included
    std::string expected;
  } rows[] = {
      {"plain text", REG_SZ, std::string("12\0", 3), "12"},
      {"expandable text stays unexpanded", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9),
       "%TEMP%\\x"},
      {"text without its NUL", REG_SZ, "0x4", "0x4"},
      {"cut at the first NUL", REG_SZ, std::string("ab\0cd\0", 6), "ab"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row overwrites the same value, type included, before the hive opens the key.
    Put("Value", row.type, row.data.data(), static_cast<DWORD>(row.data.size()));
    hive.OpenKey(kTestKey);
    EXPECT_EQ(hive.ReadText("Tavorin", "Value"), row.expected);
    hive.CloseKey();
  }
}

// The stored type decides, not the content: the number 4 is not converted to text, and the single
// byte "1" is refused although it would read as a digit.
TEST_F(RegistryHive, ValueOfAnotherTypeRaisesInvalidDataType) {
  const DWORD four = 4;
  Put("CodeNumber", REG_DWORD, &four, sizeof(four));
  Put("Confirmation", REG_BINARY, "1", 1);
  hive.OpenKey(kTestKey);
  // Both names are read through one open key, so the first error must leave the hive usable for
  // the second.
  for (const char* name : {"CodeNumber", "Confirmation"}) {
    try {
      hive.ReadText("Tavorin", name);
      ADD_FAILURE() << name << " read without an error";
    } catch (const SettingsError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid data type for '") + name + "'");
    }
  }
  hive.CloseKey();
}

TEST_F(RegistryHive, KeyThatCannotBeCreatedRaisesFailedToCreateKey) {
  // A root that is no open key at all: the system refuses every create.
  Win32RegistryHive nowhere(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x4321)));
  try {
    nowhere.OpenKey("Software\\Kelvane");
    ADD_FAILURE() << "opened";
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(), "Failed to create key Software\\Kelvane");
  }
  // Writing without an open key is refused the same way, naming the section.
  try {
    // Relies on the failed OpenKey above having left no key open. The message holds only the
    // section name, without the path asked for earlier.
    nowhere.WriteText("Tavorin", "LastDir", "x");
    ADD_FAILURE() << "written";
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(), "Failed to create key Tavorin");
  }
}

TEST_F(RegistryHive, SectionThatCannotBeCreatedRaisesFailedToCreateKey) {
  // A key name longer than the registry allows.
  const std::string tooLong(300, 'k');
  hive.OpenKey(kTestKey);
  try {
    hive.WriteText(tooLong, "LastDir", "x");
    ADD_FAILURE() << "written";
  } catch (const SettingsError& e) {
    EXPECT_EQ(std::string(e.what()), "Failed to create key " + tooLong);
  }
  hive.CloseKey();
}

TEST_F(RegistryHive, ValueThatCannotBeSetRaisesFailedToSetData) {
  // A value name longer than the registry allows.
  const std::string tooLong(20000, 'v');
  hive.OpenKey(kTestKey);
  try {
    hive.WriteText("Tavorin", tooLong, "x");
    ADD_FAILURE() << "written";
  } catch (const SettingsError& e) {
    EXPECT_EQ(std::string(e.what()), "Failed to set data for '" + tooLong + "'");
  }
  hive.CloseKey();
}

TEST_F(RegistryHive, StoreRoundTripAndAWrongTypeThroughTheRealRegistry) {
  // The settings store over the real hive, as LoadSettings and SaveSettings
  // use it: written options come back, and a REG_DWORD costs only its own
  // value.
  class Below : public SettingsHive {
   public:
    explicit Below(Win32RegistryHive& inner) : inner_(inner) {}
    // Drops the path the store asks for and opens the test key instead, which keeps the test away
    // from the user's own settings. The other methods pass straight through, so a SettingsError
    // from the inner hive reaches the store unchanged.
    void OpenKey(const std::string&) override { inner_.OpenKey(kTestKey); }
    std::optional<std::string> ReadText(const std::string& s, const std::string& n) override {
      return inner_.ReadText(s, n);
    }
    void WriteText(const std::string& s, const std::string& n, const std::string& v) override {
      inner_.WriteText(s, n, v);
    }
    void CloseKey() override { inner_.CloseKey(); }

   private:
    Win32RegistryHive& inner_;
  } below(hive);

  StoredOptions written;
  written.lastDir = "C:\\Pics";
  written.options.sortByName = true;
  written.options.width = 4;
  written.options.lowercaseExtension = true;
  written.options.letters = true;
  written.options.confirmBeforeRename = false;
  written.options.sortKey = SortKey::DateTaken;
  WriteOptions(below, written);
  EXPECT_EQ(TypeOf("SortKey"), static_cast<DWORD>(REG_SZ));
  LoadedOptions read = ReadOptions(below);
  EXPECT_TRUE(read.errors.empty());
  EXPECT_EQ(read.stored.options.sortKey, SortKey::DateTaken);
  EXPECT_EQ(read.stored.lastDir, "C:\\Pics");
  EXPECT_TRUE(read.stored.options.sortByName);
  EXPECT_EQ(read.stored.options.width, 4);
  EXPECT_TRUE(read.stored.options.lowercaseExtension);
  EXPECT_TRUE(read.stored.options.letters);
  EXPECT_FALSE(read.stored.options.confirmBeforeRename);

  const DWORD four = 4;
  // Replaces the text that held the width of 4 with a REG_DWORD of the same number. The next read
  // reports one error and gives a width of 2, while letters keeps its written value.
  Put("CodeNumber", REG_DWORD, &four, sizeof(four));
  read = ReadOptions(below);
  // Asserted rather than expected, because the next line indexes the first error.
  ASSERT_EQ(read.errors.size(), 1u);
  EXPECT_EQ(read.errors[0], "Invalid data type for 'CodeNumber'");
  EXPECT_EQ(read.stored.options.width, 2);
  EXPECT_TRUE(read.stored.options.letters);
}

}  // namespace
}  // namespace tavorin::testing
