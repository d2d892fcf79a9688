/*
 * Drives the main form through its handlers and commands against a fake view, workspace, file
 * system and settings store, and reads the outcome from the form and from what the fakes recorded.
 * Tests queue the user's answers in the view before the call that will ask for them. The usual
 * path runs from FormCreate, which loads the settings, through choosing files, which fills the
 * list by way of the staging list, to a rename, a preview or an undo. Click handlers act directly,
 * while Execute respects whether the command is enabled. Derived fixtures add file dates and an
 * undo journal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/memory_journal.h"
#include "ui/form_layout.h"
#include "ui/main_form.h"

namespace tavorin::testing {
namespace {

using ::testing::ElementsAre;

// Goes into view.openResults before the dialog is opened; with nothing queued there, the fake
// dialog counts as cancelled.
OpenResult Chosen(std::vector<std::string> paths) {
  OpenResult result;
  result.status = OpenResult::Status::Chosen;
  result.paths = std::move(paths);
  return result;
}

// The result follows the order of this table and not the order of clicks, and the ElementsAre
// lists in the tests rely on that. The sort keys are left out, so a changed key does not show up
// here.
std::vector<std::string> Checked(const MainForm& form) {
  std::vector<std::string> names;
  const std::pair<const char*, CommandId> items[] = {
      {"width1Item", CommandId::Width1},
      {"width2Item", CommandId::Width2},
      {"width3Item", CommandId::Width3},
      {"width4Item", CommandId::Width4},
      {"width5Item", CommandId::Width5},
      {"useLettersItem", CommandId::Letters},
      {"sortByNameItem", CommandId::SortByName},
      {"lowercaseExtensionItem", CommandId::Lowercase},
      {"confirmBeforeRenameItem", CommandId::Confirm},
  };
  for (const auto& [name, command] : items)
    if (form.Item(command)->checked) names.emplace_back(name);
  return names;
}

std::vector<std::string> NumberingCaptions(const MainForm& form) {
  std::vector<std::string> captions;
  for (CommandId command : {CommandId::StartNumber, CommandId::Width1, CommandId::Width2,
                            CommandId::Width3, CommandId::Width4, CommandId::Width5})
    captions.push_back(form.Item(command)->caption);
  return captions;
}

// form comes last among the members because it is constructed from the ones above it. A test that
// needs saved settings puts them into hive before calling Created(), since FormCreate is what
// reads them.
class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() {
    fs.AddDirectory("/pics");
    fs.AddDirectory("/home/u/work");
  }

  // A form that has gone through its creation, in /home/u/work.
  MainForm& Created() {
    form.FormCreate();
    view.stateChanges = 0;
    return form;
  }

  FakeView view;
  FakeWorkspace workspace{"/home/u/work"};
  FakeFileSystem fs;
  MemoryHive hive;
  MainForm form{view, workspace, fs, hive, '/'};
};

// --- Start-up ---------------------------------------------------------------

TEST(MainFormCreate, StartDirectoryGetsOneTrailingSeparator) {
  struct Row {
    const char* name;
    std::string working;
    char separator;
    std::string startDirectory;
  } rows[] = {
      {"folder", "/home/u/work", '/', "/home/u/work/"},
      {"root", "/", '/', "/"},
      {"drive root", "C:\\", '\\', "C:\\"},
      {"windows folder", "C:\\Pics", '\\', "C:\\Pics\\"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeView view;
    FakeWorkspace workspace(row.working);
    FakeFileSystem fs;
    MemoryHive hive;
    // A separator is added only where the folder does not end in one: "/" and "C:\" stay as they
    // are, while "C:\Pics" gains one. The help file's path is the start directory with the name
    // joined on, so a missing or doubled separator would show there as well.
    MainForm form(view, workspace, fs, hive, row.separator);
    form.FormCreate();
    EXPECT_EQ(form.startDirectory, row.startDirectory);
    EXPECT_EQ(form.helpFile, row.startDirectory + "Tavorin.hlp");
  }
}

TEST_F(MainFormTest, FirstRunStartsWithTheDefaults) {
  // Before FormCreate the number is 0 and drops are refused. The values after it are what an empty
  // settings store gives: two digits, confirmation on, no sorting, counting from 1.
  EXPECT_EQ(form.startNumber, 0);
  EXPECT_FALSE(form.acceptsDrops);
  Created();
  EXPECT_EQ(form.startNumber, 1);
  EXPECT_TRUE(form.acceptsDrops);
  EXPECT_THAT(Checked(form), ElementsAre("width2Item", "confirmBeforeRenameItem"));
  EXPECT_THAT(NumberingCaptions(form),
              ElementsAre("Start renaming &From Number...", "1,2,3...", "01,02,03...", "001,002...",
                          "0001,0002...", "00001,00002..."));
  EXPECT_FALSE(form.stagingList.Sorted());
  EXPECT_FALSE(form.renameFilesEnabled);
  EXPECT_EQ(workspace.CurrentDirectory(), "/home/u/work");
  EXPECT_TRUE(view.errors.empty());
}

TEST_F(MainFormTest, RememberedFolderBecomesWorkingDirectoryButHelpStaysAtStart) {
  workspace.folders.insert("/data/pics");
  hive.Put("Tavorin", "LastDir", "/data/pics");
  hive.Put("Tavorin", "SortByName", "1");
  hive.Put("Tavorin", "LetterNumbering", "1");
  Created();
  EXPECT_EQ(workspace.CurrentDirectory(), "/data/pics");
  // The start directory has to be taken before the form moves to LastDir; in the other order the
  // help file would be looked for under /data/pics.
  EXPECT_EQ(form.startDirectory, "/home/u/work/");
  EXPECT_EQ(form.helpFile, "/home/u/work/Tavorin.hlp");
  EXPECT_TRUE(form.stagingList.Sorted());
  EXPECT_EQ(form.Item(CommandId::StartNumber)->caption, "Start renaming &From Letter...");
}

TEST_F(MainFormTest, UnreadableSettingIsShownAndTheWindowStillOpens) {
  // The failure comes out as a message in view.errors and does not leave FormCreate, so the steps
  // that make the window usable, setting the start number and accepting drops, are still carried
  // out.
  hive.PutNonText("Tavorin", "SortByName");
  Created();
  EXPECT_THAT(view.errors, ElementsAre("Invalid data type for 'SortByName'"));
  EXPECT_EQ(form.startNumber, 1);
  EXPECT_TRUE(form.acceptsDrops);
}

// --- Common FileName box, Enter, resize ----------------------------------------

TEST_F(MainFormTest, TypedTextIsTheCommonName) {
  Created();
  form.NameBoxChange("trip");
  EXPECT_EQ(form.commonName, "trip");
  form.NameBoxChange("");
  EXPECT_EQ(form.commonName, "");
}

TEST(MainFormKeys, EnterRunsTheRenameCommandOtherKeysNothing) {
  struct Row {
    const char* name;
    char key;
    bool confirm;
    int boxes;
    bool renamed;
  } rows[] = {
      {"enter asks first", '\r', true, 1, true},
      {"enter without confirmation renames at once", '\r', false, 0, true},
      {"a letter does nothing", 'a', true, 0, false},
      {"line feed is not enter", '\n', true, 0, false},
  };
  // x01.jpg comes from the default width of two digits and the start number 1. No answer is
  // queued, so in the first row the fake's own default lets the rename go on after the box; the
  // boxes count tells that row from the second, where the file is renamed without a question.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeView view;
    FakeWorkspace workspace("/pics");
    FakeFileSystem fs;
    fs.AddDirectory("/pics");
    fs.AddFile("/pics/a.jpg");
    MemoryHive hive;
    MainForm form(view, workspace, fs, hive, '/');
    form.FormCreate();
    if (!row.confirm) form.ConfirmBeforeRenameClick();
    form.WMDropFiles({"/pics/a.jpg"});
    form.NameBoxChange("x");
    form.NameBoxKeyPress(row.key);
    EXPECT_EQ(view.prompter.Shown().size(), static_cast<std::size_t>(row.boxes));
    EXPECT_EQ(fs.Has("/pics/x01.jpg"), row.renamed);
  }
}

TEST_F(MainFormTest, EnterBeforeAnyFileAsksAndThenDoesNothing) {
  Created();
  // Enter goes past the enabled state: Execute(RenameFiles) with an empty list shows nothing,
  // whereas this path asks first and then finds no file to move.
  form.NameBoxKeyPress('\r');
  ASSERT_EQ(view.prompter.Shown().size(), 1u);
  EXPECT_EQ(view.prompter.Shown()[0].text, "Rename selected files ?");
  EXPECT_EQ(fs.moves, 0);
  EXPECT_TRUE(form.fileList.Empty());
}

TEST(FormLayout, WideningTheWindowWidensNameBoxBySameAmount) {
  // A fixed 104 + 4 = 108 is taken off, so 316 gives 208 and a window 100 wider gives 308, which
  // is also 100 more.
  EXPECT_EQ(NameBoxWidthFor(316), 316 - 104 - 4);
  EXPECT_EQ(NameBoxWidthFor(416), 308);
}

// --- Exit and the close box ------------------------------------------------------

TEST_F(MainFormTest, ExitAsksToQuitFirstThenSavesOnce) {
  Created();
  // 99 is a count that this save does not reach, so the test fails if onQuit is not run. The
  // callback looks at the store at the moment the view is asked to quit and has to find it empty;
  // the seven writes come after that. A second save would make the names appear twice.
  std::size_t writesWhenQuitAsked = 99;
  view.onQuit = [&] { writesWhenQuitAsked = hive.writes.size(); };
  form.ExitClick();
  EXPECT_EQ(view.quits, 1);
  EXPECT_EQ(writesWhenQuitAsked, 0u);
  EXPECT_THAT(hive.writes, ElementsAre("LastDir", "SortByName", "CodeNumber", "Lowercase",
                                       "LetterNumbering", "Confirmation", "SortKey"));
  EXPECT_EQ(hive.Get("Tavorin", "LastDir"), "/home/u/work");
}

TEST_F(MainFormTest, CloseBoxSavesOnceAndAlwaysMayClose) {
  Created();
  // Here the window is already closing, so the form saves its seven values and agrees without
  // asking the view to quit.
  EXPECT_TRUE(form.FormCloseQuery());
  EXPECT_EQ(hive.writes.size(), 7u);
  EXPECT_EQ(view.quits, 0);
}

TEST_F(MainFormTest, FailedSaveIsShownAndTheWindowStillCloses) {
  Created();
  // Values are saved one by one in the order listed in the exit test. CodeNumber is the third, so
  // its failure leaves the two before it written and the four after it unwritten, and the close
  // goes on regardless.
  hive.failNames.insert("CodeNumber");
  EXPECT_TRUE(form.FormCloseQuery());
  EXPECT_THAT(view.errors, ElementsAre("Failed to set data for 'CodeNumber'"));
  EXPECT_THAT(hive.writes, ElementsAre("LastDir", "SortByName"));
}

// --- Choosing files ------------------------------------------------------------

// The dialog and a drop both replace the list through the staging list.
struct Source {
  const char* name;
  // The view is passed along because the dialog's paths are queued there; a drop hands its paths
  // straight to the form and ignores it.
  std::function<void(MainForm&, FakeView&, std::vector<std::string>)> choose;
};

const Source kSources[] = {
    {"open dialog",
     [](MainForm& form, FakeView& view, std::vector<std::string> paths) {
       view.openResults.push_back(Chosen(std::move(paths)));
       form.SelectFilesClick();
     }},
    {"drop", [](MainForm& form, FakeView&,
                const std::vector<std::string>& paths) { form.WMDropFiles(paths); }},
};

TEST(MainFormSelection, ChoosingSortsCaseInsensitivelyWhenAsked) {
  const std::vector<std::string> delivered = {"/p/b.jpg", "/p/A.jpg", "/p/Z", "/p/a.JPG", "/p/_x"};
  for (const Source& source : kSources) {
    SCOPED_TRACE(source.name);
    FakeView view;
    FakeWorkspace workspace("/p");
    FakeFileSystem fs;
    MemoryHive hive;
    MainForm form(view, workspace, fs, hive, '/');
    form.FormCreate();

    source.choose(form, view, delivered);
    EXPECT_EQ(form.fileList.Entries(), delivered);

    // The switch takes effect when files next arrive, which is why the same paths are chosen a
    // second time below.
    form.SortByNameClick();
    EXPECT_EQ(form.fileList.Entries(), delivered) << "the list shown is not reordered";
    source.choose(form, view, delivered);
    // Equal under folding keeps the delivered order; "_" sorts before letters.
    EXPECT_THAT(form.fileList.Entries(),
                ElementsAre("/p/_x", "/p/A.jpg", "/p/a.JPG", "/p/b.jpg", "/p/Z"));
    EXPECT_TRUE(form.renameFilesEnabled);
  }
}

TEST(MainFormSelection, ChoosingReplacesTheListAndNothingAccumulates) {
  for (const Source& source : kSources) {
    SCOPED_TRACE(source.name);
    FakeView view;
    FakeWorkspace workspace("/p");
    FakeFileSystem fs;
    MemoryHive hive;
    MainForm form(view, workspace, fs, hive, '/');
    form.FormCreate();
    source.choose(form, view, {"/p/1", "/p/2"});
    // If the staging list were not emptied between two choices, this would give four entries. The
    // paths are not in the fake file system, /q/folder included, and are listed all the same:
    // choosing does not require them to exist.
    source.choose(form, view, {"/p/1", "/p/2"});
    EXPECT_THAT(form.fileList.Entries(), ElementsAre("/p/1", "/p/2"));
    source.choose(form, view, {"/q/folder"});
    EXPECT_THAT(form.fileList.Entries(), ElementsAre("/q/folder"));
    EXPECT_TRUE(form.renameFilesEnabled);
    EXPECT_TRUE(form.Enabled(CommandId::RenameFiles));
  }
}

TEST_F(MainFormTest, CancelledDialogOrEmptyDropChangesNothing) {
  Created();
  form.WMDropFiles({"/pics/a.jpg"});
  const int changesBefore = static_cast<int>(view.listChanges.size());

  form.SelectFilesClick();  // the script is empty: cancelled
  form.WMDropFiles({});
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/a.jpg"));
  EXPECT_TRUE(form.renameFilesEnabled);
  EXPECT_EQ(static_cast<int>(view.listChanges.size()), changesBefore);
  EXPECT_TRUE(view.prompter.Shown().empty());
}

TEST_F(MainFormTest, OpenDialogAsksForAllFilesManyAtOnce) {
  Created();
  form.SelectFilesClick();
  ASSERT_EQ(view.opens.size(), 1u);
  EXPECT_EQ(view.opens[0].filter, "*.*");
  EXPECT_EQ(view.opens[0].defaultExt, "*.*");
  EXPECT_TRUE(view.opens[0].multiSelect);
  EXPECT_TRUE(view.opens[0].hideReadOnly);
}

TEST_F(MainFormTest, SelectionTooLargeForTheDialogChangesNothingAndSaysSo) {
  Created();
  form.WMDropFiles({"/pics/a.jpg"});
  OpenResult tooMany;
  tooMany.status = OpenResult::Status::TooMany;
  view.openResults.push_back(tooMany);
  form.SelectFilesClick();
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/a.jpg"));
  ASSERT_EQ(view.prompter.Shown().size(), 1u);
  EXPECT_EQ(view.prompter.Shown()[0].type, MessageType::Warning);
  EXPECT_EQ(view.prompter.Shown()[0].title, "Warning");
}

TEST(StagingList, WholeSelectionSortsAsAddingOneByOne) {
  // Adding a whole selection must give what inserting one by one gives, so the test compares the
  // two results and states no order itself. The rows pick places where a different comparison
  // would diverge: [, ^ and _ lie between Z and a in ASCII, so folding to lower case puts them
  // before the letters and folding to upper case after them. Repeated names, such as the empty
  // one, have to be treated alike on both ways.
  struct Row {
    const char* name;
    std::vector<std::string> items;
  } rows[] = {
      {"one folder", {"/p/IMG_2.JPG", "/p/img_10.jpg", "/p/Img_1.jpg", "/p/IMG_1.JPG"}},
      {"a name that is the shared prefix", {"/p/ab", "/p/a", "/p/A", "/p/a.b"}},
      {"bytes above 127 after letters", {"/p/\xE9t\xE9", "/p/Zeta", "/p/\xC3\xA9", "/p/e"}},
      {"folders differ early", {"/b/x", "/a/y", "/B/w", "/A/z", "/"}},
      {"brackets sit between cases", {"/p/[x]", "/p/Z", "/p/a", "/p/_", "/p/^"}},
      {"empty name", {"", "/p/a", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StagingList whole;
    whole.SetSorted(true);
    whole.AddAll(row.items);
    StagingList oneByOne;
    oneByOne.SetSorted(true);
    for (const std::string& item : row.items) oneByOne.Add(item);
    EXPECT_EQ(whole.Items(), oneByOne.Items());
  }
}

// --- Sort New Files By ---------------------------------------------------------

// Dates of files that are not there: what each would say, by path.
class FakeDateReader : public FileDateReader {
 public:
  // A path that is not in the map gives empty dates instead of an error. Dropping taken when it
  // was not wanted exposes a caller that asks for modification dates but orders by the date taken.
  // The counter goes up for known and unknown paths alike.
  FileDates Read(const std::string& path, bool wantTaken) override {
    ++reads;
    const auto it = dates.find(path);
    FileDates found = it == dates.end() ? FileDates{} : it->second;
    if (!wantTaken) found.taken.reset();
    return found;
  }
  std::map<std::string, FileDates> dates;
  int reads = 0;
};

// One fixed day, so the files differ in clock time alone. The result is dereferenced unchecked, so
// hour, minute and second must form a valid time.
LocalTime Civil(int hour, int minute, int second) {
  return *LocalTimeFromCivil(2026, 7, 12, hour, minute, second);
}

// The clocks of these files run on UTC, so a modification time reads the
// same on both.
FileDates Taken(LocalTime taken, LocalTime modified) {
  return {taken, ModifiedTime{modified.milliseconds, modified}};
}
FileDates OnlyModified(LocalTime modified) {
  return {std::nullopt, ModifiedTime{modified.milliseconds, modified}};
}

class MainFormSortKeyTest : public MainFormTest {
 protected:
  MainFormSortKeyTest() {
    // The taken times run from 10:00:01 to 10:00:05 in an order unlike both the names and the
    // modification times, so the four keys give four different sequences. Name and modification
    // date differ just in where gone.jpg lands: among the names in one, at the end in the other.
    dates.dates = {
        {"/p/IMG_10.jpg", Taken(Civil(10, 0, 5), Civil(9, 0, 0))},
        {"/p/IMG_2.jpg", Taken(Civil(10, 0, 1), Civil(9, 0, 0))},
        {"/p/DSC00017.jpeg", Taken(Civil(10, 0, 3), Civil(8, 0, 0))},
        {"/p/VID_1.mp4", Taken(Civil(10, 0, 4), Civil(11, 0, 0))},
        {"/p/notes.txt", OnlyModified(Civil(10, 0, 2))},
        // "/p/gone.jpg" says nothing: it is not there.
    };
    form.SetFileDateReader(&dates);
    Created();
  }
  FakeDateReader dates;
  const std::vector<std::string> delivered = {"/p/IMG_10.jpg", "/p/notes.txt", "/p/IMG_2.jpg",
                                              "/p/gone.jpg",   "/p/VID_1.mp4", "/p/DSC00017.jpeg"};
};

TEST_F(MainFormSortKeyTest, ACheckedSortItemOrdersTheNextSelectionByTheKey) {
  struct Row {
    const char* name;
    bool sort;
    CommandId key;
    std::vector<std::string> expected;
  } rows[] = {
      {"unchecked sorts nothing, whatever the key",
       false,
       CommandId::SortKeyDateTaken,
       {"/p/IMG_10.jpg", "/p/notes.txt", "/p/IMG_2.jpg", "/p/gone.jpg", "/p/VID_1.mp4",
        "/p/DSC00017.jpeg"}},
      {"name: the list box's order",
       true,
       CommandId::SortKeyName,
       {"/p/DSC00017.jpeg", "/p/gone.jpg", "/p/IMG_10.jpg", "/p/IMG_2.jpg", "/p/notes.txt",
        "/p/VID_1.mp4"}},
      {"numbers in order",
       true,
       CommandId::SortKeyNaturalName,
       {"/p/DSC00017.jpeg", "/p/gone.jpg", "/p/IMG_2.jpg", "/p/IMG_10.jpg", "/p/notes.txt",
        "/p/VID_1.mp4"}},
      // notes.txt by its modification time; gone.jpg, with no date, last.
      {"date taken",
       true,
       CommandId::SortKeyDateTaken,
       {"/p/IMG_2.jpg", "/p/notes.txt", "/p/DSC00017.jpeg", "/p/VID_1.mp4", "/p/IMG_10.jpg",
        "/p/gone.jpg"}},
      // The two photos changed at 9:00 stay in the list box's order.
      {"date modified",
       true,
       CommandId::SortKeyDateModified,
       {"/p/DSC00017.jpeg", "/p/IMG_10.jpg", "/p/IMG_2.jpg", "/p/notes.txt", "/p/VID_1.mp4",
        "/p/gone.jpg"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Sorting is a toggle and the form is kept across rows, so the command is run only if the
    // state differs. Name order puts IMG_10 before IMG_2 because the character 1 is less than 2,
    // while the natural order compares 10 with 2 as numbers. By date taken, notes.txt stands
    // second: it has no taken date, and its modification time 10:00:02 falls between 10:00:01 and
    // 10:00:03.
    if (form.options.sortByName != row.sort) form.Execute(CommandId::SortByName);
    form.Execute(row.key);
    for (CommandId key : {CommandId::SortKeyName, CommandId::SortKeyNaturalName,
                          CommandId::SortKeyDateTaken, CommandId::SortKeyDateModified})
      EXPECT_EQ(form.Item(key)->checked, key == row.key) << "one of the four is checked";
    form.WMDropFiles(delivered);
    EXPECT_EQ(form.fileList.Entries(), row.expected);
  }
}

TEST_F(MainFormSortKeyTest, AnotherKeyOrdersOnlyTheNextSelection) {
  form.SortByNameClick();
  form.SortNewFilesByDateTakenClick();
  view.openResults.push_back(Chosen(delivered));
  form.SelectFilesClick();
  const std::vector<std::string> byDate = form.fileList.Entries();
  EXPECT_EQ(byDate.front(), "/p/IMG_2.jpg");
  // Dates are read when a selection arrives. Changing the key or switching sorting off must leave
  // this count as it is, or files would be read again for a list that is not reordered.
  const int readsBefore = dates.reads;
  form.SortNewFilesByNumbersClick();
  EXPECT_EQ(form.fileList.Entries(), byDate) << "the list shown is not reordered";
  form.SortByNameClick();
  EXPECT_EQ(form.fileList.Entries(), byDate);
  EXPECT_EQ(dates.reads, readsBefore);
}

TEST_F(MainFormSortKeyTest, PreviewShowsTheDateEachFileWasOrderedBy) {
  FakeDiskReader disk{fs};
  fs.AddDirectory("/p");
  for (const std::string& path : delivered)
    if (path != "/p/gone.jpg") fs.AddFile(path, path);
  form.SetDiskReader(&disk);
  form.NameBoxChange("trip");
  form.Width1Click();
  form.SortByNameClick();
  form.SortNewFilesByDateTakenClick();
  form.WMDropFiles(delivered);
  form.PreviewClick();
  ASSERT_EQ(view.previews.size(), 1u);
  const Preview preview = view.previews[0];  // a copy: the next preview may move the first
  EXPECT_EQ(preview.dateTitle, "Date taken");
  std::vector<std::string> lines;
  for (const PreviewRow& row : preview.rows) lines.push_back(row.path + " | " + row.date);
  EXPECT_THAT(lines, ElementsAre("/p/IMG_2.jpg | 2026-07-12 10:00:01",
                                 "/p/notes.txt | 2026-07-12 10:00:02 (modified)",
                                 "/p/DSC00017.jpeg | 2026-07-12 10:00:03",
                                 "/p/VID_1.mp4 | 2026-07-12 10:00:04",
                                 "/p/IMG_10.jpg | 2026-07-12 10:00:05", "/p/gone.jpg | no date"));

  // Ordered by name, the list has no dates to show.
  form.SortNewFilesByNameClick();
  form.WMDropFiles(delivered);
  form.PreviewClick();
  ASSERT_EQ(view.previews.size(), 2u);
  EXPECT_EQ(view.previews[1].dateTitle, "");
  // The dates are one extra column, five with them and four without. Changing the key is not
  // enough to lose it: the files are dropped again above, so that the list itself is one ordered
  // by name.
  EXPECT_EQ(PreviewColumns(view.previews[1]).size(), 4u);
  EXPECT_EQ(PreviewColumns(preview).size(), 5u);
  EXPECT_EQ(fs.moves, 0);
}

// --- The rename command ---------------------------------------------------------

TEST_F(MainFormTest, TypicalRoad) {
  fs.AddFile("/pics/b.jpg", "bee");
  fs.AddFile("/pics/a.JPG", "ay");
  Created();
  form.NameBoxChange("trip");
  form.SortByNameClick();
  form.LowercaseExtensionClick();
  view.openResults.push_back(Chosen({"/pics/b.jpg", "/pics/a.JPG"}));
  form.Execute(CommandId::SelectFiles);
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/a.JPG", "/pics/b.jpg"));
  EXPECT_TRUE(form.Enabled(CommandId::RenameFiles));

  view.prompter.Push(Button::Yes);
  form.Execute(CommandId::RenameFiles);

  ASSERT_EQ(view.prompter.Shown().size(), 1u);
  EXPECT_EQ(view.prompter.Shown()[0].title, "Confirm");
  EXPECT_THAT(fs.FilesIn("/pics"), ElementsAre("trip01.jpg", "trip02.jpg"));
  // Sorting puts a.JPG first although b.jpg was chosen first, so "ay" ends up in trip01; the
  // contents prove the pairing where the new names alone could not. The start number is still 1
  // afterwards, so a further batch counts from the same place.
  EXPECT_EQ(fs.Content("/pics/trip01.jpg"), "ay");
  EXPECT_EQ(fs.Content("/pics/trip02.jpg"), "bee");
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/trip01.jpg", "/pics/trip02.jpg"));
  EXPECT_EQ(form.startNumber, 1);
  EXPECT_TRUE(form.renameFilesEnabled);
}

TEST_F(MainFormTest, CancelledConfirmationRenamesNothing) {
  fs.AddFile("/pics/a.jpg");
  Created();
  form.WMDropFiles({"/pics/a.jpg"});
  view.prompter.Push(Button::Cancel);
  form.RenameFilesClick();
  EXPECT_EQ(fs.moves, 0);
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/a.jpg"));
}

TEST_F(MainFormTest, DisabledRenameCommandDoesNothing) {
  Created();
  form.Execute(CommandId::RenameFiles);
  EXPECT_TRUE(view.prompter.Shown().empty());
}

TEST_F(MainFormTest, BatchReadsWidthLettersAndLowercaseFromTheMenu) {
  fs.AddFile("/pics/x.JPG");
  Created();
  form.ConfirmBeforeRenameClick();
  form.Width3Click();
  form.UseLettersClick();
  form.LowercaseExtensionClick();
  form.NameBoxChange("p");
  form.WMDropFiles({"/pics/x.JPG"});
  form.RenameFilesClick();
  // Letters work as digits in base 26 with A as zero, so the start number 1 at width 3 becomes
  // AAB.
  EXPECT_THAT(fs.FilesIn("/pics"), ElementsAre("pAAB.jpg"));
  EXPECT_TRUE(view.prompter.Shown().empty());
}

// --- Options menu ----------------------------------------------------------------

TEST_F(MainFormTest, WidthItemsAreOneGroup) {
  struct Row {
    const char* name;
    void (MainForm::*click)();
    const char* checked;
    int width;
  } rows[] = {
      {"width 1", &MainForm::Width1Click, "width1Item", 1},
      {"width 3", &MainForm::Width3Click, "width3Item", 3},
      {"width 3 again stays checked", &MainForm::Width3Click, "width3Item", 3},
      {"width 5", &MainForm::Width5Click, "width5Item", 5},
      {"width 4", &MainForm::Width4Click, "width4Item", 4},
      {"width 2", &MainForm::Width2Click, "width2Item", 2},
  };
  Created();
  // The clicks share one form, so the rows also check that the width chosen before has lost its
  // mark. Clicking 3 twice shows that these items select and do not toggle.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    (form.*row.click)();
    EXPECT_THAT(Checked(form), ElementsAre(row.checked, "confirmBeforeRenameItem"));
    EXPECT_EQ(form.NumberWidth(), row.width);
    EXPECT_GT(view.stateChanges, 0);
  }
}

TEST_F(MainFormTest, LettersSwitchRelabelsSixItemsAndNoCheckMark) {
  Created();
  form.Width4Click();
  form.UseLettersClick();
  EXPECT_THAT(NumberingCaptions(form),
              ElementsAre("Start renaming &From Letter...", "A,B,C...", "AA,AB,AC...", "AAA,AAB...",
                          "AAAA,AAAB2...", "AAAAA,AAAAB..."));
  EXPECT_THAT(Checked(form),
              ElementsAre("width4Item", "useLettersItem", "confirmBeforeRenameItem"));
  EXPECT_TRUE(form.BatchOptions().letters);

  form.UseLettersClick();
  EXPECT_THAT(NumberingCaptions(form),
              ElementsAre("Start renaming &From Number...", "1,2,3...", "01,02,03...", "001,002...",
                          "0001,0002...", "00001,00002..."));
  EXPECT_THAT(Checked(form), ElementsAre("width4Item", "confirmBeforeRenameItem"));
}

TEST(MainFormNumbering, StartNumberPrompt) {
  struct Row {
    const char* name;
    bool letters;
    std::optional<std::string> answer;
    std::string prompt;
    std::string shown;
    std::int32_t startNumber;
  } rows[] = {
      {"digits read leniently", false, "abc", "Starting number", "1", 1},
      {"negative number", false, "-3", "Starting number", "1", -3},
      {"hex digits", false, "$10", "Starting number", "1", 16},
      {"letters offer B for 1", true, "ba", "Starting number (in letters form A ,BA etc.)", "B",
       890},
      {"A is zero", true, "A", "Starting number (in letters form A ,BA etc.)", "B", 0},
      {"cancel keeps the number", false, std::nullopt, "Starting number", "1", 1},
  };
  // A leading $ makes the digits hexadecimal, so $10 is 16. In letters form the expected numbers
  // are base 26 by each character's distance from A, case included: in "ba" b counts 33 and a
  // counts 32, which gives 33 * 26 + 32 = 890. The prompt offers the current number in the same
  // form, B for 1, and a cancelled prompt, queued as nullopt, leaves the start number alone.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeView view;
    FakeWorkspace workspace("/p");
    FakeFileSystem fs;
    MemoryHive hive;
    MainForm form(view, workspace, fs, hive, '/');
    form.FormCreate();
    if (row.letters) form.UseLettersClick();
    view.inputAnswers.push_back(row.answer);
    form.Execute(CommandId::StartNumber);
    ASSERT_EQ(view.inputs.size(), 1u);
    EXPECT_EQ(view.inputs[0].caption, "Number from");
    EXPECT_EQ(view.inputs[0].prompt, row.prompt);
    EXPECT_EQ(view.inputs[0].text, row.shown);
    EXPECT_EQ(view.inputs[0].maxLength, 255);
    EXPECT_EQ(form.startNumber, row.startNumber);
  }
}

TEST_F(MainFormTest, PromptShowsTheCurrentStartNumber) {
  Created();
  // Answers are used in order: the first prompt stores -3, the second shows it and is cancelled.
  view.inputAnswers = {"-3", std::nullopt};
  form.StartNumberClick();
  form.StartNumberClick();
  ASSERT_EQ(view.inputs.size(), 2u);
  EXPECT_EQ(view.inputs[1].text, "-3");
}

TEST_F(MainFormTest, SimpleSwitchesInvertTheirCheckMark) {
  struct Row {
    const char* name;
    CommandId command;
    bool Options::*option;
  } rows[] = {
      {"sort", CommandId::SortByName, &Options::sortByName},
      {"lowercase", CommandId::Lowercase, &Options::lowercaseExtension},
      {"confirmation", CommandId::Confirm, &Options::confirmBeforeRename},
      {"letters", CommandId::Letters, &Options::letters},
  };
  Created();
  // Each switch is run twice and so returns to its starting value before the next row, whatever
  // that was: confirmation starts on, the others off. The step after the loop leaves sorting on to
  // see that the staging list follows the option.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool before = form.options.*row.option;
    form.Execute(row.command);
    EXPECT_NE(form.options.*row.option, before);
    EXPECT_EQ(form.Item(row.command)->checked, form.options.*row.option);
    form.Execute(row.command);
    EXPECT_EQ(form.options.*row.option, before);
  }
  form.Execute(CommandId::SortByName);
  EXPECT_TRUE(form.stagingList.Sorted());
}

// --- Help and About ------------------------------------------------------------

TEST_F(MainFormTest, HelpAsksForTopicOneOfTheWindowsHelpFile) {
  form.HelpContentsClick();  // before creation the window has no file of its own
  Created();
  form.Execute(CommandId::Help);
  form.Execute(CommandId::About);
  // The first request carries the bare file name, since the help file has no folder until
  // FormCreate joins it to the start directory.
  EXPECT_THAT(view.helpRequests,
              ElementsAre(std::pair<std::string, int>{"Tavorin.hlp", 1},
                          std::pair<std::string, int>{"/home/u/work/Tavorin.hlp", 1}));
  EXPECT_EQ(view.aboutShown, 1);
}

// --- Preview and Undo ---------------------------------------------------------

class MainFormUndoTest : public MainFormTest {
 protected:
  MainFormUndoTest() {
    // Content equal to the first path makes it possible to follow a file through its renames.
    // p1.jpg and p2.jpg already look like names the batch would give, and the tests leave p2.jpg
    // out of their lists, so number 2 is held by a file on disk that the batch may not move.
    for (const char* name : {"/pics/a.jpg", "/pics/b.jpg", "/pics/p2.jpg", "/pics/p1.jpg"})
      fs.AddFile(name, name);
    form.SetDiskReader(&reader);
    form.SetUndoJournal(&journal);
    Created();
    // Confirmation is on by default, so this click turns it off and the boxes a test then counts
    // are not rename questions.
    form.ConfirmBeforeRenameClick();
    form.NameBoxChange("p");
    form.Width1Click();
  }
  MemoryJournal journal;
  FakeDiskReader reader{fs};
};

TEST_F(MainFormUndoTest, PreviewShowsTheBatchAndTouchesNothing) {
  EXPECT_FALSE(form.Enabled(CommandId::Preview));  // with the rename command
  form.WMDropFiles({"/pics/a.jpg", "/pics/b.jpg", "/pics/p1.jpg"});
  ASSERT_TRUE(form.Enabled(CommandId::Preview));
  form.Execute(CommandId::Preview);
  ASSERT_EQ(view.previews.size(), 1u);
  // Four rows for three files: p1.jpg keeps number 1 and goes ahead, number 2 gets a row of its
  // own because p2.jpg has it, and a.jpg and b.jpg are given 3 and 4.
  std::vector<std::string> notes;
  for (const PreviewRow& row : view.previews[0].rows) notes.push_back(row.number + " " + row.note);
  EXPECT_THAT(notes, ElementsAre("1 p1.jpg moved up: it already carries number 1",
                                 "2 number 2 skipped: p2.jpg already carries it", "3 renamed",
                                 "4 renamed"));
  EXPECT_EQ(fs.moves, 0);
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/a.jpg", "/pics/b.jpg", "/pics/p1.jpg"));
  EXPECT_TRUE(view.prompter.Shown().empty());
}

TEST_F(MainFormUndoTest, UndoPutsTheBatchBackAndTheListFollows) {
  EXPECT_FALSE(form.Enabled(CommandId::Undo));
  EXPECT_EQ(form.Item(CommandId::Undo)->caption, "&Undo Last Rename");
  form.WMDropFiles({"/pics/a.jpg", "/pics/b.jpg", "/pics/p1.jpg"});
  form.RenameFilesClick();
  ASSERT_THAT(form.fileList.Entries(), ElementsAre("/pics/p1.jpg", "/pics/p3.jpg", "/pics/p4.jpg"));
  ASSERT_TRUE(form.Enabled(CommandId::Undo));
  // The item names the batch it takes back.
  EXPECT_EQ(form.Item(CommandId::Undo)->caption, "&Undo Rename of 2 Files");
  form.Execute(CommandId::Undo);
  EXPECT_EQ(form.Item(CommandId::Undo)->caption, "&Undo Last Rename");
  EXPECT_THAT(fs.FilesIn("/pics"), ElementsAre("a.jpg", "b.jpg", "p1.jpg", "p2.jpg"));
  EXPECT_EQ(fs.Content("/pics/a.jpg"), "/pics/a.jpg");
  // Undo changes names within the list and does not restore its earlier order, so p1.jpg stays in
  // front, where the batch had put it. It was not moved on disk, which is why the caption above
  // counts 2 files and not 3.
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/p1.jpg", "/pics/a.jpg", "/pics/b.jpg"));
  EXPECT_FALSE(form.Enabled(CommandId::Undo));
  EXPECT_TRUE(view.prompter.Shown().empty());
}

TEST_F(MainFormUndoTest, WithConfirmationOnUndoAsksFirstWithTheNumberOfFiles) {
  form.ConfirmBeforeRenameClick();  // on again
  form.WMDropFiles({"/pics/a.jpg", "/pics/b.jpg", "/pics/p1.jpg"});
  view.prompter.Push(Button::Yes);
  form.RenameFilesClick();  // p1 stays; a and b are renamed
  view.prompter.Push(Button::Cancel);
  form.Execute(CommandId::Undo);
  ASSERT_EQ(view.prompter.Shown().size(), 2u);
  const MessageArgs& question = view.prompter.Shown()[1];
  EXPECT_EQ(question.title, "Confirm");
  EXPECT_EQ(question.text, "Undo the rename of 2 files?");
  EXPECT_EQ(question.buttons, (std::vector<Button>{Button::Yes, Button::Cancel}));
  EXPECT_EQ(question.escapeButton, Button::Cancel);
  EXPECT_THAT(fs.FilesIn("/pics"), ElementsAre("p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"));
  EXPECT_TRUE(form.Enabled(CommandId::Undo)) << "cancelled, the undo is still there";

  view.prompter.Push(Button::Yes);
  form.Execute(CommandId::Undo);
  EXPECT_THAT(fs.FilesIn("/pics"), ElementsAre("a.jpg", "b.jpg", "p1.jpg", "p2.jpg"));
  EXPECT_FALSE(form.Enabled(CommandId::Undo));

  form.WMDropFiles({"/pics/a.jpg"});
  view.prompter.Push(Button::Yes);
  form.RenameFilesClick();
  view.prompter.Push(Button::Yes);
  form.Execute(CommandId::Undo);
  EXPECT_EQ(view.prompter.Shown().back().text, "Undo the rename of one file?");
}

TEST_F(MainFormUndoTest, WhatCannotBeUndoneIsReportedInOneBox) {
  form.WMDropFiles({"/pics/a.jpg", "/pics/b.jpg"});
  form.RenameFilesClick();  // a -> p3, b -> p4
  // Two different obstacles: a.jpg exists anew, so p3.jpg cannot go back without replacing it, and
  // p4.jpg has vanished. The report names p4.jpg first, as undo takes the last move back before
  // the first.
  fs.AddFile("/pics/a.jpg", "new");
  fs.Remove("/pics/p4.jpg");
  form.Execute(CommandId::Undo);
  ASSERT_EQ(view.prompter.Shown().size(), 1u);
  EXPECT_EQ(view.prompter.Shown()[0].title, "Undo Last Rename");
  EXPECT_EQ(view.prompter.Shown()[0].text,
            "2 files were left as they are:\n"
            "\n\"/pics/p4.jpg\": it is gone"
            "\n\"/pics/p3.jpg\": its old name \"/pics/a.jpg\" is taken");
  EXPECT_THAT(form.fileList.Entries(), ElementsAre("/pics/p3.jpg", "/pics/p4.jpg"));
}

TEST_F(MainFormUndoTest, AVeryLongSummaryShowsTwentyAndHasTheRestInItsDetails) {
  std::vector<std::string> paths;
  for (int i = 0; i < 25; ++i) {
    paths.push_back("/pics/f" + std::to_string(i) + ".jpg");
    fs.AddFile(paths.back());
  }
  form.WMDropFiles(paths);
  form.RenameFilesClick();
  for (const std::string& path : paths) fs.AddFile(path);  // every old name taken
  form.Execute(CommandId::Undo);
  ASSERT_EQ(view.prompter.Shown().size(), 1u);
  const MessageArgs& box = view.prompter.Shown()[0];
  EXPECT_EQ(box.text.substr(0, 32), "25 files were left as they are:\n");
  EXPECT_EQ(box.text.substr(box.text.size() - 15), "... and 5 more.");
  // One newline ends the heading, one leads each of the 20 entries shown and two come before the
  // closing line, 23 together. The details hold the 25 entries with 24 breaks between them.
  EXPECT_EQ(std::count(box.text.begin(), box.text.end(), '\n'), 23);
  EXPECT_EQ(std::count(box.details.begin(), box.details.end(), '\n'), 24);
}

TEST_F(MainFormUndoTest, AnUnwritableJournalIsSaidOnceAndTheBatchRunsAsBefore) {
  journal.writable = false;
  // Two batches of one file each, since a repeated warning would show up on the second. Counting
  // starts at 1 again for b.jpg; 1, 2 and by now 3 are taken, so it becomes p4.jpg.
  for (int batch = 0; batch < 2; ++batch) {
    form.WMDropFiles({batch == 0 ? "/pics/a.jpg" : "/pics/b.jpg"});
    form.RenameFilesClick();
  }
  EXPECT_THAT(fs.FilesIn("/pics"), ElementsAre("p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"));
  ASSERT_EQ(view.prompter.Shown().size(), 1u);
  EXPECT_EQ(view.prompter.Shown()[0].text,
            "The files were renamed, but Undo Last Rename is not available: the undo journal "
            "could not be written (the disk is full).");
  EXPECT_FALSE(form.Enabled(CommandId::Undo));
}

TEST_F(MainFormUndoTest, ALastBatchLeftByAnEarlierRunCanBeUndone) {
  form.WMDropFiles({"/pics/a.jpg"});
  form.RenameFilesClick();
  // A second form with its own view and an empty list plays the next start of the program. It took
  // no part in the rename, so the caption's count and the old name to go back to have to come from
  // the shared journal.
  FakeView otherView;
  MainForm next(otherView, workspace, fs, hive, '/');
  next.SetUndoJournal(&journal);
  EXPECT_TRUE(next.Enabled(CommandId::Undo));
  EXPECT_EQ(next.Item(CommandId::Undo)->caption, "&Undo Rename of 1 File");
  next.Execute(CommandId::Undo);
  EXPECT_TRUE(fs.Has("/pics/a.jpg"));
}

TEST(MainFormJournal, JournalsThatCannotBeTrustedAreSaidOnceAndOfferNoUndo) {
  FakeView view;
  FakeWorkspace workspace("/home/u/work");
  FakeFileSystem fs;
  fs.AddDirectory("/pics");
  fs.AddFile("/pics/a.jpg");
  MemoryHive hive;
  MemoryJournal journal;
  // The warning is this text behind "Undo Last Rename is not available: " with a full stop added,
  // so the refusal itself is written without one. It is held back until FormCreate, when there is
  // a window to show it over. With writable set to false the rename cannot be journaled either,
  // which would otherwise bring a second warning about the same loss.
  journal.refusal = "the undo journal \"/s/batch-1.journal\" is not a regular file";
  journal.writable = false;
  MainForm form(view, workspace, fs, hive, '/');
  form.SetUndoJournal(&journal);
  EXPECT_TRUE(view.prompter.Shown().empty()) << "not before the window is made";
  form.FormCreate();
  form.ConfirmBeforeRenameClick();
  form.WMDropFiles({"/pics/a.jpg"});
  form.RenameFilesClick();  // cannot be journaled either: said once is enough
  ASSERT_EQ(view.prompter.Shown().size(), 1u);
  EXPECT_EQ(view.prompter.Shown()[0].title, "Warning");
  EXPECT_EQ(view.prompter.Shown()[0].text,
            "Undo Last Rename is not available: the undo journal \"/s/batch-1.journal\" is not a "
            "regular file.");
  EXPECT_FALSE(form.Enabled(CommandId::Undo));
}

}  // namespace
}  // namespace tavorin::testing
