// The Windows file system as the batch sees it, on the real thing (Wine's
// file system with Windows' matching rules).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/file_system_win32.h"
#include "tests/core/rename_batch_cases.h"
#include "tests/core/stem_probe_cases.h"
#include "tests/win32/win32_sandbox.h"

namespace tavorin::testing {
namespace {

// Runs the shared rename-batch suite on the real disk through Win32Sandbox, then checks what is
// particular to Windows: names that fold case, patterns, short aliases, paths spelled in several
// ways, and changes made from outside. The tests lay out files in a sandbox, call the file system
// or RenameAll, and compare the answers with what the folder really holds. Probes are asked both
// alone and between BeginBatch and EndBatch, because within a batch the answers rest on remembered
// names that have to follow moves and outside changes.
INSTANTIATE_TYPED_TEST_SUITE_P(Win32Disk, RenameBatchTest, Win32Sandbox);

TEST(Win32FileSystem, FileExistsOnlyForFilesAndNeverForAPattern) {
  Win32Sandbox box;
  box.MakeFile("a.jpg", "");
  box.MakeDirectory("folder");
  FileSystem& fs = box.Fs();
  EXPECT_TRUE(fs.FileExists(box.Path("a.jpg")));
  EXPECT_TRUE(fs.FileExists(box.Path("A.JPG"))) << "Windows names fold case";
  EXPECT_FALSE(fs.FileExists(box.Path("folder")));
  EXPECT_FALSE(fs.FileExists(box.Path("missing.jpg")));
  // A search for a.* or ?.jpg would find a.jpg, so both must be turned down as names that no file
  // can have.
  EXPECT_FALSE(fs.FileExists(box.Path("a.*")));
  EXPECT_FALSE(fs.FileExists(box.Path("?.jpg")));
  // The root does hold an a.jpg, so only the missing folder in front can make this false.
  EXPECT_FALSE(fs.FileExists(box.Path("nowhere/a.jpg")));
}

TEST(Win32FileSystem, StemProbeMatchesLikeStarDotStar) {
  CheckStemProbes<Win32Sandbox>(CommonStemProbeRows());
}

TEST(Win32FileSystem, ShortAliasOfALongNameIsNoMatch) {
  Win32Sandbox box;
  // Too long for the old 8.3 form, so a file system that keeps short names gives it an alias such
  // as HOLIDA~1.JPE. Windows searches match aliases too, which is how a probe could wrongly call
  // that stem taken.
  box.MakeFile("Holidays in the mountains.jpeg", "");
  char shortPath[MAX_PATH] = {};
  GetShortPathNameA(box.Path("Holidays in the mountains.jpeg").c_str(), shortPath, MAX_PATH);
  const std::string alias = Win32FileName(shortPath);
  // Without an alias the call hands back the long name, which has no tilde, and there is nothing
  // to probe.
  if (alias.empty() || alias.find('~') == std::string::npos)
    GTEST_SKIP() << "this file system keeps no short names";
  // StemExists takes a path without its extension: HOLIDA~1.JPE is cut to HOLIDA~1.
  const std::string aliasStem = alias.substr(0, alias.find('.'));
  EXPECT_FALSE(box.Fs().StemExists(box.Path(aliasStem))) << aliasStem;
  // Asked again in a batch, where the answer may come from names read earlier instead of a search
  // of its own.
  box.Fs().BeginBatch();
  EXPECT_FALSE(box.Fs().StemExists(box.Path(aliasStem))) << aliasStem << " in a batch";
  box.Fs().EndBatch();
}

TEST(Win32FileSystem, ProbeFollowsMovesWithinABatchHoweverTheFolderIsSpelled) {
  Win32Sandbox box;
  box.MakeDirectory("sub");
  box.MakeFile("sub/a.jpg", "");
  // The same root with forward slashes, a second spelling of one folder.
  std::string slashed = box.Root();
  for (char& c : slashed)
    if (c == '\\') c = '/';
  struct CurrentFolder {  // back where it was, or the sandbox cannot go
    char previous[MAX_PATH + 1] = {};
    CurrentFolder() { GetCurrentDirectoryA(MAX_PATH, previous); }
    ~CurrentFolder() { SetCurrentDirectoryA(previous); }
  } restore;
  // The guard above is declared after the sandbox, so it is destroyed first, even when an ASSERT
  // leaves the test early.
  ASSERT_TRUE(SetCurrentDirectoryA(box.Root().c_str()));
  FileSystem& fs = box.Fs();
  fs.BeginBatch();
  // Asked before anything moves, so that the batch already has an answer for both folders; the
  // move below must then correct those answers.
  EXPECT_FALSE(fs.StemExists(box.Path("pic1")));
  EXPECT_TRUE(fs.StemExists(box.Path("sub/a")));
  // Source and target are spelled differently from the probes before, in case and in slashes.
  // Names remembered by the spelling of their folder would miss this move.
  ASSERT_EQ(fs.Move(box.Root() + "\\SUB\\A.JPG", slashed + "/pic1.JPG"), MoveResult::Moved);
  EXPECT_TRUE(fs.StemExists(box.Path("pic1")));
  EXPECT_TRUE(fs.StemExists(box.Root() + "\\sub\\..\\pic1"));
  EXPECT_TRUE(fs.StemExists("pic1")) << "relative to the current folder";
  EXPECT_FALSE(fs.StemExists(box.Path("sub/a")));
  ASSERT_EQ(fs.Move("pic1.JPG", box.Path("pic2.JPG")), MoveResult::Moved);
  EXPECT_FALSE(fs.StemExists(slashed + "/PIC1"));
  EXPECT_TRUE(fs.StemExists(slashed + "/PIC2"));
  EXPECT_EQ(fs.Move(box.Path("pic1.JPG"), box.Path("pic3.JPG")), MoveResult::Failed)
      << "gone already";
  // The failed move must not be remembered as if it had happened: no pic3 was made.
  EXPECT_FALSE(fs.StemExists(box.Path("pic3")));
  fs.EndBatch();
}

// Another program changes the folder while the batch runs; once the system
// has told of it, every probe answers as a fresh search of the folder would.
TEST(Win32FileSystem, ProbeSeesWhatOthersDoDuringABatch) {
  Win32Sandbox box;
  box.MakeFile("a.jpg", "a");
  box.MakeFile("b.jpg", "b");
  box.MakeFile("gone4.txt", "outsider");
  box.MakeFile("Case5.txt", "outsider");
  Win32FileSystem& fs = box.Win32Fs();
  Win32FileSystem fresh;  // outside any batch: searches every time
  InterposingFileSystem interposed(fs);
  // Called before each move. Only for a.jpg, when pic1 has been chosen already, does it add the
  // outsider's file; it then waits up to five seconds for the system's news, so that the next
  // probe does not race it.
  interposed.beforeMove = [&](const std::string& from, const std::string&) {
    if (from != box.Path("a.jpg")) return;
    box.MakeFile("pic2.png", "outsider");  // appears while the batch is at pic1
    ASSERT_TRUE(fs.AwaitNewsForTesting(5000));
  };
  FileList list;
  list.Assign({box.Path("a.jpg"), box.Path("b.jpg")});
  ScriptedPrompter prompter;
  RenameOptions options;
  options.separator = '\\';
  options.width = 1;
  RenameAll(list, interposed, prompter, "pic", 1, options);
  // A stem counts as taken whatever its extension, so pic2.png makes the batch pass over 2 and
  // b.jpg gets 3.
  EXPECT_EQ(Relative(box, list), (Names{"pic1.jpg", "pic3.jpg"}));
  EXPECT_EQ(box.Read("pic2.png"), "outsider");

  struct Step {
    const char* name;
    std::function<void()> change;
    const char* stem;
  };
  // The order matters: the third step deletes the file under the name the second gave it.
  const Step steps[] = {
      {"an outsider deleted", [&] { box.RemoveFile("gone4.txt"); }, "gone4"},
      {"renamed to another case",
       [&] { MoveFileA(box.Path("Case5.txt").c_str(), box.Path("case5.txt").c_str()); }, "case5"},
      {"then deleted", [&] { box.RemoveFile("case5.txt"); }, "CASE5"},
      {"created", [&] { box.MakeFile("new6", "x"); }, "new6"},
  };
  fs.BeginBatch();
  // Makes the batch look at the folder before the steps change it, so that they test the updating
  // and not a first reading.
  EXPECT_TRUE(fs.StemExists(box.Path("gone4")));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    fs.AwaitNewsForTesting(5000);
    EXPECT_EQ(fs.StemExists(box.Path(step.stem)), fresh.StemExists(box.Path(step.stem)));
  }
  fs.EndBatch();
}

TEST(Win32FileSystem, MoveNeverReplaces) {
  Win32Sandbox box;
  box.MakeFile("a.txt", "a");
  box.MakeFile("b.txt", "b");
  box.MakeDirectory("sub");
  FileSystem& fs = box.Fs();
  EXPECT_EQ(fs.Move(box.Path("a.txt"), box.Path("b.txt")), MoveResult::Failed);
  EXPECT_EQ(fs.Move(box.Path("a.txt"), box.Path("B.TXT")), MoveResult::Failed)
      << "not even under another case";
  // Both contents are read back to show that the refused moves changed neither file.
  EXPECT_EQ(box.Read("a.txt"), "a");
  EXPECT_EQ(box.Read("b.txt"), "b");
  EXPECT_EQ(fs.Move(box.Path("missing"), box.Path("c.txt")), MoveResult::Failed);
  EXPECT_EQ(fs.Move(box.Path("a.txt"), box.Path("sub/c.txt")), MoveResult::Moved);
  // Files lists files and not folders, so sub is absent although it now holds c.txt.
  EXPECT_EQ(box.Files(""), (std::vector<std::string>{"b.txt"}));
  EXPECT_EQ(box.Read("sub/c.txt"), "a");
}

TEST(RenameBatchOnWindows, RunsInUtf8) {
  // The manifest makes UTF-8 the code page of the A functions, so names
  // from any script reach the disk as they were typed.
  ASSERT_EQ(GetACP(), 65001u) << "the program's manifest is not in effect";
  Win32Sandbox box;
  box.MakeFile("\xE5\x86\x99\xE7\x9C\x9F.JPG", "x");
  box.MakeFile("b.jpg", "b");
  FileList list;
  list.Assign({box.Path("\xE5\x86\x99\xE7\x9C\x9F.JPG"), box.Path("b.jpg")});
  ScriptedPrompter prompter;
  RenameOptions options;
  options.separator = '\\';
  // The width stays at its default of two digits, hence 01 and 02 below, and .JPG comes out as
  // .jpg.
  options.lowercaseExtension = true;
  RenameAll(list, box.Fs(), prompter, "Ferien \xC3\xA9t\xC3\xA9 ", 1, options);
  EXPECT_TRUE(prompter.Shown().empty());
  EXPECT_EQ(box.Files(""), (std::vector<std::string>{"Ferien \xC3\xA9t\xC3\xA9 01.jpg",
                                                     "Ferien \xC3\xA9t\xC3\xA9 02.jpg"}));
  EXPECT_EQ(box.Read("Ferien \xC3\xA9t\xC3\xA9 01.jpg"), "x");
}

TEST(RenameBatchOnWindows, CommonNameWithAWildcardIsAFailedRenameNotAMatch) {
  // Windows names cannot hold "?": the probe must not let the pattern find
  // pX1.jpg, and the move to such a name fails and is reported.
  Win32Sandbox box;
  // Read as a pattern, p?1 would match this file; number 1 would then be skipped and a.jpg tried
  // as p?2.jpg.
  box.MakeFile("pX1.jpg", "x");
  box.MakeFile("a.jpg", "a");
  FileList list;
  list.Assign({box.Path("a.jpg")});
  ScriptedPrompter prompter;
  RenameOptions options;
  options.separator = '\\';
  options.width = 1;
  RenameAll(list, box.Fs(), prompter, "p?", 1, options);
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].text,
            "Error renaming  \"" + box.Path("a.jpg") + "\" to \"" + box.Path("p?1.jpg") + "\"");
  EXPECT_EQ(box.Files(""), (std::vector<std::string>{"a.jpg", "pX1.jpg"}));
}

}  // namespace
}  // namespace tavorin::testing
