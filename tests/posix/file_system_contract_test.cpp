// The same questions put to the in-memory fake and to the real disk: the
// fake is only worth its tests if it answers as the disk does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/stem_probe_cases.h"
#include "tests/fakes/sandbox.h"
#include "tests/posix/disk_sandbox.h"

namespace tavorin::testing {
namespace {

template <typename SandboxT>
class FileSystemContract : public ::testing::Test {
 protected:
  // Built afresh for each test. The tests reach it through this-> because the base class depends
  // on the template parameter, where a bare name would not be looked up.
  SandboxT box;
};

using Sandboxes = ::testing::Types<FakeSandbox, DiskSandbox>;
// Every TYPED_TEST below runs once per sandbox type, so an answer in which fake and disk differ
// fails for one of them.
TYPED_TEST_SUITE(FileSystemContract, Sandboxes);

TYPED_TEST(FileSystemContract, FileExistsOnlyForNonDirectories) {
  this->box.MakeFile("a.jpg", "");
  this->box.MakeDirectory("folder");
  FileSystem& fs = this->box.Fs();
  EXPECT_TRUE(fs.FileExists(this->box.Path("a.jpg")));
  EXPECT_FALSE(fs.FileExists(this->box.Path("folder")));
  EXPECT_FALSE(fs.FileExists(this->box.Path("missing.jpg")));
  // a.jpg is there, so an implementation that expanded the star would answer true.
  EXPECT_FALSE(fs.FileExists(this->box.Path("a.*"))) << "never a pattern";
}

TYPED_TEST(FileSystemContract, StemProbeMatchesLikeStarDotStar) {
  std::vector<StemProbeRow> rows = CommonStemProbeRows();
  // Linux names may hold what Windows names cannot.
  rows.push_back({"bracket is literal", {"p[1].jpg"}, {}, "p[1]", true});
  rows.push_back({"question mark in a name matches itself", {"p?1.jpg"}, {}, "p?1", true});
  // The literal is split after \xFE because a hex escape swallows every hex digit that follows,
  // and the 1 would become part of it.
  rows.push_back({"bytes that are not UTF-8 match themselves",
                  {"\xFF\xFE"
                   "1.jpg"},
                  {},
                  "\xFF\xFE"
                  "1",
                  true});
  CheckStemProbes<TypeParam>(rows);
}

// A plain POSIX rename would silently replace b.txt, so both contents are checked after the
// refusal, not just the result.
TYPED_TEST(FileSystemContract, MoveNeverReplaces) {
  this->box.MakeFile("a.txt", "a");
  this->box.MakeFile("b.txt", "b");
  FileSystem& fs = this->box.Fs();
  EXPECT_EQ(fs.Move(this->box.Path("a.txt"), this->box.Path("b.txt")), MoveResult::Failed);
  EXPECT_EQ(this->box.Read("a.txt"), "a");
  EXPECT_EQ(this->box.Read("b.txt"), "b");
  EXPECT_EQ(fs.Move(this->box.Path("missing"), this->box.Path("c.txt")), MoveResult::Failed);
  EXPECT_EQ(fs.Move(this->box.Path("a.txt"), this->box.Path("c.txt")), MoveResult::Moved);
  EXPECT_EQ(this->box.Files(""), (std::vector<std::string>{"b.txt", "c.txt"}));
  EXPECT_EQ(this->box.Read("c.txt"), "a");
}

// The first probes come before any move, so an implementation that remembers a folder's names must
// update them for both the source and the target folder.
TYPED_TEST(FileSystemContract, ProbeFollowsMovesWithinABatch) {
  this->box.MakeDirectory("sub");
  this->box.MakeFile("sub/a.jpg", "");
  FileSystem& fs = this->box.Fs();
  fs.BeginBatch();
  EXPECT_FALSE(fs.StemExists(this->box.Path("pic1")));
  EXPECT_TRUE(fs.StemExists(this->box.Path("sub/a")));
  ASSERT_EQ(fs.Move(this->box.Path("sub/a.jpg"), this->box.Path("pic1.JPG")), MoveResult::Moved);
  EXPECT_TRUE(fs.StemExists(this->box.Path("pic1")));
  EXPECT_FALSE(fs.StemExists(this->box.Path("sub/a")));
  // Here the batch itself made the name pic1 and gives it up again, so it must count as free once
  // more.
  ASSERT_EQ(fs.Move(this->box.Path("pic1.JPG"), this->box.Path("pic2.JPG")), MoveResult::Moved);
  EXPECT_FALSE(fs.StemExists(this->box.Path("pic1")));
  fs.EndBatch();
}

}  // namespace
}  // namespace tavorin::testing
