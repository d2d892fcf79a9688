// The undo journal on Windows: each window's batch in a journal of its own,
// and files told apart by more than the creation time Windows hands on to
// a new file made under a freed name.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/rename_batch.h"
#include "core/undo_journal.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/journal_storage_win32.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/win32/win32_sandbox.h"

namespace tavorin::testing {
namespace {

using Names = std::vector<std::string>;

// One digit and backslash paths, so that the tests can expect pic1.jpg and not pic01.jpg.
RenameOptions Width1() {
  RenameOptions options;
  options.separator = '\\';
  options.width = 1;
  return options;
}

// A window's batch: renamed through its own journal.
std::size_t Rename(Win32Sandbox& box, JournalStorage& journal, const Names& names) {
  Win32FileSystem fs;
  // The batch sees only this wrapper, which notes the moves in the given journal on their way to
  // the real disk.
  JournalingFileSystem journaled(fs, journal);
  FileList list;
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(box.Path(name));
  list.Assign(paths);
  ScriptedPrompter prompter;
  RenameAll(list, journaled, prompter, "pic", 1, Width1());
  // Zero stands for a batch that cannot be undone, so a caller that checks the count checks the
  // journal as well.
  return journaled.Undoable() ? journaled.Moved() : 0;
}

// Plays a window opened at this moment: a new storage on the same folder takes over what was left
// and counts the files it could undo. Finding nothing to take is no failure, it just counts 0. The
// storage goes at the end of the call and lets go of what it held.
std::size_t LeftForAWindowOpenedNow(const std::string& folder) {
  Win32JournalStorage fresh(folder);
  EXPECT_TRUE(fresh.TakeOverLeftBatch()) << fresh.Problem();
  return UndoableFiles(fresh);
}

// The batches have two files and three, so the counts tell which one was met.
TEST(Win32Journal, EachWindowUndoesItsOwnBatchAndAWindowOpenedLaterTheNewestLeft) {
  Win32Sandbox box;
  box.MakeDirectory("state");
  box.MakeDirectory("a");
  box.MakeDirectory("b");
  for (const char* name : {"a/x.jpg", "a/y.jpg", "b/u.jpg", "b/v.jpg", "b/w.jpg"})
    box.MakeFile(name, name);
  // Only "state" exists so far; the two levels below it are left for the storage to make.
  const std::string state = box.Path("state\\Kelvane\\Tavorin");
  // Held by pointer so that one of them can be closed in the middle of the test.
  auto first = std::make_unique<Win32JournalStorage>(state);
  auto second = std::make_unique<Win32JournalStorage>(state);
  ASSERT_EQ(Rename(box, *first, {"a/x.jpg", "a/y.jpg"}), 2u);
  ASSERT_EQ(Rename(box, *second, {"b/u.jpg", "b/v.jpg", "b/w.jpg"}), 3u);
  EXPECT_EQ(LeftForAWindowOpenedNow(state), 0u) << "both are held by open windows";

  Win32FileSystem fs;
  // Undoing the first window's batch must leave folder b as the second window renamed it.
  EXPECT_TRUE(UndoLastBatch(fs, *first).problems.empty());
  EXPECT_EQ(box.Files("a"), (Names{"x.jpg", "y.jpg"}));
  EXPECT_EQ(box.Files("b"), (Names{"pic1.jpg", "pic2.jpg", "pic3.jpg"}));

  second.reset();  // closed: its batch is left for a window opened later
  Win32JournalStorage later(state);
  ASSERT_TRUE(later.TakeOverLeftBatch());
  EXPECT_EQ(UndoableFiles(later), 3u);
  // The storage named later is still open and holds the batch, so a further window finds nothing.
  EXPECT_EQ(LeftForAWindowOpenedNow(state), 0u) << "taken over already";
  EXPECT_TRUE(UndoLastBatch(fs, later).problems.empty());
  EXPECT_EQ(box.Files("b"), (Names{"u.jpg", "v.jpg", "w.jpg"}));
  // Each file was filled with its own first name, so its content shows that it came back to the
  // right one.
  EXPECT_EQ(box.Read("b/u.jpg"), "b/u.jpg");
}

// Windows gives a file made under a name that was freed a moment before
// the old file's creation time; this test sets it so by hand.
TEST(Win32Journal, ANewFileWithTheOldOnesCreationTimeIsLeftAlone) {
  Win32Sandbox box;
  box.MakeDirectory("state");
  box.MakeFile("a.jpg", "a");
  Win32JournalStorage journal(box.Path("state"));
  ASSERT_EQ(Rename(box, journal, {"a.jpg"}), 1u);
  // Noted while the renamed file still exists, because its creation time is put on the newcomer
  // below.
  WIN32_FILE_ATTRIBUTE_DATA old;
  ASSERT_TRUE(GetFileAttributesExA(box.Path("pic1.jpg").c_str(), GetFileExInfoStandard, &old));
  box.RemoveFile("pic1.jpg");
  box.MakeFile("pic1.jpg", "a new photo");
  HANDLE file = CreateFileA(box.Path("pic1.jpg").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Only the creation time is set; the null pointers leave the access and write times alone.
  ASSERT_TRUE(SetFileTime(file, &old.ftCreationTime, nullptr, nullptr));
  CloseHandle(file);
  // Wine on Linux cannot set a file's creation time: there the new file
  // keeps its own, and is told apart by it.
  WIN32_FILE_ATTRIBUTE_DATA now;
  ASSERT_TRUE(GetFileAttributesExA(box.Path("pic1.jpg").c_str(), GetFileExInfoStandard, &now));
  // Read back instead of assumed, since the system decides whether the time could be set. The
  // expected message below hangs on it.
  const bool inherited = CompareFileTime(&now.ftCreationTime, &old.ftCreationTime) == 0;

  Win32FileSystem fs;
  const UndoReport report = UndoLastBatch(fs, journal);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_EQ(report.problems[0].why,
            inherited ? "it cannot be told apart from another file that may have taken its name"
                      : "it is another file than the one renamed");
  // The newcomer was not moved back to a.jpg; undo reports the file and leaves it in place.
  EXPECT_EQ(box.Files(""), (Names{"pic1.jpg"}));
  EXPECT_EQ(box.Read("pic1.jpg"), "a new photo");
}

// A folder stands where a journal file would be, under a name of the right form. Taking over has
// to fail with a message that names it, and nothing may count as undoable.
TEST(Win32Journal, WhatIsNotAPlainFileIsNeitherReadNorFollowed) {
  Win32Sandbox box;
  box.MakeDirectory("state");
  box.MakeDirectory("state\\batch-0000000000000001-1.journal");
  Win32JournalStorage journal(box.Path("state"));
  EXPECT_FALSE(journal.TakeOverLeftBatch());
  EXPECT_EQ(journal.Problem(), "the undo journal \"" +
                                   box.Path("state\\batch-0000000000000001-1.journal") +
                                   "\" is not a regular file");
  EXPECT_EQ(UndoableFiles(journal), 0u);
}

// The clock the file system is given below. The test moves it on by hand, so the bound passes
// without any waiting.
unsigned long long gNow = 100000;
unsigned long long Now() { return gNow; }

TEST(Win32FileSystem, WithoutChangeNewsAFolderIsReadAgainOnlyOnceTheBoundHasPassed) {
  Win32Sandbox box;
  std::vector<std::string> paths;
  for (int i = 0; i < 300; ++i) {
    box.MakeFile("f" + std::to_string(i) + ".jpg", "");
    paths.push_back(box.Path("f" + std::to_string(i) + ".jpg"));
  }
  Win32FileSystem fs;
  fs.DoWithoutChangeNews();
  fs.SetClockForTesting(Now);
  FileList list;
  list.Assign(paths);
  ScriptedPrompter prompter;
  RenameAll(list, fs, prompter, "pic", 1, Width1());
  // The clock stood still through 300 moves, so one reading had to do: the batch keeps track of
  // its own moves in memory.
  EXPECT_EQ(fs.FolderReadsForTesting(), 1);
  EXPECT_TRUE(prompter.Shown().empty());

  fs.BeginBatch();
  // Puts the answer "free" into the batch's memory before the outsider makes the file.
  EXPECT_FALSE(fs.StemExists(box.Path("new")));
  box.MakeFile("new.png", "outsider");
  gNow += 500;
  EXPECT_FALSE(fs.StemExists(box.Path("new"))) << "within the bound";
  // With the 500 from before, the time since the reading is now past the bound whatever its value,
  // so the folder is read again and new.png is seen.
  gNow += Win32FileSystem::kStaleMilliseconds;
  EXPECT_TRUE(fs.StemExists(box.Path("new")));
  fs.EndBatch();
}

}  // namespace
}  // namespace tavorin::testing
