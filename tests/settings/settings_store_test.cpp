// The reading and writing rules of the settings store, and how the main
// window loads and saves through it, on the in-memory hive and on the real
// QSettings file alike.
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_view.h"
#include "tests/settings/hive_fixtures.h"
#if TAVORIN_QT_HIVE
#include "tests/settings/qt_hive_fixture.h"
#endif
#include "ui/main_form.h"

namespace tavorin {

// Lets EXPECT_EQ compare and print whole option sets.
bool operator==(const StoredOptions& a, const StoredOptions& b) {
  auto tie = [](const StoredOptions& o) {
    return std::tie(o.lastDir, o.sortByName, o.width, o.lowercase, o.letters, o.confirmation);
  };
  return tie(a) == tie(b);
}

void PrintTo(const StoredOptions& o, std::ostream* os) {
  *os << "{lastDir=\"" << o.lastDir << "\" sort=" << o.sortByName << " width=" << o.width
      << " lowercase=" << o.lowercase << " letters=" << o.letters
      << " confirmation=" << o.confirmation << "}";
}

namespace {

using testing::FakeFileSystem;
using testing::FakeView;
using testing::FakeWorkspace;
using testing::HiveFixture;
using testing::MemoryHive;
using testing::MemoryHiveFixture;

StoredOptions Options(std::string lastDir, bool sort, int width, bool lowercase, bool letters,
                      bool confirmation) {
  return {std::move(lastDir), sort, width, lowercase, letters, confirmation};
}

const StoredOptions kFirstRun = Options("", false, 2, false, false, true);

struct ReadRow {
  const char* name;
  std::vector<std::pair<std::string, std::string>> stored;
  std::vector<std::string> notText;
  StoredOptions expected;
  std::vector<std::string> errors;
};

// clang-format off
const ReadRow kReadRows[] = {
    {"NothingStored", {}, {}, kFirstRun, {}},
    {"Width3", {{"CodeNumber", "3"}}, {}, Options("", false, 3, false, false, true), {}},
    {"Hex0x4", {{"CodeNumber", "0x4"}}, {}, Options("", false, 4, false, false, true), {}},
    {"Hex0X4", {{"CodeNumber", "0X4"}}, {}, Options("", false, 4, false, false, true), {}},
    {"LowByteOf261", {{"CodeNumber", "261"}}, {}, Options("", false, 5, false, false, true), {}},
    {"LowByteOfHex105", {{"CodeNumber", "0x105"}}, {},
     Options("", false, 5, false, false, true), {}},
    {"LowByteOfMinus251", {{"CodeNumber", "-251"}}, {},
     Options("", false, 5, false, false, true), {}},
    {"Width7IsWidth1", {{"CodeNumber", "7"}}, {}, Options("", false, 1, false, false, true), {}},
    {"Width0IsWidth1", {{"CodeNumber", "0"}}, {}, Options("", false, 1, false, false, true), {}},
    {"UnreadableWidthTakesDefault", {{"CodeNumber", "abc"}}, {},
     Options("", false, 2, false, false, true), {}},
    {"BareHexPrefixTakesDefault", {{"CodeNumber", "0x"}}, {},
     Options("", false, 2, false, false, true), {}},
    {"BadHexDigitsTakeDefault", {{"CodeNumber", "0x4g"}}, {},
     Options("", false, 2, false, false, true), {}},
    {"DollarHex", {{"CodeNumber", "$3"}}, {}, Options("", false, 3, false, false, true), {}},
    {"LeadingBlank", {{"CodeNumber", " 4"}}, {}, Options("", false, 4, false, false, true), {}},
    {"TrailingBlankTakesDefault", {{"CodeNumber", "4 "}}, {},
     Options("", false, 2, false, false, true), {}},
    {"Confirmation0", {{"Confirmation", "0"}}, {}, Options("", false, 2, false, false, false), {}},
    {"ConfirmationYesTakesDefault", {{"Confirmation", "yes"}}, {}, kFirstRun, {}},
    {"AnyNonZeroFlagIsOn", {{"SortByName", "2"}, {"Lowercase", "-1"}, {"LetterNumbering", "0x10"}},
     {}, Options("", true, 2, true, true, true), {}},
    {"UnreadableFlagTakesDefault", {{"SortByName", "on"}}, {}, kFirstRun, {}},
    {"LastDirAsStored", {{"LastDir", "/home/ann/Pictures"}}, {},
     Options("/home/ann/Pictures", false, 2, false, false, true), {}},
    {"LastDirCutAtNul", {{"LastDir", std::string("/srv\0junk", 9)}}, {},
     Options("/srv", false, 2, false, false, true), {}},
    {"AllSix",
     {{"LastDir", "/home/ann"}, {"SortByName", "1"}, {"CodeNumber", "5"}, {"Lowercase", "1"},
      {"LetterNumbering", "1"}, {"Confirmation", "0"}},
     {}, Options("/home/ann", true, 5, true, true, false), {}},
    // A value of the wrong type costs only itself.
    {"WidthNotText", {{"Lowercase", "1"}, {"LetterNumbering", "1"}}, {"CodeNumber"},
     Options("", false, 2, true, true, true), {"Invalid data type for 'CodeNumber'"}},
    {"TwoNotTextInReadingOrder", {{"CodeNumber", "4"}}, {"Confirmation", "LastDir"},
     Options("", false, 4, false, false, true),
     {"Invalid data type for 'LastDir'", "Invalid data type for 'Confirmation'"}},
};
// clang-format on

template <typename Fixture>
class SettingsStoreTest : public ::testing::Test {
 protected:
  Fixture fixture_;
};

#if TAVORIN_QT_HIVE
using Fixtures = ::testing::Types<MemoryHiveFixture, testing::QtHiveFixture>;
#else
using Fixtures = ::testing::Types<MemoryHiveFixture>;
#endif
class FixtureNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryHiveFixture> ? "Memory" : "QSettings";
  }
};
TYPED_TEST_SUITE(SettingsStoreTest, Fixtures, FixtureNames);

TYPED_TEST(SettingsStoreTest, ReadingRules) {
  for (const ReadRow& row : kReadRows) {
    SCOPED_TRACE(row.name);
    TypeParam fixture;
    for (const auto& [name, text] : row.stored) fixture.Put(name, text);
    for (const std::string& name : row.notText) fixture.PutNonText(name);
    const LoadedOptions loaded = ReadOptions(fixture.Hive());
    EXPECT_EQ(loaded.options, row.expected);
    EXPECT_EQ(loaded.errors, row.errors);
  }
}

TYPED_TEST(SettingsStoreTest, SavedOptionsComeBackAfterARestart) {
  const StoredOptions rows[] = {
      kFirstRun, Options("/home/ann/Pictures", true, 5, true, true, false),
      Options("/home/ann/a, b; c = d", false, 1, false, true, true),
      Options("/srv/f\xf6to", false, 3, true, false, false),  // not UTF-8
  };
  for (const StoredOptions& options : rows) {
    SCOPED_TRACE(options.lastDir);
    TypeParam fixture;
    WriteOptions(fixture.Hive(), options);
    const LoadedOptions loaded = ReadOptions(fixture.Hive());
    EXPECT_EQ(loaded.options, options);
    EXPECT_TRUE(loaded.errors.empty());
  }
}

TYPED_TEST(SettingsStoreTest, ValuesAreWrittenAsText) {
  WriteOptions(this->fixture_.Hive(), Options("/x", true, 4, false, true, false));
  SettingsHive& next = this->fixture_.Hive();
  next.OpenKey(kSettingsKey);
  const std::pair<const char*, const char*> expected[] = {
      {"LastDir", "/x"},  {"SortByName", "1"},      {"CodeNumber", "4"},
      {"Lowercase", "0"}, {"LetterNumbering", "1"}, {"Confirmation", "0"},
  };
  for (const auto& [name, text] : expected)
    EXPECT_EQ(next.ReadText(kSettingsSection, name), std::optional<std::string>(text)) << name;
  next.CloseKey();
}

TYPED_TEST(SettingsStoreTest, SavingTwiceWritesTheSameValues) {
  const StoredOptions options = Options("/home/ann", true, 3, false, false, true);
  WriteOptions(this->fixture_.Hive(), options);
  const LoadedOptions once = ReadOptions(this->fixture_.Hive());
  WriteOptions(this->fixture_.Hive(), options);
  const LoadedOptions twice = ReadOptions(this->fixture_.Hive());
  EXPECT_EQ(once.options, options);
  EXPECT_EQ(twice.options, options);
}

// The main window over the same hives: what a user sees across runs.
class Session {
 public:
  Session(SettingsHive& hive, std::string start, std::set<std::string> folders)
      : workspace(std::move(start)), form(view, workspace, fileSystem, hive, '/') {
    workspace.folders.merge(folders);
    form.FormCreate();
  }
  FakeView view;
  FakeWorkspace workspace;
  FakeFileSystem fileSystem;
  MainForm form;
};

std::vector<bool> WidthMarks(const MainForm& f) {
  return {f.width1Item.checked, f.width2Item.checked, f.width3Item.checked, f.width4Item.checked,
          f.width5Item.checked};
}

TYPED_TEST(SettingsStoreTest, FirstRunComesUpWithTheDefaults) {
  Session run(this->fixture_.Hive(), "/home/ann", {});
  const MainForm& f = run.form;
  EXPECT_EQ(WidthMarks(f), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(f.width2Item.caption, "01,02,03...");
  EXPECT_FALSE(f.useLettersItem.checked);
  EXPECT_FALSE(f.sortByNameItem.checked);
  EXPECT_FALSE(f.stagingList.Sorted());
  EXPECT_FALSE(f.lowercaseExtensionItem.checked);
  EXPECT_TRUE(f.confirmBeforeRenameItem.checked);
  EXPECT_EQ(run.workspace.CurrentDirectory(), "/home/ann");
  EXPECT_TRUE(run.view.errors.empty());
  EXPECT_TRUE(f.acceptsDrops);
  EXPECT_EQ(f.startNumber, 1);
}

TYPED_TEST(SettingsStoreTest, OptionsAndLastFolderSurviveARestart) {
  const std::string folder = "/srv/f\xf6to";  // a folder name that is not UTF-8
  {
    Session first(this->fixture_.Hive(), "/home/ann", {folder});
    first.form.Width4Click();
    first.form.UseLettersClick();
    first.form.SortByNameClick();
    first.form.LowercaseExtensionClick();
    first.form.ConfirmBeforeRenameClick();
    ASSERT_TRUE(first.workspace.SetCurrentDirectory(folder));
    EXPECT_TRUE(first.form.FormCloseQuery());
    EXPECT_TRUE(first.view.errors.empty());
  }
  Session second(this->fixture_.Hive(), "/home/ann", {folder});
  const MainForm& f = second.form;
  EXPECT_EQ(WidthMarks(f), (std::vector<bool>{false, false, false, true, false}));
  EXPECT_TRUE(f.useLettersItem.checked);
  EXPECT_EQ(f.width4Item.caption, "AAAA,AAAB2...");
  EXPECT_EQ(f.startNumberItem.caption, "Start renaming &From Letter...");
  EXPECT_TRUE(f.sortByNameItem.checked);
  EXPECT_TRUE(f.stagingList.Sorted());
  EXPECT_TRUE(f.lowercaseExtensionItem.checked);
  EXPECT_FALSE(f.confirmBeforeRenameItem.checked);
  EXPECT_EQ(second.workspace.CurrentDirectory(), folder);
  EXPECT_TRUE(second.view.errors.empty());
}

TYPED_TEST(SettingsStoreTest, AFolderThatIsGoneLeavesTheWorkingDirectory) {
  this->fixture_.Put("LastDir", "/home/ann/gone");
  Session run(this->fixture_.Hive(), "/home/ann", {});
  EXPECT_EQ(run.workspace.CurrentDirectory(), "/home/ann");
  EXPECT_TRUE(run.view.errors.empty());
}

// An unreadable value is shown in the error box and takes its default;
// start-up goes on, so drops work and numbering starts at 1.
TYPED_TEST(SettingsStoreTest, UnreadableValueIsShownAndStartUpGoesOn) {
  this->fixture_.PutNonText("CodeNumber");
  this->fixture_.Put("Lowercase", "1");
  Session run(this->fixture_.Hive(), "/home/ann", {});
  EXPECT_EQ(run.view.errors, std::vector<std::string>{"Invalid data type for 'CodeNumber'"});
  EXPECT_EQ(WidthMarks(run.form), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_TRUE(run.form.lowercaseExtensionItem.checked);
  EXPECT_TRUE(run.form.acceptsDrops);
  EXPECT_EQ(run.form.startNumber, 1);
}

// The in-memory hive can fail on any value and counts what is written.

TEST(SettingsStoreWrites, StopAtTheFirstFailureAndKeepWhatWasWritten) {
  MemoryHive hive;
  hive.failNames = {"CodeNumber"};
  try {
    WriteOptions(hive, kFirstRun);
    FAIL() << "no error";
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'CodeNumber'");
  }
  EXPECT_EQ(hive.writes, (std::vector<std::string>{"LastDir", "SortByName"}));
  EXPECT_FALSE(hive.open);
}

TEST(SettingsStoreWrites, ASectionThatCannotBeCreatedIsReported) {
  MemoryHive hive;
  hive.failSections = {"Tavorin"};
  EXPECT_THROW(
      {
        try {
          WriteOptions(hive, kFirstRun);
        } catch (const SettingsError& e) {
          EXPECT_STREQ(e.what(), "Failed to create key Tavorin");
          throw;
        }
      },
      SettingsError);
}

// A failed save on the close box is shown, and the window closes anyway.
TEST(SettingsStoreWrites, CloseBoxClosesEvenWhenSavingFails) {
  MemoryHive hive;
  Session run(hive, "/home/ann", {});
  hive.failNames = {"LastDir"};
  EXPECT_TRUE(run.form.FormCloseQuery());
  EXPECT_EQ(run.view.errors, std::vector<std::string>{"Failed to set data for 'LastDir'"});
}

TEST(SettingsStoreWrites, CloseBoxAndExitEachSaveOnce) {
  const std::vector<std::string> sixValues = {"LastDir",   "SortByName",      "CodeNumber",
                                              "Lowercase", "LetterNumbering", "Confirmation"};
  {
    MemoryHive hive;
    Session run(hive, "/home/ann", {});
    EXPECT_TRUE(run.form.FormCloseQuery());
    EXPECT_EQ(hive.writes, sixValues);
  }
  {
    MemoryHive hive;
    Session run(hive, "/home/ann", {});
    run.form.ExitClick();
    EXPECT_EQ(run.view.quits, 1);
    EXPECT_EQ(hive.writes, sixValues);
  }
}

}  // namespace
}  // namespace tavorin
