// The undo journal on a real folder: written ahead of each move, read back
// by another journal object (as a new process would), and the undo.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "core/undo_journal.h"
#include "platform/posix/journal_storage_posix.h"
#include "tests/core/rename_batch_cases.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/posix/disk_sandbox.h"

namespace tavorin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

RenameOptions Width1() {
  RenameOptions options;
  options.separator = '/';
  options.width = 1;
  return options;
}

// Everything the window's journal holds, as one text.
std::string JournalBytes(JournalStorage& storage) {
  std::string bytes;
  storage.Read([&bytes](std::string_view piece) {
    bytes += piece;
    return true;
  });
  return bytes;
}

class UndoTest : public ::testing::Test {
 protected:
  DiskSandbox box;
  DiskSandbox state;
  std::unique_ptr<PosixJournalStorage> window = std::make_unique<PosixJournalStorage>(state.Root());
  PosixJournalStorage& storage = *window;
  FileList list;
  ScriptedPrompter prompter;

  void Make(std::initializer_list<const char*> names) {
    for (const char* name : names) box.MakeFile(name, std::string("content of ") + name);
  }
  void Choose(std::initializer_list<const char*> names) {
    std::vector<std::string> paths;
    for (const char* name : names) paths.push_back(box.Path(name));
    list.Assign(paths);
  }
  // Runs the batch through the journal, as the program does.
  JournalingFileSystem Rename(FileSystem& fs) {
    JournalingFileSystem journal(fs, storage);
    RenameAll(list, journal, prompter, "pic", 1, Width1());
    return journal;
  }
  // The undo as a program started afresh runs it, after the window that
  // ran the batch was closed.
  UndoReport Undo() {
    window.reset();
    PosixJournalStorage fresh(state.Root());
    EXPECT_TRUE(fresh.TakeOverLeftBatch()) << fresh.Problem();
    PosixFileSystem fs;
    return UndoLastBatch(fs, fresh);
  }
  std::size_t LeftForAFreshWindow() {
    PosixJournalStorage fresh(state.Root());
    fresh.TakeOverLeftBatch();
    return UndoableFiles(fresh);
  }
  // Each file's content, which says which file it was.
  std::vector<std::string> Contents() {
    std::vector<std::string> lines;
    for (const std::string& name : box.Files("")) lines.push_back(name + ": " + box.Read(name));
    return lines;
  }
};

TEST_F(UndoTest, PutsBackEveryFileOfABatchWithSkippedNumbersAndOwnersMovedUp) {
  Make({"a.jpg", "pic2.txt", "pic3.jpg", "b.jpg", "pic5.jpg", "c.jpg"});
  Choose({"a.jpg", "pic3.jpg", "b.jpg", "c.jpg", "pic5.jpg"});
  // a -> pic1; 2 is taken by pic2.txt; pic3.jpg is named; b -> pic4;
  // pic5.jpg moves up; c -> pic6.
  const JournalingFileSystem journal = Rename(box.Fs());
  ASSERT_TRUE(journal.Undoable());
  ASSERT_THAT(box.Files(""),
              ElementsAre("pic1.jpg", "pic2.txt", "pic3.jpg", "pic4.jpg", "pic5.jpg", "pic6.jpg"));
  const UndoReport report = Undo();
  EXPECT_THAT(report.problems, IsEmpty());
  EXPECT_THAT(Contents(),
              ElementsAre("a.jpg: content of a.jpg", "b.jpg: content of b.jpg",
                          "c.jpg: content of c.jpg", "pic2.txt: content of pic2.txt",
                          "pic3.jpg: content of pic3.jpg", "pic5.jpg: content of pic5.jpg"));
  EXPECT_EQ(report.restored.at(box.Path("pic4.jpg")), box.Path("b.jpg"));
  EXPECT_EQ(LeftForAFreshWindow(), 0u);  // once only
}

TEST_F(UndoTest, FailedMovesAreNotUndone) {
  Make({"a.jpg", "b.jpg"});
  box.MakeDirectory("pic2.jpg");  // b.jpg cannot become pic2.jpg
  Choose({"a.jpg", "b.jpg"});
  Rename(box.Fs());
  ASSERT_EQ(prompter.Shown().size(), 1u);
  const UndoReport report = Undo();
  EXPECT_THAT(report.problems, IsEmpty());
  EXPECT_THAT(Contents(), ElementsAre("a.jpg: content of a.jpg", "b.jpg: content of b.jpg"));
  EXPECT_TRUE(std::filesystem::is_directory(box.Path("pic2.jpg")));
}

TEST_F(UndoTest, LeavesAndReportsWhatChangedSince) {
  Make({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  Choose({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  Rename(box.Fs());
  box.MakeFile("a.jpg", "a new file under the old name");  // old name taken
  box.RemoveFile("pic2.jpg");                              // gone
  box.MakeFile("pic3.new", "another file");                // replaced by another file
  std::filesystem::rename(box.Path("pic3.new"), box.Path("pic3.jpg"));
  const UndoReport report = Undo();
  std::vector<std::string> problems;
  for (const UndoProblem& p : report.problems)
    problems.push_back(p.path.substr(box.Root().size() + 1) + ": " + p.why);
  EXPECT_THAT(
      problems,
      ElementsAre("pic3.jpg: it is another file than the one renamed", "pic2.jpg: it is gone",
                  "pic1.jpg: its old name \"" + box.Path("a.jpg") + "\" is taken"));
  EXPECT_THAT(Contents(),
              ElementsAre("a.jpg: a new file under the old name", "d.jpg: content of d.jpg",
                          "pic1.jpg: content of a.jpg", "pic3.jpg: another file"));
  EXPECT_EQ(UndoProblemsText(report.problems).substr(0, 31), "3 files were left as they are:\n");
}

TEST_F(UndoTest, ABatchThatMovesNothingLeavesNothingToUndo) {
  Make({"a.jpg"});
  Choose({"a.jpg"});
  Rename(box.Fs());
  ASSERT_EQ(UndoableFiles(storage), 1u);
  // The second batch finds every name in place; the first is no longer the last.
  EXPECT_FALSE(Rename(box.Fs()).Undoable());
  EXPECT_EQ(UndoableFiles(storage), 0u);
  window.reset();
  EXPECT_EQ(LeftForAFreshWindow(), 0u);
}

TEST_F(UndoTest, AJournalThatCannotBeWrittenLeavesTheBatchAsItWas) {
  Make({"a.jpg", "b.jpg"});
  Choose({"a.jpg", "b.jpg"});
  state.MakeFile("Kelvane", "a file where the folder should be");
  const JournalingFileSystem journal = Rename(box.Fs());
  EXPECT_TRUE(journal.Failed());
  EXPECT_FALSE(journal.Undoable());
  EXPECT_THAT(box.Files(""), ElementsAre("pic1.jpg", "pic2.jpg"));
  EXPECT_THAT(prompter.Shown(), IsEmpty());
  EXPECT_NE(storage.Problem().find("Kelvane"), std::string::npos);
}

// --- Telling the renamed file from another that took its name --------------

// ext4 gives a freed inode number to the next new file at once, so a file
// deleted and made again under its name often has the old number.
TEST_F(UndoTest, ANewFileUnderAReusedInodeNumberIsLeftAlone) {
  Make({"a.jpg", "b.jpg"});
  Choose({"a.jpg", "b.jpg"});
  Rename(box.Fs());
  struct stat old {};
  ASSERT_EQ(::stat(box.Path("pic1.jpg").c_str(), &old), 0);
  box.RemoveFile("pic1.jpg");
  box.MakeFile("pic1.jpg", "a new photo");
  struct stat now {};
  ASSERT_EQ(::stat(box.Path("pic1.jpg").c_str(), &now), 0);
  if (now.st_ino != old.st_ino) GTEST_SKIP() << "this file system did not reuse the number";
  const UndoReport report = Undo();
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_EQ(report.problems[0].why, "it is another file than the one renamed");
  EXPECT_THAT(Contents(), ElementsAre("b.jpg: content of b.jpg", "pic1.jpg: a new photo"));
}

// The stamps of a batch come from its listing of the folder, but a file
// that something else put in place after the listing is stamped itself:
// the undo puts that one back, not the one the listing saw.
TEST_F(UndoTest, AFileReplacedAfterTheFolderWasListedIsStampedItself) {
  Make({"a.jpg", "b.jpg", "c.jpg"});
  Choose({"a.jpg", "b.jpg", "c.jpg"});
  JournalingFileSystem journal(box.Fs(), storage);
  InterposingFileSystem outside(journal);
  outside.beforeMove = [this](const std::string& from, const std::string&) {
    if (from != box.Path("b.jpg")) return;
    box.MakeFile("b.new", "b's replacement");
    std::filesystem::rename(box.Path("b.new"), box.Path("b.jpg"));
  };
  RenameAll(list, outside, prompter, "pic", 1, Width1());
  ASSERT_TRUE(journal.Undoable());
  std::vector<FileStamp::Kind> kinds;
  for (const JournalMove& move : ParseJournal(JournalBytes(storage)).moves)
    kinds.push_back(move.stamp.kind);
  // Where the folder's files cannot be listed with their numbers and birth
  // times, every stamp is the file's own.
  if (kinds.front() == FileStamp::Kind::BornBefore) {
    EXPECT_THAT(kinds, ElementsAre(FileStamp::Kind::BornBefore, FileStamp::Kind::Born,
                                   FileStamp::Kind::BornBefore));
  }
  const UndoReport report = Undo();
  EXPECT_THAT(report.problems, IsEmpty());
  EXPECT_THAT(Contents(), ElementsAre("a.jpg: content of a.jpg", "b.jpg: b's replacement",
                                      "c.jpg: content of c.jpg"));
}

TEST(UndoJournal, PastPathMaxAReplacedFileIsLeftAndTheRestPutBack) {
  DiskSandbox box;
  DiskSandbox state;
  int dir = -1;
  const std::string deep = MakeDeepFolder(box.Root(), dir);
  ASSERT_GE(dir, 0);
  for (const char* name : {"a.jpg", "b.jpg"}) ASSERT_TRUE(MakeFileAt(dir, name, name));
  FileList list;
  list.Assign({deep + "/a.jpg", deep + "/b.jpg"});
  ScriptedPrompter prompter;
  {
    PosixJournalStorage storage(state.Root());
    JournalingFileSystem journaled(box.Fs(), storage);
    RenameAll(list, journaled, prompter, "pic", 1, Width1());
    ASSERT_TRUE(journaled.Undoable());
  }
  ASSERT_EQ(::unlinkat(dir, "pic1.jpg", 0), 0);
  ASSERT_TRUE(MakeFileAt(dir, "pic1.jpg", "another photo"));

  PosixJournalStorage storage(state.Root());
  ASSERT_TRUE(storage.TakeOverLeftBatch());
  PosixFileSystem fs;
  const UndoReport report = UndoLastBatch(fs, storage);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_EQ(report.problems[0].path, deep + "/pic1.jpg");
  EXPECT_EQ(report.problems[0].why, "it is another file than the one renamed");
  struct stat st {};
  EXPECT_EQ(::fstatat(dir, "b.jpg", &st, 0), 0) << "put back";
  EXPECT_NE(::fstatat(dir, "a.jpg", &st, 0), 0) << "the other photo must not take its name";
  ::close(dir);
  RemoveDeepFolder(box.Root());
}

// --- The journal's folder and files ------------------------------------------

TEST(UndoJournalFolder, NothingButTheUsersOwnJournalsIsReadOrFollowed) {
  // A journal with one move, to be planted where it does not belong.
  DiskSandbox elsewhere;
  std::string journalFile;
  {
    DiskSandbox box;
    box.MakeFile("a.jpg", "a");
    FileList list;
    list.Assign({box.Path("a.jpg")});
    ScriptedPrompter prompter;
    PosixJournalStorage storage(elsewhere.Root());
    JournalingFileSystem journaled(box.Fs(), storage);
    RenameAll(list, journaled, prompter, "pic", 1, Width1());
    journalFile = storage.Path();
  }
  ASSERT_FALSE(journalFile.empty());
  const std::string name = "batch-0000000000000001-1.journal";
  struct Row {
    const char* name;
    std::function<void(const std::string& folder)> plant;
    bool needsRoot;
    std::string why;  // what the problem says after the folder's path
  };
  const Row rows[] = {
      {"a pipe in a journal's place",
       [&](const std::string& folder) { ::mkfifo((folder + "/" + name).c_str(), 0600); }, false,
       "/" + name + "\" is not a regular file"},
      {"a link in a journal's place",
       [&](const std::string& folder) {
         ::symlink(journalFile.c_str(), (folder + "/" + name).c_str());
       },
       false, "/" + name + "\" is not a regular file"},
      {"another user's journal",
       [&](const std::string& folder) {
         std::filesystem::copy_file(journalFile, folder + "/" + name);
         ::chown((folder + "/" + name).c_str(), 65534, 65534);
       },
       true, "/" + name + "\" belongs to another user"},
  };
  ::alarm(20);  // a pipe that is read hangs for good
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsRoot && ::geteuid() != 0) continue;
    DiskSandbox state;
    const std::string folder = state.Root() + "/Kelvane/Tavorin";
    std::filesystem::create_directories(folder);
    row.plant(folder);
    PosixJournalStorage storage(state.Root());
    EXPECT_FALSE(storage.TakeOverLeftBatch());
    EXPECT_EQ(storage.Problem(), "the undo journal \"" + folder + row.why);
    EXPECT_EQ(UndoableFiles(storage), 0u);
  }
  ::alarm(0);

  // The folder itself a link, to a folder with a journal in it, or another
  // user's: nothing is read from it and nothing written to it.
  struct FolderRow {
    const char* name;
    bool link;
    std::string why;
  };
  const FolderRow folderRows[] = {
      {"a link in the folder's place", true,
       "\" is not a folder of its own (it is a link or a file)"},
      {"another user's folder", false, "\" belongs to another user"},
  };
  for (const FolderRow& row : folderRows) {
    SCOPED_TRACE(row.name);
    if (!row.link && ::geteuid() != 0) continue;
    DiskSandbox state;
    DiskSandbox target;
    std::filesystem::copy_file(journalFile, target.Path(name));
    std::filesystem::create_directories(state.Root() + "/Kelvane");
    const std::string folder = state.Root() + "/Kelvane/Tavorin";
    if (row.link) {
      ASSERT_EQ(::symlink(target.Root().c_str(), folder.c_str()), 0);
    } else {
      std::filesystem::create_directories(folder);
      ::chown(folder.c_str(), 65534, 65534);
    }
    PosixJournalStorage storage(state.Root());
    EXPECT_FALSE(storage.TakeOverLeftBatch());
    const std::string shown = row.link ? "\"" + folder : "the folder \"" + folder;
    EXPECT_EQ(storage.Problem(), shown + row.why);
    EXPECT_FALSE(storage.Start());
    EXPECT_EQ(storage.Problem(), shown + row.why);
    EXPECT_EQ(target.Files(""), std::vector<std::string>{name});
  }
}

TEST(UndoJournal, IsReadInPieces) {
  DiskSandbox state;
  FakeFileSystem fake;
  fake.AddDirectory("/pics");
  PosixJournalStorage storage(state.Root());
  JournalingFileSystem journaled(fake, storage);
  journaled.BeginBatch();
  for (int i = 0; i < 20000; ++i) {
    // The number first, so that the name shares little with the last one.
    const std::string from =
        "/pics/" + std::to_string(i) + ", a photo with a long name taken on a long trip.jpg";
    fake.AddFile(from);
    ASSERT_EQ(journaled.Move(from, "/pics/pic" + std::to_string(i) + ".jpg"), MoveResult::Moved);
  }
  journaled.EndBatch();
  ASSERT_TRUE(journaled.Undoable());
  std::size_t pieces = 0, largest = 0, total = 0;
  storage.Read([&](std::string_view piece) {
    ++pieces;
    largest = std::max(largest, piece.size());
    total += piece.size();
    return true;
  });
  EXPECT_EQ(total, std::filesystem::file_size(storage.Path()));
  EXPECT_GT(pieces, 20u);
  EXPECT_LE(largest, 64u * 1024u);
  EXPECT_EQ(UndoableFiles(storage), 20000u);
}

TEST(UndoJournal, ATornLastRecordIsIgnored) {
  DiskSandbox state;
  PosixJournalStorage storage(state.Root());
  DiskSandbox box;
  box.MakeFile("a", "a");
  box.MakeFile("b", "b");
  FileList list;
  list.Assign({box.Path("a"), box.Path("b")});
  ScriptedPrompter prompter;
  JournalingFileSystem journal(box.Fs(), storage);
  RenameAll(list, journal, prompter, "n", 1, Width1());
  const std::string whole = JournalBytes(storage);
  ASSERT_EQ(ParseJournal(whole).moves.size(), 2u);
  EXPECT_TRUE(ParseJournal(whole).complete);
  // Cut anywhere inside the second move's record: the first move stays.
  const std::size_t second = whole.find(box.Path("b"), whole.find(box.Path("b")) + 1);
  for (std::size_t cut = whole.size() - 1; cut > second - 30; --cut) {
    const JournalContents contents = ParseJournal(std::string_view(whole).substr(0, cut));
    ASSERT_GE(contents.moves.size(), 1u) << cut;
    EXPECT_EQ(contents.moves[0].to, box.Path("n1")) << cut;
    EXPECT_FALSE(contents.complete) << cut;
  }
  std::string flipped = whole;
  flipped[flipped.size() - 20] ^= 1;  // a bit gone bad in the last move
  EXPECT_EQ(ParseJournal(flipped).moves.size(), 1u);
  EXPECT_THAT(ParseJournal("not a journal").moves, IsEmpty());
}

// A real batch of 2,000 files in a child process, killed at a random
// moment; then the undo in this process, as a program started after the
// crash runs it.
TEST(UndoJournal, AProgramKilledMidBatchIsUndoneByTheNextOne) {
  constexpr int kFiles = 2000;
  std::mt19937 random(20261216);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DiskSandbox box;
    DiskSandbox state;
    std::vector<std::string> entries;
    for (int i = 0; i < kFiles; ++i) {
      // Every fifth file already carries a number of the series, later in
      // the list than its number, so owners move up and numbers are skipped.
      const std::string name =
          i % 5 == 0 ? "n" + std::to_string(kFiles - i) + ".dat" : "f" + std::to_string(i) + ".dat";
      box.MakeFile(name, "file " + name);
      entries.push_back(box.Path(name));
    }
    const auto before = box.Files("");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem fs;
      PosixJournalStorage storage(state.Root());
      JournalingFileSystem journal(fs, storage);
      FileList list;
      list.Assign(entries);
      ScriptedPrompter prompter;
      RenameAll(list, journal, prompter, "n", 1, Width1());
      ::_exit(0);
    }
    // Somewhere between before the first move and after the last (the
    // batch takes about 0.15 s here).
    ::usleep(static_cast<useconds_t>(random() % 250000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    PosixJournalStorage storage(state.Root());
    ASSERT_TRUE(storage.TakeOverLeftBatch());
    PosixFileSystem fs;
    const UndoReport report = UndoLastBatch(fs, storage);
    EXPECT_THAT(report.problems, IsEmpty());
    ASSERT_EQ(box.Files(""), before);
    for (const std::string& name : before) ASSERT_EQ(box.Read(name), "file " + name);
  }
}

}  // namespace
}  // namespace tavorin::testing
