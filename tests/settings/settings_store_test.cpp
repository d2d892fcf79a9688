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
  // Builds a tuple of references, so nothing is copied. A field missing from this list could
  // differ without any test here noticing; a new option has to be added here, in PrintTo and in
  // Stored.
  auto tie = [](const StoredOptions& o) {
    const Options& v = o.options;
    return std::tie(o.lastDir, v.sortByName, v.width, v.lowercaseExtension, v.letters,
                    v.confirmBeforeRename, v.sortKey);
  };
  return tie(a) == tie(b);
}

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// StoredOptions and not move into the unnamed one below. The sort key is cast because a scoped
// enum has no stream output of its own.
void PrintTo(const StoredOptions& o, std::ostream* os) {
  const Options& v = o.options;
  *os << "{lastDir=\"" << o.lastDir << "\" sort=" << v.sortByName << " width=" << v.width
      << " lowercase=" << v.lowercaseExtension << " letters=" << v.letters
      << " confirmation=" << v.confirmBeforeRename << " sortKey=" << static_cast<int>(v.sortKey)
      << "}";
}

namespace {

using testing::FakeFileSystem;
using testing::FakeView;
using testing::FakeWorkspace;
using testing::HiveFixture;
using testing::MemoryHive;
using testing::MemoryHiveFixture;

// Sets each field that operator== compares, so an expectation never leans on the defaults of
// StoredOptions, which may be the very thing a test is checking.
StoredOptions Stored(std::string lastDir, bool sort, int width, bool lowercase, bool letters,
                     bool confirmation, SortKey sortKey = SortKey::Name) {
  StoredOptions stored;
  stored.lastDir = std::move(lastDir);
  stored.options.sortByName = sort;
  stored.options.width = width;
  stored.options.lowercaseExtension = lowercase;
  stored.options.letters = letters;
  stored.options.confirmBeforeRename = confirmation;
  stored.options.sortKey = sortKey;
  return stored;
}

// The defaults: no folder, width 2, confirmation on, the other flags off and sorting by name. It
// must stay above kReadRows, which copies it during initialisation in the order of the file.
const StoredOptions kFirstRun = Stored("", false, 2, false, false, true);

// One case of the reading rules: what the hive holds beforehand, and the options and messages
// ReadOptions must give for it.
struct ReadRow {
  const char* name;
  // Pairs of value name and text. The text is a std::string so that it can carry a NUL: the nine
  // characters of "/srv", NUL, "junk" must be read as "/srv".
  std::vector<std::pair<std::string, std::string>> stored;
  // Names of values that exist but are not text. Unlike an absent name, each of these must produce
  // a message.
  std::vector<std::string> notText;
  // For widths, a number is first cut to its low byte: 261 is 256 + 5 and gives 5, and -251 + 256
  // gives 5 as well. A result outside 1 to 5, such as 7 or 0, becomes 1, whereas text that is no
  // number at all takes the default, 2.
  StoredOptions expected;
  // Compared in order, and the order is that of reading: LastDir comes before Confirmation even in
  // the row that puts Confirmation first.
  std::vector<std::string> errors;
};

// clang-format off
const ReadRow kReadRows[] = {
    {"NothingStored", {}, {}, kFirstRun, {}},
    {"Width3", {{"CodeNumber", "3"}}, {}, Stored("", false, 3, false, false, true), {}},
    {"Hex0x4", {{"CodeNumber", "0x4"}}, {}, Stored("", false, 4, false, false, true), {}},
    {"Hex0X4", {{"CodeNumber", "0X4"}}, {}, Stored("", false, 4, false, false, true), {}},
    {"LowByteOf261", {{"CodeNumber", "261"}}, {}, Stored("", false, 5, false, false, true), {}},
    {"LowByteOfHex105", {{"CodeNumber", "0x105"}}, {},
     Stored("", false, 5, false, false, true), {}},
    {"LowByteOfMinus251", {{"CodeNumber", "-251"}}, {},
     Stored("", false, 5, false, false, true), {}},
    {"Width7IsWidth1", {{"CodeNumber", "7"}}, {}, Stored("", false, 1, false, false, true), {}},
    {"Width0IsWidth1", {{"CodeNumber", "0"}}, {}, Stored("", false, 1, false, false, true), {}},
    {"UnreadableWidthTakesDefault", {{"CodeNumber", "abc"}}, {},
     Stored("", false, 2, false, false, true), {}},
    {"BareHexPrefixTakesDefault", {{"CodeNumber", "0x"}}, {},
     Stored("", false, 2, false, false, true), {}},
    {"BadHexDigitsTakeDefault", {{"CodeNumber", "0x4g"}}, {},
     Stored("", false, 2, false, false, true), {}},
    {"DollarHex", {{"CodeNumber", "$3"}}, {}, Stored("", false, 3, false, false, true), {}},
    {"LeadingBlank", {{"CodeNumber", " 4"}}, {}, Stored("", false, 4, false, false, true), {}},
    {"TrailingBlankTakesDefault", {{"CodeNumber", "4 "}}, {},
     Stored("", false, 2, false, false, true), {}},
    {"Confirmation0", {{"Confirmation", "0"}}, {}, Stored("", false, 2, false, false, false), {}},
    {"ConfirmationYesTakesDefault", {{"Confirmation", "yes"}}, {}, kFirstRun, {}},
    {"AnyNonZeroFlagIsOn", {{"SortByName", "2"}, {"Lowercase", "-1"}, {"LetterNumbering", "0x10"}},
     {}, Stored("", true, 2, true, true, true), {}},
    {"UnreadableFlagTakesDefault", {{"SortByName", "on"}}, {}, kFirstRun, {}},
    {"LastDirAsStored", {{"LastDir", "/home/ann/Pictures"}}, {},
     Stored("/home/ann/Pictures", false, 2, false, false, true), {}},
    {"LastDirCutAtNul", {{"LastDir", std::string("/srv\0junk", 9)}}, {},
     Stored("/srv", false, 2, false, false, true), {}},
    // What an older version leaves: the six values and no SortKey.
    {"AllSix",
     {{"LastDir", "/home/ann"}, {"SortByName", "1"}, {"CodeNumber", "5"}, {"Lowercase", "1"},
      {"LetterNumbering", "1"}, {"Confirmation", "0"}},
     {}, Stored("/home/ann", true, 5, true, true, false, SortKey::Name), {}},
    {"SortKeyDateTaken", {{"SortKey", "DateTaken"}}, {},
     Stored("", false, 2, false, false, true, SortKey::DateTaken), {}},
    {"SortKeyInAnotherCase", {{"SortKey", "naturalNAME"}}, {},
     Stored("", false, 2, false, false, true, SortKey::NaturalName), {}},
    {"SortKeyUnknownIsName", {{"SortKey", "DateShot"}}, {}, kFirstRun, {}},
    {"SortKeyAsTypedWithABlankIsName", {{"SortKey", "Date Taken"}}, {}, kFirstRun, {}},
    {"SortKeyNumberIsName", {{"SortKey", "2"}}, {}, kFirstRun, {}},
    {"SortKeyEmptyIsName", {{"SortKey", ""}}, {}, kFirstRun, {}},
    // A value of the wrong type costs only itself.
    {"WidthNotText", {{"Lowercase", "1"}, {"LetterNumbering", "1"}}, {"CodeNumber"},
     Stored("", false, 2, true, true, true), {"Invalid data type for 'CodeNumber'"}},
    {"TwoNotTextInReadingOrder", {{"CodeNumber", "4"}}, {"Confirmation", "LastDir"},
     Stored("", false, 4, false, false, true),
     {"Invalid data type for 'LastDir'", "Invalid data type for 'Confirmation'"}},
    {"SortKeyNotTextIsReadLast", {{"SortByName", "1"}}, {"SortKey", "LetterNumbering"},
     Stored("", true, 2, false, false, true, SortKey::Name),
     {"Invalid data type for 'LetterNumbering'", "Invalid data type for 'SortKey'"}},
};
// clang-format on

template <typename Fixture>
class SettingsStoreTest : public ::testing::Test {
 protected:
  // Built anew for each test, so nothing stored by one test reaches another. Tests reach it
  // through this-> because the base class depends on the template parameter.
  Fixture stored;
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
    // Gives the suites readable names where the framework would otherwise number them. Any type
    // other than the memory fixture is called "QSettings", so a third fixture needs a branch of
    // its own.
    return std::is_same_v<T, MemoryHiveFixture> ? "Memory" : "QSettings";
  }
};
TYPED_TEST_SUITE(SettingsStoreTest, Fixtures, FixtureNames);

TYPED_TEST(SettingsStoreTest, ReadingRules) {
  for (const ReadRow& row : kReadRows) {
    SCOPED_TRACE(row.name);
    // A new fixture for each row, or values put in place for one row would still be there in the
    // next.
    TypeParam fixture;
    for (const auto& [name, text] : row.stored) fixture.Put(name, text);
    // Everything is put in place before Hive() is called, because the file-based fixture only
    // collects lines until then and writes them out in that call.
    for (const std::string& name : row.notText) fixture.PutNonText(name);
    const LoadedOptions loaded = ReadOptions(fixture.Hive());
    EXPECT_EQ(loaded.stored, row.expected);
    EXPECT_EQ(loaded.errors, row.errors);
  }
}

TYPED_TEST(SettingsStoreTest, SavedOptionsComeBackAfterARestart) {
  // The second folder holds a comma, a semicolon and an equals sign, which have a meaning in an
  // INI file. Between them the rows use four widths and four sort keys, and both states of every
  // flag.
  const StoredOptions rows[] = {
      kFirstRun, Stored("/home/ann/Pictures", true, 5, true, true, false, SortKey::DateTaken),
      Stored("/home/ann/a, b; c = d", false, 1, false, true, true, SortKey::NaturalName),
      Stored("/srv/f\xf6to", false, 3, true, false, false, SortKey::DateModified),  // not UTF-8
  };
  for (const StoredOptions& options : rows) {
    SCOPED_TRACE(options.lastDir);
    TypeParam fixture;
    WriteOptions(fixture.Hive(), options);
    // On the file this second Hive() is a new hive over a copy of what was saved; in memory it is
    // the same object again.
    const LoadedOptions loaded = ReadOptions(fixture.Hive());
    EXPECT_EQ(loaded.stored, options);
    EXPECT_TRUE(loaded.errors.empty());
  }
}

TYPED_TEST(SettingsStoreTest, ValuesAreWrittenAsText) {
  WriteOptions(this->stored.Hive(),
               Stored("/x", true, 4, false, true, false, SortKey::DateModified));
  // Fetched only after the save is complete, since on the file it starts from a copy made at this
  // moment.
  SettingsHive& next = this->stored.Hive();
  next.OpenKey(kSettingsKey);
  const std::pair<const char*, const char*> expected[] = {
      {"LastDir", "/x"},           {"SortByName", "1"},      {"CodeNumber", "4"},
      {"Lowercase", "0"},          {"LetterNumbering", "1"}, {"Confirmation", "0"},
      {"SortKey", "DateModified"},
  };
  // Reads the raw text without ReadOptions, so a wrong spelling that the writer and the reader
  // happened to share would still show up here.
  for (const auto& [name, text] : expected)
    EXPECT_EQ(next.ReadText(kSettingsSection, name), std::optional<std::string>(text)) << name;
  next.CloseKey();
}

// The second save meets a hive that already holds all the values and must replace them. Reading
// after each save shows which of the two went wrong.
TYPED_TEST(SettingsStoreTest, SavingTwiceWritesTheSameValues) {
  const StoredOptions options = Stored("/home/ann", true, 3, false, false, true);
  WriteOptions(this->stored.Hive(), options);
  const LoadedOptions once = ReadOptions(this->stored.Hive());
  WriteOptions(this->stored.Hive(), options);
  const LoadedOptions twice = ReadOptions(this->stored.Hive());
  EXPECT_EQ(once.stored, options);
  EXPECT_EQ(twice.stored, options);
}

// The main window over the same hives: what a user sees across runs.
class Session {
 public:
  // The form keeps using the hive after construction, so the hive must outlive the session. The
  // file-based fixture destroys its previous hive on each Hive() call, so an earlier session must
  // be finished with before the next one is started.
  Session(SettingsHive& hive, std::string start, std::set<std::string> folders)
      : workspace(std::move(start)), form(view, workspace, fileSystem, hive, '/') {
    // The folders have to be known before FormCreate, which moves to the stored LastDir and stays
    // where it is if that folder does not exist.
    workspace.folders.merge(folders);
    form.FormCreate();
  }
  FakeView view;
  FakeWorkspace workspace;
  FakeFileSystem fileSystem;
  // Declared last because its constructor is given the three members above; it is also destroyed
  // before them.
  MainForm form;
};

// Returns all five marks, width 1 first, so a comparison also proves that no second width is
// marked.
std::vector<bool> WidthMarks(const MainForm& f) {
  return {f.Item(CommandId::Width1)->checked, f.Item(CommandId::Width2)->checked,
          f.Item(CommandId::Width3)->checked, f.Item(CommandId::Width4)->checked,
          f.Item(CommandId::Width5)->checked};
}

TYPED_TEST(SettingsStoreTest, FirstRunComesUpWithTheDefaults) {
  Session run(this->stored.Hive(), "/home/ann", {});
  const MainForm& f = run.form;
  EXPECT_EQ(WidthMarks(f), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(f.Item(CommandId::Width2)->caption, "01,02,03...");
  EXPECT_FALSE(f.Item(CommandId::Letters)->checked);
  EXPECT_FALSE(f.Item(CommandId::SortByName)->checked);
  // The list itself is checked as well as the menu mark, since the option has to take effect and
  // not only be shown.
  EXPECT_FALSE(f.stagingList.Sorted());
  EXPECT_FALSE(f.Item(CommandId::Lowercase)->checked);
  EXPECT_TRUE(f.Item(CommandId::Confirm)->checked);
  EXPECT_TRUE(f.Item(CommandId::SortKeyName)->checked);
  // An empty LastDir leaves the program in the directory it was started in.
  EXPECT_EQ(run.workspace.CurrentDirectory(), "/home/ann");
  EXPECT_TRUE(run.view.errors.empty());
  EXPECT_TRUE(f.acceptsDrops);
  EXPECT_EQ(f.startNumber, 1);
}

TYPED_TEST(SettingsStoreTest, OptionsAndLastFolderSurviveARestart) {
  const std::string folder = "/srv/f\xf6to";  // a folder name that is not UTF-8
  {
    // The block ends the first session before the second call of Hive() replaces the hive it uses.
    Session first(this->stored.Hive(), "/home/ann", {folder});
    // Each click moves an option away from its default, so a value that was not saved would come
    // back different. Confirmation starts on, so this one click turns it off.
    first.form.Width4Click();
    first.form.UseLettersClick();
    first.form.SortByNameClick();
    first.form.LowercaseExtensionClick();
    first.form.ConfirmBeforeRenameClick();
    first.form.SortNewFilesByDateTakenClick();
    // No click sets the last folder; it is the working directory at the moment of closing that is
    // saved.
    ASSERT_TRUE(first.workspace.SetCurrentDirectory(folder));
    EXPECT_TRUE(first.form.FormCloseQuery());
    EXPECT_TRUE(first.view.errors.empty());
  }
  Session second(this->stored.Hive(), "/home/ann", {folder});
  const MainForm& f = second.form;
  EXPECT_EQ(WidthMarks(f), (std::vector<bool>{false, false, false, true, false}));
  EXPECT_TRUE(f.Item(CommandId::Letters)->checked);
  // The caption depends on two restored options together, the width and the letters.
  EXPECT_EQ(f.Item(CommandId::Width4)->caption, "AAAA,AAAB2...");
  EXPECT_EQ(f.Item(CommandId::StartNumber)->caption, "Start renaming &From Letter...");
  EXPECT_TRUE(f.Item(CommandId::SortByName)->checked);
  EXPECT_TRUE(f.stagingList.Sorted());
  EXPECT_TRUE(f.Item(CommandId::Lowercase)->checked);
  EXPECT_FALSE(f.Item(CommandId::Confirm)->checked);
  EXPECT_TRUE(f.Item(CommandId::SortKeyDateTaken)->checked);
  EXPECT_FALSE(f.Item(CommandId::SortKeyName)->checked);
  // The session was started in /home/ann, so only the stored LastDir can have led here, with its
  // non-UTF-8 byte intact.
  EXPECT_EQ(second.workspace.CurrentDirectory(), folder);
  EXPECT_TRUE(second.view.errors.empty());
}

TYPED_TEST(SettingsStoreTest, AFolderThatIsGoneLeavesTheWorkingDirectory) {
  // The session below is given no further folders, so this path does not exist for it. That is no
  // error to the user: the message list must stay empty.
  this->stored.Put("LastDir", "/home/ann/gone");
  Session run(this->stored.Hive(), "/home/ann", {});
  EXPECT_EQ(run.workspace.CurrentDirectory(), "/home/ann");
  EXPECT_TRUE(run.view.errors.empty());
}

// An unreadable value is shown in the error box and takes its default;
// start-up goes on, so drops work and numbering starts at 1.
TYPED_TEST(SettingsStoreTest, UnreadableValueIsShownAndStartUpGoesOn) {
  this->stored.PutNonText("CodeNumber");
  this->stored.Put("Lowercase", "1");
  Session run(this->stored.Hive(), "/home/ann", {});
  // One unreadable value gives exactly one message.
  EXPECT_EQ(run.view.errors, std::vector<std::string>{"Invalid data type for 'CodeNumber'"});
  EXPECT_EQ(WidthMarks(run.form), (std::vector<bool>{false, true, false, false, false}));
  // Lowercase is still read as stored, so the failure costs no other value.
  EXPECT_TRUE(run.form.Item(CommandId::Lowercase)->checked);
  EXPECT_TRUE(run.form.acceptsDrops);
  EXPECT_EQ(run.form.startNumber, 1);
}

// The in-memory hive can fail on any value and counts what is written.

TEST(SettingsStoreWrites, StopAtTheFirstFailureAndKeepWhatWasWritten) {
  MemoryHive hive;
  // CodeNumber is third in writing order, so two values go through before the failure.
  hive.failNames = {"CodeNumber"};
  try {
    WriteOptions(hive, kFirstRun);
    // Reached only if WriteOptions returns normally; without it a save that ignored the failure
    // would pass unnoticed.
    FAIL() << "no error";
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'CodeNumber'");
  }
  // The values written before the failure are not taken back, and none after it is tried.
  EXPECT_EQ(hive.writes, (std::vector<std::string>{"LastDir", "SortByName"}));
  // The key must be closed on the way out of a failed save too.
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
          // Thrown on so that EXPECT_THROW sees it: the inner handler checks the message, the
          // outer macro that an exception came at all.
          throw;
        }
      },
      SettingsError);
}

// A failed save on the close box is shown, and the window closes anyway.
TEST(SettingsStoreWrites, CloseBoxClosesEvenWhenSavingFails) {
  MemoryHive hive;
  Session run(hive, "/home/ann", {});
  // Set after the session has started, so only the save on closing meets the failure.
  hive.failNames = {"LastDir"};
  // True lets the window close. The error must be shown without holding the user in the program.
  EXPECT_TRUE(run.form.FormCloseQuery());
  EXPECT_EQ(run.view.errors, std::vector<std::string>{"Failed to set data for 'LastDir'"});
}

TEST(SettingsStoreWrites, CloseBoxAndExitEachSaveOnce) {
  // All seven names in writing order. The hive records each write, so a second save would repeat
  // the list and fail the comparison.
  const std::vector<std::string> allValues = {"LastDir",   "SortByName",      "CodeNumber",
                                              "Lowercase", "LetterNumbering", "Confirmation",
                                              "SortKey"};
  {
    MemoryHive hive;
    Session run(hive, "/home/ann", {});
    EXPECT_TRUE(run.form.FormCloseQuery());
    EXPECT_EQ(hive.writes, allValues);
  }
  {
    // A hive of its own, so the writes of the close box above are not counted here.
    MemoryHive hive;
    Session run(hive, "/home/ann", {});
    run.form.ExitClick();
    EXPECT_EQ(run.view.quits, 1);
    EXPECT_EQ(hive.writes, allValues);
  }
}

}  // namespace
}  // namespace tavorin
