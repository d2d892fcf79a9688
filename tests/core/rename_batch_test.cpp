/*
 * Runs the shared typed rename cases on FakeSandbox and adds checks of the pieces around a batch
 * rename: the confirmation box, splitting a path, vetting a formatted number, and finding and
 * moving list entries. In the two RenameAll tests a sandbox holds the files, a FileList holds
 * their full paths and a ScriptedPrompter stands in for the user. Results are then read back from
 * the list, its observer, the recorded boxes or the sandbox.
 */
#include "tests/core/rename_batch_cases.h"

#include "core/file_list.h"
#include "core/rename_batch.h"
#include "core/sequence_numbers.h"
#include "tests/fakes/scripted_prompter.h"

namespace tavorin::testing {
namespace {

// The suite has to be registered before this line. "Fake" becomes the prefix of the test names, so
// another instantiation in the same program needs a different one.
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, RenameBatchTest, FakeSandbox);

TEST(ConfirmRename, AsksYesOrCancel) {
  struct Row {
    const char* name;
    Button answer;
    bool expected;
  } rows[] = {{"yes goes on", Button::Yes, true}, {"cancel stops", Button::Cancel, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedPrompter prompter({row.answer});
    EXPECT_EQ(ConfirmRename(prompter), row.expected);
    // ASSERT rather than EXPECT, because Shown()[0] may only be read once a box is known to be
    // there.
    ASSERT_EQ(prompter.Shown().size(), 1u);
    const MessageArgs& box = prompter.Shown()[0];
    EXPECT_EQ(box.type, MessageType::Confirmation);
    EXPECT_EQ(box.title, "Confirm");
    EXPECT_EQ(box.text, "Rename selected files ?");
    EXPECT_EQ(box.buttons, (std::vector<Button>{Button::Yes, Button::Cancel}));
    EXPECT_EQ(box.defaultButton, Button::Yes);
    EXPECT_EQ(box.escapeButton, Button::Cancel);
  }
}

// The last character of an entry is not taken as the split point: "/home/pics/" splits at the
// slash before pics, and "/p/a.b." at the dot after a, which gives "b.".
TEST(PathPieces, SplitAtTheGivenSeparatorOnly) {
  struct Row {
    const char* name;
    std::string entry;
    char separator;
    std::string directory;
    std::string extension;
  } rows[] = {
      {"windows path", "C:\\Pics\\a.JPG", '\\', "C:\\Pics\\", "JPG"},
      {"posix path", "/home/u/a.jpg", '/', "/home/u/", "jpg"},
      {"dotted folder, no extension", "C:\\v1.d\\notes", '\\', "C:\\v1.d\\", ""},
      {"bare name", "a.txt", '/', "", "txt"},
      {"no dot at all", "x", '/', "", ""},
      {"trailing separator is skipped", "/home/pics/", '/', "/home/", ""},
      {"trailing dot is not the extension", "/p/a.b.", '/', "/p/", "b."},
      {"hidden file is all extension", "/p/.profile", '/', "/p/", "profile"},
      {"forward slash is a plain byte on windows", "C:\\a/b.c", '\\', "C:\\", "c"},
      {"empty", "", '/', "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TargetDirectory(row.entry, row.separator), row.directory);
    const std::string extension = Extension(row.entry, row.separator);
    // Extension returns its leading dot, which the rows leave out. The empty case is handled apart
    // because substr(1) on an empty string throws.
    EXPECT_EQ(extension.empty() ? "" : extension.substr(1), row.extension);
  }
}

// The separator also picks the rules: a backslash brings in the Windows bans. Letter numbers can
// hold such characters because negative digits run from '@' down to '(', a span that includes '*',
// '/', ':', '<' and '?'.
TEST(NumberFitsFileName, KeepsSeparatorsAndWindowsForbiddenCharactersOut) {
  struct Row {
    const char* name;
    const char* text;
    char separator;
    bool fits;
  } rows[] = {
      {"digits", "007", '/', true},
      {"negative digits", "0-5", '\\', true},
      {"letters below A", "@@.", '/', true},
      {"slash on linux", "../", '/', false},
      {"backslash is a plain byte on linux", "A\\", '/', true},
      {"slash on windows", "A/", '\\', false},
      {"backslash on windows", "A\\", '\\', false},
      {"colon names a stream on windows", "A:", '\\', false},
      {"wildcards on windows", "*?", '\\', false},
      {"angle brackets on windows", "<", '\\', false},
      {"colon is a plain byte on linux", "A:", '/', true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NumberFitsFileName(row.text, row.separator), row.fits);
  }
}

TEST(RenameAll, ANumberThatWouldLeaveTheFolderFailsAndUsesUpItsNumber) {
  FakeSandbox box;
  box.MakeDirectory("in");
  box.MakeFile("in/a.jpg", "a");
  box.MakeFile("in/b.jpg", "b");
  FileList list;
  list.Assign({box.Path("in/a.jpg"), box.Path("in/b.jpg")});
  ScriptedPrompter prompter;
  RenameOptions options;
  options.width = 1;
  options.letters = true;
  options.separator = '/';
  // "../" read as letters; the next number is "..0".
  ASSERT_EQ(LettersToNumber("../"), -13356);
  // With A as zero, '.' counts -19 and '/' counts -18, so "../" is -19*676 - 19*26 - 18 = -13356.
  // Adding one makes the last digit -17, which is '0'.
  RenameAll(list, box.Fs(), prompter, "", -13356, options);
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].title, "Warning");
  EXPECT_EQ(prompter.Shown()[0].text,
            RenameFailedText(box.Path("in/a.jpg"), box.Path("in/../.jpg")));
  EXPECT_EQ(Relative(box, list), (Names{"in/a.jpg", "in/..0.jpg"}));
  // "in/../.jpg" would have landed in the sandbox root, so an empty root shows that the file did
  // not leave its folder.
  EXPECT_EQ(box.Files(""), Names{});
}

// The search starts after the given index, so -1 includes entry 0 and passing back each hit finds
// the next. Any longer name counts too, which is why pic12.jpg matches pic1.
TEST(FindEntryWithPrefix, SearchesLaterEntriesWithFolding) {
  FileList list;
  list.Assign({"/p/PIC1.jpg", "/p/x.jpg", "/p/pic12.jpg", "/p/Pic1.png"});
  EXPECT_EQ(FindEntryWithPrefix(list, "/p/pic1", -1), 0);
  EXPECT_EQ(FindEntryWithPrefix(list, "/p/pic1", 0), 2);
  EXPECT_EQ(FindEntryWithPrefix(list, "/p/pic1", 2), 3);
  EXPECT_EQ(FindEntryWithPrefix(list, "/p/pic1", 3), -1);
  EXPECT_EQ(FindEntryWithPrefix(list, "/q/", -1), -1);
}

TEST(RenameAll, ShowsEveryChangeOfTheList) {
  FakeSandbox box;
  box.MakeFile("x.jpg", "");
  box.MakeFile("pic1.jpg", "");
  FileList list;
  list.Assign({box.Path("x.jpg"), box.Path("pic1.jpg")});
  std::vector<std::string> seen;
  // Attached after Assign, so only the changes RenameAll makes are recorded.
  list.SetObserver([&](const FileListChange& c) {
    using K = FileListChange::Kind;
    // Indexed by the enum's value, so this order has to match that of FileListChange::Kind.
    const char* kinds[] = {"replaced", "inserted", "deleted", "reset", "moved"};
    seen.push_back(kinds[static_cast<int>(c.kind)] + std::string(" ") + std::to_string(c.index) +
                   (c.kind == K::Moved ? " from " + std::to_string(c.from) : ""));
  });
  ScriptedPrompter prompter;
  RenameOptions options;
  options.width = 1;
  options.separator = '/';
  // x.jpg comes first and would take pic1, which entry 1 already owns. The owner moves to index 0,
  // leaving x.jpg at 1 for the single replacement.
  RenameAll(list, box.Fs(), prompter, "pic", 1, options);
  // The owner pulled forward is one move, not an insert and a delete that
  // each shift the whole rest of the list.
  EXPECT_EQ(seen, (std::vector<std::string>{"moved 0 from 1", "replaced 1"}));
}

// The second index is where the entry ends up: moving 1 to 3 takes b out, shifts c and d one place
// towards the top and puts b at 3.
TEST(FileList, MoveRotatesTheEntriesBetween) {
  struct Case {
    const char* name;
    std::size_t from, to;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"up", 3, 1, {"a", "d", "b", "c", "e"}},
      {"down", 1, 3, {"a", "c", "d", "b", "e"}},
      {"to the top", 4, 0, {"e", "a", "b", "c", "d"}},
      {"in place", 2, 2, {"a", "b", "c", "d", "e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileList list;
    list.Assign({"a", "b", "c", "d", "e"});
    list.Move(c.from, c.to);
    EXPECT_EQ(list.Entries(), c.expected);
  }
}

}  // namespace
}  // namespace tavorin::testing
