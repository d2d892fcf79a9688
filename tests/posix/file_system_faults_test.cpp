// The Linux file system where the world does not hold still or lacks
// features: other processes changing the folder during a batch, file
// systems without RENAME_NOREPLACE or hard links, moves that fail half way,
// paths longer than PATH_MAX.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/rename_batch.h"
#include "core/sequence_numbers.h"
#include "core/undo_journal.h"
#include "platform/posix/journal_storage_posix.h"
#include "tests/core/rename_batch_cases.h"
#include "tests/posix/disk_sandbox.h"

namespace tavorin::testing {
namespace {

RenameOptions PosixOptions(int width = 1) {
  RenameOptions options;
  options.separator = '/';
  options.width = width;
  return options;
}

// --- Other processes changing the folder --------------------------------

// Asks every question twice: of the file system under test, and of a folder
// read from scratch at that moment, and remembers where they disagreed.
class FreshReadChecker : public FileSystem {
 public:
  explicit FreshReadChecker(FileSystem& inner) : inner_(inner) {}
  std::function<void()> beforeQuestion;
  std::vector<std::string> disagreements;
  int questions = 0;

  void BeginBatch() override { inner_.BeginBatch(); }
  void EndBatch() override { inner_.EndBatch(); }
  bool FileExists(const std::string& path) override {
    if (beforeQuestion) beforeQuestion();
    const bool answer = inner_.FileExists(path);
    if (answer != fresh_.FileExists(path)) disagreements.push_back("exists " + path);
    ++questions;
    return answer;
  }
  bool StemExists(const std::string& stem) override {
    if (beforeQuestion) beforeQuestion();
    const bool answer = inner_.StemExists(stem);
    if (answer != fresh_.StemExists(stem)) disagreements.push_back("stem " + stem);
    ++questions;
    return answer;
  }
  MoveResult Move(const std::string& from, const std::string& to) override {
    return inner_.Move(from, to);
  }

 private:
  FileSystem& inner_;
  PosixFileSystem fresh_;  // outside any batch: reads the folder every time
};

TEST(PosixFileSystemNews, AFileCreatedDuringTheBatchTakesItsNumber) {
  DiskSandbox box;
  box.MakeFile("a.jpg", "a");
  box.MakeFile("b.jpg", "b");
  box.MakeFile("gone7.txt", "outsider");
  InterposingFileSystem fs(box.Fs());
  fs.beforeMove = [&](const std::string& from, const std::string&) {
    if (from != box.Path("a.jpg")) return;
    box.MakeFile("pic2.png", "outsider");  // appears while the batch is at pic1
    box.RemoveFile("gone7.txt");
  };
  FileList list;
  list.Assign({box.Path("a.jpg"), box.Path("b.jpg")});
  ScriptedPrompter prompter;
  RenameAll(list, fs, prompter, "pic", 1, PosixOptions());
  EXPECT_EQ(Relative(box, list), (Names{"pic1.jpg", "pic3.jpg"}));
  EXPECT_EQ(box.Read("pic2.png"), "outsider");

  // A name freed by an outsider in the middle of a batch is free again.
  box.MakeFile("gone1.txt", "outsider");
  PosixFileSystem& posix = box.Posix();
  posix.BeginBatch();
  EXPECT_TRUE(posix.StemExists(box.Path("gone1")));
  box.RemoveFile("gone1.txt");
  EXPECT_FALSE(posix.StemExists(box.Path("gone1")));
  EXPECT_FALSE(posix.FileExists(box.Path("gone1.txt")));
  posix.EndBatch();
}

// The ways the news reaches the batch: read by the kernel into the bell's
// buffers, read by the batch when the bell rings (a kernel before 6.7), and
// read at every question (io_uring refused).
enum class Hearing { KernelReads, BellRings, ReadingAlways };

class NewsIsHeard : public ::testing::TestWithParam<Hearing> {
 protected:
  static void HearAs(PosixFileSystem& posix, Hearing hearing) {
    if (hearing == Hearing::BellRings) posix.DoWithoutKernelReads();
    if (hearing == Hearing::ReadingAlways) posix.DoWithoutNewsBell();
  }
};
INSTANTIATE_TEST_SUITE_P(PosixFileSystemNews, NewsIsHeard,
                         ::testing::Values(Hearing::KernelReads, Hearing::BellRings,
                                           Hearing::ReadingAlways),
                         [](const auto& param) {
                           switch (param.param) {
                             case Hearing::KernelReads: return std::string("KernelReads");
                             case Hearing::BellRings: return std::string("BellRings");
                             case Hearing::ReadingAlways: break;
                           }
                           return std::string("ReadingAlways");
                         });

// More news at once than the bell's ring has room for, and than it has
// buffers for: the kernel keeps the rest, and the bell still rings.
TEST_P(NewsIsHeard, BeyondTheBellsRoom) {
  DiskSandbox box;
  PosixFileSystem& posix = box.Posix();
  HearAs(posix, GetParam());
  posix.BeginBatch();
  EXPECT_FALSE(posix.StemExists(box.Path("gone450")));
  for (int i = 0; i < 900; ++i) box.MakeFile("gone" + std::to_string(i) + ".txt", "outsider");
  EXPECT_TRUE(posix.StemExists(box.Path("gone450")));
  EXPECT_TRUE(posix.StemExists(box.Path("gone899")));
  for (int i = 0; i < 900; ++i) box.RemoveFile("gone" + std::to_string(i) + ".txt");
  EXPECT_FALSE(posix.StemExists(box.Path("gone899")));
  EXPECT_FALSE(posix.FileExists(box.Path("gone0.txt")));
  posix.EndBatch();
}

// A second process creates, deletes and renames names of the series in the
// folder between the batch's steps; every answer the batch gets must be the
// one a fresh read of the folder gives at that moment, however the news is
// heard.
TEST_P(NewsIsHeard, EveryAnswerMatchesAFreshReadWhileAnotherProcessWorks) {
  DiskSandbox box;
  HearAs(box.Posix(), GetParam());
  constexpr int kFiles = 400;
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "src" + std::to_string(i) + (i % 3 ? ".jpg" : ".png");
    box.MakeFile(name, name);
    paths.push_back(box.Path(name));
  }

  int toChild[2], fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    std::mt19937 random(20261216);
    const char* extensions[] = {".png", ".txt", "", ".JPG", ".tar.gz"};
    // It creates names of the series, and deletes or renames only what it
    // created itself: the batch's files are not its to touch.
    std::vector<std::string> mine;
    char step;
    while (::read(toChild[0], &step, 1) == 1) {
      for (int k = 0; k < 2; ++k) {
        if (mine.empty() || random() % 2 == 0) {
          const std::string stem = box.Path("pic" + std::to_string(random() % (kFiles + 60)));
          const std::string path = stem + extensions[random() % 5];
          const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
          if (fd < 0) continue;
          ::close(fd);
          mine.push_back(path);
          continue;
        }
        const std::size_t pick = random() % mine.size();
        if (random() % 2 == 0) {
          ::unlink(mine[pick].c_str());
          mine.erase(mine.begin() + static_cast<long>(pick));
        } else {
          const std::string renamed = mine[pick] + ".old";
          if (::renameat2(AT_FDCWD, mine[pick].c_str(), AT_FDCWD, renamed.c_str(),
                          RENAME_NOREPLACE) == 0)
            mine[pick] = renamed;
        }
      }
      if (::write(fromChild[1], &step, 1) != 1) break;
    }
    ::_exit(0);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);

  FreshReadChecker checker(box.Fs());
  checker.beforeQuestion = [&] {
    char step = 's';
    ASSERT_EQ(::write(toChild[1], &step, 1), 1);
    ASSERT_EQ(::read(fromChild[0], &step, 1), 1);
  };
  FileList list;
  list.Assign(paths);
  ScriptedPrompter prompter;
  RenameAll(list, checker, prompter, "pic", 1, PosixOptions());
  ::close(toChild[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(fromChild[0]);

  EXPECT_GT(checker.questions, 2 * kFiles - 1);
  EXPECT_EQ(checker.disagreements, std::vector<std::string>{});
  // Nothing of the other process was replaced: each listed file still holds
  // its own content under its new name.
  std::set<std::string> contents;
  for (const std::string& entry : list.Entries()) {
    std::FILE* file = std::fopen(entry.c_str(), "rb");
    ASSERT_NE(file, nullptr) << entry;
    char buffer[64] = {};
    contents.insert(std::string(buffer, std::fread(buffer, 1, sizeof buffer, file)));
    std::fclose(file);
  }
  EXPECT_EQ(contents.size(), list.Count());
  EXPECT_EQ(contents.count(""), 0u);
}

// --- Moves on file systems that lack features ---------------------------

int unlinkFailsFor = 0;  // 1: the first name asked for only; 2: every name
int unlinkCalls = 0;

int NoReplaceRefused(int, const char*, int, const char*) {
  errno = EINVAL;
  return -1;
}
int LinksRefused(int, const char*, int, const char*) {
  errno = EPERM;
  return -1;
}
int UnlinkThatFails(int dir, const char* name) {
  if (unlinkFailsFor == 2 || (unlinkFailsFor == 1 && unlinkCalls++ == 0)) {
    errno = EACCES;
    return -1;
  }
  return ::unlinkat(dir, name, 0);
}
int RenameOverRefused(int, const char*, int, const char*) {
  errno = EIO;
  return -1;
}

struct MoveWayCase {
  const char* name;
  PosixFileSystem::MoveCalls calls;
  const char* to;
  MoveResult expected;
  Names files;  // in the folder afterwards
};

TEST(PosixFileSystemMove, EachWayNeverReplacesAndNeverLeavesASecondName) {
  PosixFileSystem::MoveCalls system = PosixFileSystem::SystemMoveCalls();
  auto noFlag = system;
  noFlag.renameNoReplace = NoReplaceRefused;
  auto noLinks = noFlag;
  noLinks.link = LinksRefused;
  auto claimRenameFails = noLinks;
  claimRenameFails.renameOver = RenameOverRefused;

  const MoveWayCase cases[] = {
      {"rename, free name", system, "c.txt", MoveResult::Moved, {"b.txt", "c.txt"}},
      {"rename, taken name", system, "b.txt", MoveResult::Failed, {"a.txt", "b.txt"}},
      {"link, free name", noFlag, "c.txt", MoveResult::Moved, {"b.txt", "c.txt"}},
      {"link, taken name", noFlag, "b.txt", MoveResult::Failed, {"a.txt", "b.txt"}},
      {"claim, free name", noLinks, "c.txt", MoveResult::Moved, {"b.txt", "c.txt"}},
      {"claim, taken name", noLinks, "b.txt", MoveResult::Failed, {"a.txt", "b.txt"}},
      {"claim, rename fails: claim taken back",
       claimRenameFails,
       "c.txt",
       MoveResult::Failed,
       {"a.txt", "b.txt"}},
  };
  for (const MoveWayCase& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSandbox box;
    box.MakeFile("a.txt", "a");
    box.MakeFile("b.txt", "b");
    box.Posix().SetMoveCallsForTesting(c.calls);
    EXPECT_EQ(box.Fs().Move(box.Path("a.txt"), box.Path(c.to)), c.expected);
    EXPECT_EQ(box.Files(""), c.files);
    EXPECT_EQ(box.Read("b.txt"), "b");
  }
}

TEST(PosixFileSystemMove, ALinkThatCannotBeTakenBackIsToldWithBothNames) {
  struct Case {
    const char* name;
    int unlinkFailsFor;
    MoveResult expected;
    Names files;
    std::size_t boxes;
  };
  const Case cases[] = {
      {"old name stays, new one taken back", 1, MoveResult::Failed, {"a.txt", "b.txt"}, 1},
      {"neither can be removed",
       2,
       MoveResult::LeftUnderBothNames,
       {"a.txt", "b.txt", "pic1.txt"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlinkFailsFor = c.unlinkFailsFor;
    unlinkCalls = 0;
    DiskSandbox box;
    box.MakeFile("a.txt", "a");
    box.MakeFile("b.txt", "b");
    auto calls = PosixFileSystem::SystemMoveCalls();
    calls.renameNoReplace = NoReplaceRefused;
    calls.unlink = UnlinkThatFails;
    box.Posix().SetMoveCallsForTesting(calls);
    FileList list;
    list.Assign({box.Path("a.txt")});
    ScriptedPrompter prompter;
    RenameAll(list, box.Fs(), prompter, "pic", 1, PosixOptions());
    EXPECT_EQ(box.Files(""), c.files);
    EXPECT_EQ(Relative(box, list), Names{"a.txt"});
    ASSERT_EQ(prompter.Shown().size(), c.boxes);
    EXPECT_EQ(prompter.Shown()[0].text,
              "Error renaming  \"" + box.Path("a.txt") + "\" to \"" + box.Path("pic1.txt") + "\"");
    if (c.boxes == 2) {
      EXPECT_EQ(prompter.Shown()[1].title, "Error");
      EXPECT_EQ(prompter.Shown()[1].text, BothNamesText(box.Path("a.txt"), box.Path("pic1.txt")));
    }
  }
  unlinkFailsFor = 0;
}

// Between the claim and the move onto it, another process replaces the
// claim with a file of its own, or writes into it: that file is theirs.
enum class Intruder { None, Replaces, WritesInto };
Intruder gIntruder = Intruder::None;

int ClaimThenIntrude(int dir, const char* name) {
  const int claim = PosixFileSystem::SystemMoveCalls().claim(dir, name);
  if (claim < 0 || gIntruder == Intruder::None) return claim;
  if (gIntruder == Intruder::Replaces) ::unlinkat(dir, name, 0);
  const int theirs = ::openat(dir, name, O_CREAT | O_WRONLY, 0644);
  if (theirs >= 0) {
    if (::write(theirs, "theirs", 6) != 6) std::abort();
    ::close(theirs);
  }
  return claim;
}

TEST(PosixFileSystemMove, AClaimThatIsNoLongerTheEmptyFileMadeIsNotMovedOnto) {
  struct Row {
    const char* name;
    Intruder intruder;
    MoveResult expected;
    Names files;
    std::string c;  // c.txt's content
  };
  const Row rows[] = {
      {"left alone", Intruder::None, MoveResult::Moved, {"b.txt", "c.txt"}, "a"},
      {"replaced", Intruder::Replaces, MoveResult::Failed, {"a.txt", "b.txt", "c.txt"}, "theirs"},
      {"written into",
       Intruder::WritesInto,
       MoveResult::Failed,
       {"a.txt", "b.txt", "c.txt"},
       "theirs"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DiskSandbox box;
    box.MakeFile("a.txt", "a");
    box.MakeFile("b.txt", "b");
    auto calls = PosixFileSystem::SystemMoveCalls();
    calls.renameNoReplace = NoReplaceRefused;
    calls.link = LinksRefused;
    calls.claim = ClaimThenIntrude;
    box.Posix().SetMoveCallsForTesting(calls);
    gIntruder = row.intruder;
    EXPECT_EQ(box.Fs().Move(box.Path("a.txt"), box.Path("c.txt")), row.expected);
    gIntruder = Intruder::None;
    EXPECT_EQ(box.Files(""), row.files);
    EXPECT_EQ(box.Read("c.txt"), row.c);
  }
}

[[noreturn]] int KilledBeforeTheMove(int, const char*, int, const char*) { ::_exit(0); }

// A program killed between claiming a name and moving onto it leaves an
// empty file under the name, which later batches would skip and an undo
// would call another file. Its journal knows the claim.
TEST(PosixFileSystemMove, AClaimLeftByAProgramKilledBeforeItsMoveIsTakenBack) {
  for (const bool byUndo : {false, true}) {
    SCOPED_TRACE(byUndo ? "by the undo" : "at the next start");
    DiskSandbox box;
    DiskSandbox state;
    box.MakeFile("a.txt", "a");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto calls = PosixFileSystem::SystemMoveCalls();
      calls.renameNoReplace = NoReplaceRefused;
      calls.link = LinksRefused;
      calls.renameOver = KilledBeforeTheMove;
      PosixFileSystem fs;
      fs.SetMoveCallsForTesting(calls);
      PosixJournalStorage storage(state.Root());
      JournalingFileSystem journaled(fs, storage);
      FileList list;
      list.Assign({box.Path("a.txt")});
      ScriptedPrompter prompter;
      RenameAll(list, journaled, prompter, "pic", 1, PosixOptions());
      ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(box.Files(""), (Names{"a.txt", "pic1.txt"}));

    PosixJournalStorage storage(state.Root());
    ASSERT_TRUE(storage.TakeOverLeftBatch());
    PosixFileSystem fs;
    if (byUndo) {
      EXPECT_TRUE(UndoLastBatch(fs, storage).problems.empty());
    } else {
      EXPECT_EQ(TidyLeftBatch(fs, storage), 1u);
    }
    EXPECT_EQ(box.Files(""), Names{"a.txt"});
    EXPECT_EQ(box.Read("a.txt"), "a");
  }
}

// What a volume refuses it refuses for every file: after its first refusal
// a batch asks no more, and on FUSE media each question it no longer asks
// is a round trip to the daemon saved. So is each look at the news of the
// batch's own moves, whichever way they were made.
struct MoveCallCounts {
  int noReplace = 0, link = 0, unlink = 0, claim = 0, renameOver = 0;
  // A file renamed over while it is open costs FUSE and NFS volumes a
  // rename and a removal more.
  int ontoAnOpenFile = 0;
  bool operator==(const MoveCallCounts&) const = default;
};
MoveCallCounts gCounts;
void PrintTo(const MoveCallCounts& c, std::ostream* out) {
  *out << "{noReplace " << c.noReplace << ", link " << c.link << ", unlink " << c.unlink
       << ", claim " << c.claim << ", renameOver " << c.renameOver << ", ontoAnOpenFile "
       << c.ontoAnOpenFile << "}";
}

bool OpenInThisProcess(int dir, const char* name) {
  struct stat named {};
  if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
  for (int fd = 0; fd < 1024; ++fd) {
    struct stat held {};
    if (fd != dir && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return true;
  }
  return false;
}

TEST(PosixFileSystemMove, AVolumeIsAskedNoMoreAfterItsFirstRefusal) {
  static PosixFileSystem::MoveCalls system = PosixFileSystem::SystemMoveCalls();
  PosixFileSystem::MoveCalls counted;
  counted.renameNoReplace = [](int a, const char* b, int c, const char* d) {
    ++gCounts.noReplace;
    return NoReplaceRefused(a, b, c, d);
  };
  counted.unlink = [](int a, const char* b) {
    ++gCounts.unlink;
    return system.unlink(a, b);
  };
  counted.claim = [](int a, const char* b) {
    ++gCounts.claim;
    return system.claim(a, b);
  };
  counted.renameOver = [](int a, const char* b, int c, const char* d) {
    ++gCounts.renameOver;
    if (OpenInThisProcess(c, d)) ++gCounts.ontoAnOpenFile;
    return system.renameOver(a, b, c, d);
  };
  auto noLinks = counted;
  noLinks.link = [](int a, const char* b, int c, const char* d) {
    ++gCounts.link;
    return LinksRefused(a, b, c, d);
  };
  auto links = counted;
  links.link = [](int a, const char* b, int c, const char* d) {
    ++gCounts.link;
    return system.link(a, b, c, d);
  };
  struct Row {
    const char* name;
    PosixFileSystem::MoveCalls calls;
    bool strangersFileFirst;
    MoveCallCounts perBatch;  // of five files
  };
  const Row rows[] = {
      {"no RENAME_NOREPLACE, no links (FUSE vfat): the claim and the move",
       noLinks,
       false,
       {.noReplace = 1, .link = 1, .unlink = 0, .claim = 5, .renameOver = 5}},
      {"no RENAME_NOREPLACE (NFS): the link and the unlink",
       links,
       false,
       {.noReplace = 1, .link = 5, .unlink = 5, .claim = 0, .renameOver = 0}},
      {"a link refused for another user's file says nothing of the volume",
       noLinks,
       true,
       {.noReplace = 1, .link = 2, .unlink = 0, .claim = 5, .renameOver = 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DiskSandbox box;
    box.Posix().SetMoveCallsForTesting(row.calls);
    // A second batch asks afresh: the volume under a folder may have changed
    // (another card in the same reader).
    for (const std::string common : {"pic", "day"}) {
      std::vector<std::string> paths;
      for (int i = 0; i < 5; ++i) {
        const std::string name = common + "src" + std::to_string(i) + ".jpg";
        box.MakeFile(name, name);
        paths.push_back(box.Path(name));
      }
      if (row.strangersFileFirst && ::chown(paths[0].c_str(), 4242, 4242) != 0)
        GTEST_SKIP() << "cannot give a file to another user here";
      gCounts = {};
      FileList list;
      list.Assign(paths);
      ScriptedPrompter prompter;
      RenameAll(list, box.Fs(), prompter, common, 1, PosixOptions());
      EXPECT_EQ(prompter.Shown().size(), 0u);
      EXPECT_EQ(box.Read(common + "5.jpg"), common + "src4.jpg");
      EXPECT_EQ(gCounts, row.perBatch) << common;
      EXPECT_EQ(box.Posix().NamesCheckedForTesting(), 0u) << common;
    }
  }
}

// A vfat image mounted through FUSE refuses RENAME_NOREPLACE and hard links
// for real. Needs root, /dev/fuse, fusefat and mkfs.vfat.
TEST(PosixFileSystemMove, BatchOnFuseVfat) {
  if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0 ||
      std::system("command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null") != 0)
    GTEST_SKIP() << "no FUSE vfat here (needs root, /dev/fuse, fusefat, mkfs.vfat)";
  DiskSandbox box;
  const std::string image = box.Path("card.img");
  const std::string mount = box.Path("card");
  box.MakeDirectory("card");
  const std::string make = "dd if=/dev/zero of='" + image +
                           "' bs=1M count=8 status=none && mkfs.vfat -n CARD '" + image +
                           "' >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  if (std::system(("fusefat -o rw+ '" + image + "' '" + mount + "'").c_str()) != 0)
    GTEST_SKIP() << "fusefat could not mount here";
  struct Unmount {
    std::string at;
    ~Unmount() {
      std::system(("fusermount -u '" + at + "' 2>/dev/null || umount '" + at + "'").c_str());
    }
  } unmount{mount};

  for (const char* name : {"card/b.jpg", "card/a.jpg", "card/pic2.txt"}) box.MakeFile(name, name);
  FileList list;
  list.Assign({box.Path("card/a.jpg"), box.Path("card/b.jpg")});
  ScriptedPrompter prompter;
  DiskSandbox state;
  PosixJournalStorage storage(state.Root());
  JournalingFileSystem journaled(box.Fs(), storage);
  RenameAll(list, journaled, prompter, "pic", 1, PosixOptions());
  EXPECT_EQ(prompter.Shown().size(), 0u);
  EXPECT_EQ(Relative(box, list), (Names{"card/pic1.jpg", "card/pic3.jpg"}));
  EXPECT_EQ(box.Read("card/pic1.jpg"), "card/a.jpg");
  EXPECT_EQ(box.Read("card/pic2.txt"), "card/pic2.txt");
  EXPECT_EQ(box.Read("card/pic3.jpg"), "card/b.jpg");

  // The card keeps no birth times: the undo tells its files by what the
  // moves left them as.
  EXPECT_EQ(box.Posix().Identify(box.Path("card/pic1.jpg")).kind, FileStamp::Kind::Changed);
  const UndoReport report = UndoLastBatch(box.Fs(), storage);
  EXPECT_TRUE(report.problems.empty());
  // The claim is closed before a file is moved onto it, but its release
  // reaches the daemon on its own time: the FUSE library keeps a file it
  // still thinks open as .fuse_hidden* when it is renamed over, until the
  // release is handled.
  const auto settled = [&box] {
    for (int wait = 0; wait < 500; ++wait) {
      Names files = box.Files("card");
      if (std::none_of(files.begin(), files.end(),
                       [](const std::string& name) { return name.rfind(".fuse_hidden", 0) == 0; }))
        return files;
      ::usleep(10000);
    }
    return box.Files("card");
  };
  EXPECT_EQ(settled(), (Names{"CARD", "a.jpg", "b.jpg", "pic2.txt"}));  // and its label
  EXPECT_EQ(box.Read("card/a.jpg"), "card/a.jpg");
}

// --- Paths past PATH_MAX -------------------------------------------------

TEST(PosixFileSystemPaths, ABatchWorksInAFolderDeeperThanPathMax) {
  DiskSandbox box;
  int dir = ::open(box.Root().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  std::string path = box.Root();
  const std::string piece(200, 'd');
  while (path.size() <= PATH_MAX + 200) {
    ASSERT_EQ(::mkdirat(dir, piece.c_str(), 0755), 0);
    const int next = ::openat(dir, piece.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(dir);
    ASSERT_GE(next, 0);
    dir = next;
    path += "/" + piece;
  }
  for (const char* name : {"b.jpg", "a.jpg", "pic2.txt"}) {
    const int fd = ::openat(dir, name, O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  FileList list;
  list.Assign({path + "/a.jpg", path + "/b.jpg"});
  ScriptedPrompter prompter;
  RenameAll(list, box.Fs(), prompter, "pic", 1, PosixOptions());
  EXPECT_EQ(prompter.Shown().size(), 0u);
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{path + "/pic1.jpg", path + "/pic3.jpg"}));
  struct stat st {};
  EXPECT_EQ(::fstatat(dir, "pic3.jpg", &st, 0), 0);
  ::close(dir);
  // The sandbox's own clean-up stops at PATH_MAX; rm walks by handles.
  std::system(("rm -rf '" + box.Root() + "/" + piece + "'").c_str());
}

}  // namespace
}  // namespace tavorin::testing
