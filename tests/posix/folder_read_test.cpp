// Folder reads as the batch depends on them: one that breaks off is never
// taken for the folder's contents, and without change news a folder is read
// again only as often as the bound on stale answers asks, so a batch stays
// linear. Its own program: the listing calls it stands in for are
// process-wide.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/preview.h"
#include "core/rename_batch.h"
#include "platform/posix/disk_reader_posix.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/posix/disk_sandbox.h"
#include "tests/posix/folder_read_shim.h"

namespace tavorin::testing {
namespace {

// Width 1 puts no zero before a number, so the seventh number aims for the stem pic7, the very one
// a planted pic7.txt holds.
RenameOptions Width1() {
  RenameOptions options;
  options.separator = '/';
  options.width = 1;
  return options;
}

// Breaks every listing off after `entries` entries while it lives.
class BrokenReads {
 public:
  // The shim compares before it reads: 0 fails the first readdir, and 3 hands out three entries
  // and fails the fourth call. The error given is whatever gFailWith holds at that moment.
  explicit BrokenReads(int entries) { gFailAfterEntries = entries; }
  // Back to -1, not 0, which would break off every later listing at once. The variable is shared
  // by the whole program, and a destructor restores it even when a failed ASSERT leaves the test
  // early.
  ~BrokenReads() { gFailAfterEntries = -1; }
};

TEST(FolderReadErrors, ABatchRenamesNothingMoreInAFolderThatCannotBeReadToItsEnd) {
  struct Row {
    const char* name;
    int failAfter;  // entries ("." and ".." among them)
    int error;
    const char* reason;
  };
  // The folder holds five files, so a whole listing has seven entries with "." and "..". Breaking
  // off after 0, 3 or 5 therefore always leaves some unread, and pic1.txt or pic2.txt may be among
  // them.
  const Row rows[] = {
      {"an input/output error after three entries", 3, EIO, "Input/output error"},
      {"at once", 0, EIO, "Input/output error"},
      {"the folder went away", 5, ENOENT, "No such file or directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DiskSandbox box;
    for (const char* name : {"a.jpg", "b.jpg", "pic1.txt", "pic2.txt", "c.jpg"})
      box.MakeFile(name, name);
    FileList list;
    list.Assign({box.Path("a.jpg"), box.Path("b.jpg"), box.Path("c.jpg")});
    ScriptedPrompter prompter;
    {
      gFailWith = row.error;
      BrokenReads broken(row.failAfter);
      RenameAll(list, box.Fs(), prompter, "pic", 1, Width1());
    }
    EXPECT_EQ(box.Files(""),
              (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "pic1.txt", "pic2.txt"}));
    EXPECT_EQ(list.Entries(),
              (std::vector<std::string>{box.Path("a.jpg"), box.Path("b.jpg"), box.Path("c.jpg")}));
    // Three files were due but one box is shown: the batch gives the folder up as a whole instead
    // of reporting each file.
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown()[0].title, "Error");
    EXPECT_EQ(prompter.Shown()[0].text, "The folder \"" + box.Root() + "\" could not be read (" +
                                            row.reason + "). Nothing more was renamed in it.");
  }
  // The last row left ENOENT here, and the tests that follow share the variable.
  gFailWith = EIO;
}

TEST(FolderReadErrors, ThePreviewRenamesNothingInAFolderItCannotReadToItsEnd) {
  DiskSandbox box;
  for (const char* name : {"a.jpg", "b.jpg", "pic1.txt", "c.jpg"}) box.MakeFile(name, name);
  const std::vector<std::string> entries{box.Path("a.jpg"), box.Path("b.jpg")};
  PosixFileSystem fs;
  PosixDiskReader reader;
  BrokenReads broken(3);
  const Preview preview = PreviewRename(entries, fs, reader, "pic", 1, Width1());
  // Both chosen files count as failures; pic1.txt and c.jpg are not in the list and are not
  // counted.
  EXPECT_EQ(preview.Tally().renamed, 0u);
  EXPECT_EQ(preview.Tally().cannotRename, 2u);
}

// --- Without change news ------------------------------------------------

double gNow = 1000;
double Now() { return gNow; }

TEST(WithoutChangeNews, ABatchReadsItsFolderOnceWhileTheAnswersAreFreshEnough) {
  DiskSandbox box;
  std::vector<std::string> paths;
  // Enough files to make a listing for each move show up clearly in the count. The clock stands
  // still during the batch, so the one listing never grows old.
  for (int i = 0; i < 2000; ++i) {
    paths.push_back(box.Path("f" + std::to_string(i) + ".jpg"));
    box.MakeFile("f" + std::to_string(i) + ".jpg", "");
  }
  box.MakeFile("pic7.txt", "outsider");
  PosixFileSystem fs;
  fs.DoWithoutChangeNews();
  fs.SetClockForTesting(Now);
  FileList list;
  list.Assign(paths);
  ScriptedPrompter prompter;
  // The counter runs on through the whole program, so it is cleared after the setup and just
  // before the batch.
  gFolderReads = 0;
  RenameAll(list, fs, prompter, "pic", 1, Width1());
  EXPECT_EQ(gFolderReads, 1);
  EXPECT_EQ(list.At(6), box.Path("pic8.jpg"));  // 7 is the outsider's
  EXPECT_TRUE(prompter.Shown().empty());
}

TEST(WithoutChangeNews, WhatOthersDoIsSeenOnceTheBoundHasPassed) {
  DiskSandbox box;
  box.MakeFile("a.jpg", "a");
  PosixFileSystem fs;
  fs.DoWithoutChangeNews();
  fs.SetClockForTesting(Now);
  const double bound = PosixFileSystem::kStaleSeconds;
  struct Step {
    const char* name;
    double after;  // seconds since the first look
    std::function<void()> meanwhile;
    bool pic3, pic5;
  };
  // The steps share one file system object and build on each other, so their order matters. The
  // look at bound + 0.1 lists the folder anew; at bound + 0.2 that listing is only 0.1 s old and
  // still shows the removed pic3.png; at 2 * bound + 0.3 it is older than the bound and is
  // replaced. The early rows need a bound above 0.6 s.
  const Step steps[] = {
      {"first look", 0, nullptr, false, false},
      {"another process makes pic3.png", 0.5, [&] { box.MakeFile("pic3.png", "outsider"); }, false,
       false},
      {"the batch's own move is known at once", 0.6,
       [&] { ASSERT_EQ(fs.Move(box.Path("a.jpg"), box.Path("pic5.jpg")), MoveResult::Moved); },
       false, true},
      {"the bound has passed", bound + 0.1, nullptr, true, true},
      {"another process removes pic3.png", bound + 0.2, [&] { box.RemoveFile("pic3.png"); }, true,
       true},
      {"the bound has passed again", 2 * bound + 0.3, nullptr, false, true},
  };
  fs.BeginBatch();
  const double start = gNow;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The clock moves before the step acts, so a move made in the step carries the step's time.
    gNow = start + step.after;
    if (step.meanwhile) step.meanwhile();
    EXPECT_EQ(fs.StemExists(box.Path("pic3")), step.pic3);
    EXPECT_EQ(fs.StemExists(box.Path("pic5")), step.pic5);
  }
  fs.EndBatch();
}

TEST(WithoutChangeNews, FileSystemsWhoseNewsIsNotCompleteAreKnown) {
  struct Row {
    const char* name;
    long type;
    bool complete;
  };
  // A network or cluster file system can be changed from another machine, and the local kernel's
  // change news does not tell of that. The whole type has to be compared: tmpfs and 9p differ only
  // in the last digit.
  const Row rows[] = {
      {"ext4", 0xef53, true},        {"tmpfs", 0x01021994, true},  {"btrfs", 0x9123683e, true},
      {"xfs", 0x58465342, true},     {"FUSE", 0x65735546, false},  {"NFS", 0x6969, false},
      {"CIFS", 0xff534d42, false},   {"SMB2", 0xfe534d42, false},  {"9p", 0x01021997, false},
      {"Ceph", 0x00c36400, false},   {"OCFS2", 0x7461636f, false}, {"GFS2", 0x01161970, false},
      {"Lustre", 0x0bd00bd0, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(PosixFileSystem::NewsComplete(row.type), row.complete) << row.name;
}

}  // namespace
}  // namespace tavorin::testing
