// The undo's test of identity, on the fake file system: a file is put back
// only when it is known to be the one the batch renamed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/rename_batch.h"
#include "core/undo_journal.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/memory_journal.h"
#include "tests/fakes/scripted_prompter.h"

namespace tavorin::testing {
namespace {

// A file system that cannot say which file a path is.
class NoStamps : public FakeFileSystem {
 public:
  FileStamp Identify(const std::string&) override { return {}; }
};

TEST(UndoIdentity, AFileIsPutBackOnlyWhenItIsKnownToBeTheOneRenamed) {
  struct Row {
    const char* name;
    bool birthTimes;
    bool stamps;
    std::function<void(FakeFileSystem&)> meanwhile;
    std::vector<std::string> files;  // of /pics afterwards: name and content
    std::string why;                 // of the one problem, if any
  };
  const Row rows[] = {
      {"with birth times, the same file", true, true, nullptr, {"a.jpg:a"}, ""},
      {"with birth times, another file in its place",
       true,
       true,
       [](FakeFileSystem& fs) { fs.AddFile("/pics/p1.jpg", "another"); },
       {"p1.jpg:another"},
       "it is another file than the one renamed"},
      {"without birth times, the same file (the move changed its change time)",
       false,
       true,
       nullptr,
       {"a.jpg:a"},
       ""},
      {"without stamps",
       true,
       false,
       nullptr,
       {"p1.jpg:a"},
       "it cannot be told apart from another file that may have taken its name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NoStamps noStamps;
    FakeFileSystem stamping;
    FakeFileSystem& fs = row.stamps ? stamping : noStamps;
    fs.birthTimes = row.birthTimes;
    fs.AddDirectory("/pics");
    fs.AddFile("/pics/a.jpg", "a");
    MemoryJournal journal;
    FileList list;
    list.Assign({"/pics/a.jpg"});
    ScriptedPrompter prompter;
    JournalingFileSystem journaled(fs, journal);
    RenameOptions options;
    options.separator = '/';
    options.width = 1;
    RenameAll(list, journaled, prompter, "p", 1, options);
    ASSERT_TRUE(journaled.Undoable());
    if (row.meanwhile) row.meanwhile(fs);
    const UndoReport report = UndoLastBatch(fs, journal);
    std::vector<std::string> files;
    for (const std::string& name : fs.FilesIn("/pics"))
      files.push_back(name + ":" + fs.Content("/pics/" + name));
    EXPECT_EQ(files, row.files);
    std::string why;
    for (const UndoProblem& problem : report.problems) why += problem.why;
    EXPECT_EQ(why, row.why);
  }
}

// A file system that gives a freed number to the next new file: the new
// file under the renamed one's name has the same number.
TEST(UndoIdentity, ANewFileWithTheRenamedOnesNumberIsToldApart) {
  struct Row {
    const char* name;
    bool birthTimes;
    bool sameBirth;  // the new file even has the old one's birth time
    std::string why;
  };
  const Row rows[] = {
      {"its own birth time", true, false, "it is another file than the one renamed"},
      {"no birth times kept: its own change time and size", false, false,
       "it cannot be told apart from another file that may have taken its name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeFileSystem fs;
    fs.birthTimes = row.birthTimes;
    fs.AddDirectory("/pics");
    fs.AddFile("/pics/a.jpg", "a");
    MemoryJournal journal;
    JournalingFileSystem journaled(fs, journal);
    journaled.BeginBatch();
    ASSERT_EQ(journaled.Move("/pics/a.jpg", "/pics/p1.jpg"), MoveResult::Moved);
    journaled.EndBatch();
    fs.AddFile("/pics/keep", "a.jpg's number holder");
    fs.ReuseNumber("/pics/keep", "/pics/p1.jpg", row.sameBirth);
    fs.Remove("/pics/p1.jpg");
    fs.AddFile("/pics/p1.jpg", "a new photo");
    fs.ReuseNumber("/pics/p1.jpg", "/pics/keep", row.sameBirth);
    fs.Remove("/pics/keep");
    const UndoReport report = UndoLastBatch(fs, journal);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].why, row.why);
    EXPECT_EQ(fs.Content("/pics/p1.jpg"), "a new photo");
    EXPECT_FALSE(fs.Has("/pics/a.jpg"));
  }
}

// A stamp taken from a folder listing says only that the file was born by
// a moment; the file found later is the one renamed when it was too.
TEST(UndoIdentity, AListedStampHoldsForAFileBornByItsMoment) {
  const FileStamp listed{FileStamp::Kind::BornBefore, 7, 42, 1000, 0};
  struct Row {
    const char* name;
    FileStamp now;
    Sameness expected;
  };
  const Row rows[] = {
      {"born before", {FileStamp::Kind::Born, 7, 42, 999, 0}, Sameness::Same},
      {"born at the moment itself", {FileStamp::Kind::Born, 7, 42, 1000, 0}, Sameness::Same},
      {"born after: a new file under the number",
       {FileStamp::Kind::Born, 7, 42, 1001, 0},
       Sameness::Other},
      {"another number", {FileStamp::Kind::Born, 7, 43, 999, 0}, Sameness::Other},
      {"another volume", {FileStamp::Kind::Born, 8, 42, 999, 0}, Sameness::Other},
      {"no birth time to be had now",
       {FileStamp::Kind::Changed, 7, 42, 999, 5},
       Sameness::CannotTell},
      {"nothing to be had now", {}, Sameness::CannotTell},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CompareStamps(listed, row.now), row.expected);
  }
}

TEST(UndoJournal, ReadInPiecesOfAnySizeItSaysTheSame) {
  FakeFileSystem fs;
  fs.AddDirectory("/pics");
  MemoryJournal journal;
  JournalingFileSystem journaled(fs, journal);
  journaled.BeginBatch();
  for (int i = 0; i < 5; ++i) {
    fs.AddFile("/pics/f" + std::to_string(i));
    journaled.Move("/pics/f" + std::to_string(i), "/pics/g" + std::to_string(i));
  }
  journaled.Move("/pics/gone", "/pics/g9");  // recorded, then said to have failed
  journaled.EndBatch();
  const std::string whole = *journal.bytes;
  const JournalContents expected = ParseJournal(whole);
  ASSERT_EQ(expected.moves.size(), 6u);
  EXPECT_FALSE(expected.moves[5].moved);
  for (std::size_t size : {1u, 2u, 9u, 64u}) {
    SCOPED_TRACE(size);
    std::vector<std::string> tos;
    JournalReader reader(
        [&tos](JournalMove& move) { tos.push_back(move.to + (move.moved ? "" : "!")); });
    for (std::size_t at = 0; at < whole.size(); at += size)
      reader.Feed(std::string_view(whole).substr(at, size));
    reader.Finish();
    EXPECT_THAT(tos, ::testing::ElementsAre("/pics/g0", "/pics/g1", "/pics/g2", "/pics/g3",
                                            "/pics/g4", "/pics/g9!"));
    EXPECT_TRUE(reader.Complete());
  }
}

// Each record is written against the one before it; whatever the paths and
// stamps do from one move to the next, they read back as they were.
TEST(UndoJournal, EveryMoveReadsBackAsItWasWritten) {
  using Kind = FileStamp::Kind;
  constexpr std::uint64_t kMost = ~std::uint64_t{0};
  struct Row {
    const char* name;
    std::string from;
    std::string to;
    FileStamp stamp;
  };
  const std::vector<Row> rows = {
      {"the first",
       "/pics/2019/img 1.jpg",
       "/pics/2019/trip 01.jpg",
       {Kind::Born, 2049, 131075, 1700000000123456789u, 0}},
      {"the same folder, an earlier birth",
       "/pics/2019/img 2.jpg",
       "/pics/2019/trip 02.jpg",
       {Kind::Born, 2049, 12, 1500000000000000000u, 0}},
      {"from a deeper folder on another volume",
       "/pics/2019/card/DCIM/a.JPG",
       "/pics/2019/trip 03.jpg",
       {Kind::BornBefore, 7, 99, 1500000000000000000u, 0}},
      {"a path that is the start of the last one",
       "/pics/2019/car",
       "/pics/2019/trip 0",
       {Kind::Born, 7, 1, 0, 0}},
      {"nothing shared, the largest numbers",
       "relative/x",
       "elsewhere/y",
       {Kind::BornBefore, kMost, kMost, kMost, 0}},
      {"not known", "/p/a", "/p/b", {}},
      {"back to small numbers", "/p/c", "/p/d", {Kind::Born, 0, 1, 1, 0}},
  };
  class Scripted : public FakeFileSystem {
   public:
    std::map<std::string, FileStamp> stamps;
    FileStamp Identify(const std::string& path) override { return stamps[path]; }
  } fs;
  for (const char* folder : {"/pics", "/pics/2019", "/pics/2019/card", "/pics/2019/card/DCIM",
                             "relative", "elsewhere", "/p"})
    fs.AddDirectory(folder);
  MemoryJournal journal;
  JournalingFileSystem journaled(fs, journal);
  journaled.BeginBatch();
  for (const Row& row : rows) {
    fs.AddFile(row.from);
    fs.stamps[row.from] = row.stamp;
    ASSERT_EQ(journaled.Move(row.from, row.to), MoveResult::Moved) << row.name;
  }
  journaled.EndBatch();
  const JournalContents read = ParseJournal(*journal.bytes);
  ASSERT_EQ(read.moves.size(), rows.size());
  EXPECT_TRUE(read.complete);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(read.moves[i].from, rows[i].from);
    EXPECT_EQ(read.moves[i].to, rows[i].to);
    EXPECT_EQ(read.moves[i].stamp, rows[i].stamp);
  }
}

// Made by the release before journals said only what changed from record
// to record: "/pics/b.jpg", "/pics/a.jpg" and "/pics/c.png" renamed to
// "/pics/trip 1.jpg" to "/pics/trip 3.png", with a move of a file that was
// gone in between.
constexpr std::string_view kSpelledOutJournal =
    "5461766f72696e20756e646f206a6f75726e616c20320a450000006b25ec674d01010000"
    "00000000000200000000000000020000000000000000000000000000000b0000002f7069"
    "63732f622e6a7067100000002f706963732f7472697020312e6a7067480000002071c0b7"
    "4d0000000000000000000000000000000000000000000000000000000000000000000e00"
    "00002f706963732f676f6e652e6a7067100000002f706963732f7472697020322e6a7067"
    "01000000d1010ccb4e4500000017def57c4d010100000000000000030000000000000003"
    "0000000000000000000000000000000b0000002f706963732f612e6a7067100000002f70"
    "6963732f7472697020322e6a7067450000004ee9fff44d01010000000000000004000000"
    "00000000040000000000000000000000000000000b0000002f706963732f632e706e6710"
    "0000002f706963732f7472697020332e706e6701000000f2f90bc643";

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

TEST(UndoJournal, ABatchRenamedBeforeAnUpdateIsUndoneAfterIt) {
  FakeFileSystem fs;
  fs.AddDirectory("/pics");
  fs.AddFile("/pics/b.jpg", "bb");
  fs.AddFile("/pics/a.jpg", "a");
  fs.AddFile("/pics/c.png", "ccc");
  ASSERT_EQ(fs.Move("/pics/b.jpg", "/pics/trip 1.jpg"), MoveResult::Moved);
  ASSERT_EQ(fs.Move("/pics/a.jpg", "/pics/trip 2.jpg"), MoveResult::Moved);
  ASSERT_EQ(fs.Move("/pics/c.png", "/pics/trip 3.png"), MoveResult::Moved);
  MemoryJournal journal;
  journal.bytes = FromHex(kSpelledOutJournal);
  EXPECT_EQ(UndoableFiles(journal), 3u);
  const UndoReport report = UndoLastBatch(fs, journal);
  EXPECT_THAT(report.problems, ::testing::IsEmpty());
  EXPECT_EQ(report.restored.size(), 3u);
  EXPECT_EQ(fs.FilesIn("/pics"), (std::vector<std::string>{"a.jpg", "b.jpg", "c.png"}));
}

std::int64_t nowMs = 0;
double FakeSeconds() { return static_cast<double>(nowMs) / 1000.0; }

// Records are forced onto the disk by time: a power failure may take the
// last second's records, never older ones, and a fast batch pays for one
// sync only.
TEST(UndoJournal, APowerFailureLosesAtMostTheLastSecondsRecords) {
  struct Row {
    const char* name;
    int moves;
    std::int64_t msApart;
    int syncs;  // in all, the one at the batch's end included
  };
  const Row rows[] = {
      {"a fast batch", 350, 10, 4},
      {"a slow share", 10, 400, 4},
      {"moves longer than a second", 3, 3000, 3},
      {"a batch within a second", 50, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeFileSystem fs;
    fs.AddDirectory("/pics");
    MemoryJournal journal;
    JournalingFileSystem journaled(fs, journal);
    journaled.SetClockForTesting(FakeSeconds);
    nowMs = 0;
    journaled.BeginBatch();
    for (int i = 0; i < row.moves; ++i) {
      fs.AddFile("/pics/f" + std::to_string(i));
      ASSERT_EQ(journaled.Move("/pics/f" + std::to_string(i), "/pics/g" + std::to_string(i)),
                MoveResult::Moved);
      // The power fails now: every move made a second ago or earlier is on
      // the disk.
      const std::size_t durable =
          ParseJournal(journal.bytes->substr(0, journal.synced)).moves.size();
      const std::int64_t olderThanASecond = nowMs < 1000 ? 0 : (nowMs - 1000) / row.msApart + 1;
      ASSERT_GE(static_cast<std::int64_t>(durable), olderThanASecond) << "at " << nowMs << " ms";
      nowMs += row.msApart;
    }
    journaled.EndBatch();
    EXPECT_EQ(journal.syncs, row.syncs);
    EXPECT_EQ(ParseJournal(journal.bytes->substr(0, journal.synced)).moves.size(),
              static_cast<std::size_t>(row.moves));
  }
}

}  // namespace
}  // namespace tavorin::testing
