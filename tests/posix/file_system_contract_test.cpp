// The same questions put to the in-memory fake and to the real disk: the
// fake is only worth its tests if it answers as the disk does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/sandbox.h"
#include "tests/posix/disk_sandbox.h"

namespace tavorin::testing {
namespace {

template <typename SandboxT>
class FileSystemContract : public ::testing::Test {
 protected:
  SandboxT box;
};

using Sandboxes = ::testing::Types<FakeSandbox, DiskSandbox>;
TYPED_TEST_SUITE(FileSystemContract, Sandboxes);

TYPED_TEST(FileSystemContract, FileExistsOnlyForNonDirectories) {
  this->box.MakeFile("a.jpg", "");
  this->box.MakeDirectory("folder");
  FileSystem& fs = this->box.Fs();
  EXPECT_TRUE(fs.FileExists(this->box.Path("a.jpg")));
  EXPECT_FALSE(fs.FileExists(this->box.Path("folder")));
  EXPECT_FALSE(fs.FileExists(this->box.Path("missing.jpg")));
  EXPECT_FALSE(fs.FileExists(this->box.Path("a.*"))) << "never a pattern";
}

TYPED_TEST(FileSystemContract, StemProbeMatchesLikeStarDotStar) {
  struct Row {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string stem;
    bool expected;
  } rows[] = {
      {"bare stem", {"pic1"}, {}, "pic1", true},
      {"stem with extension", {"pic1.jpg"}, {}, "pic1", true},
      {"case folded both ways", {"PIC1.Jpg"}, {}, "Pic1", true},
      {"two extensions", {"pic1.tar.gz"}, {}, "pic1", true},
      {"longer name is no match", {"pic1x.jpg", "pic10.jpg"}, {}, "pic1", false},
      {"shorter name is no match", {"pic.jpg"}, {}, "pic1", false},
      {"a folder does not count", {}, {"pic1", "pic1.d"}, "pic1", false},
      {"a folder does not hide a file", {"pic1.jpg"}, {"pic1.d"}, "pic1", true},
      {"question mark is literal", {"pX1.jpg"}, {}, "p?1", false},
      {"star is literal", {"pX1.jpg"}, {}, "p*", false},
      {"bracket is literal", {"p[1].jpg"}, {}, "p[1]", true},
      {"dotted stem", {"a.b01.jpg"}, {}, "a.b01", true},
      {"dotted stem against its prefix", {"a.jpg"}, {}, "a.b01", false},
      {"non-ASCII bytes are not folded", {"\xC4" "1.jpg"}, {}, "\xE4" "1", false},
      {"non-UTF-8 bytes match themselves", {"\xFF\xFE" "1.jpg"}, {}, "\xFF\xFE" "1", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TypeParam box;
    for (const auto& f : row.files) box.MakeFile(f, "");
    for (const auto& d : row.folders) box.MakeDirectory(d);
    EXPECT_EQ(box.Fs().StemExists(box.Path(row.stem)), row.expected) << "outside a batch";
    box.Fs().BeginBatch();
    EXPECT_EQ(box.Fs().StemExists(box.Path(row.stem)), row.expected) << "in a batch";
    box.Fs().EndBatch();
  }
}

TYPED_TEST(FileSystemContract, MoveNeverReplaces) {
  this->box.MakeFile("a.txt", "a");
  this->box.MakeFile("b.txt", "b");
  FileSystem& fs = this->box.Fs();
  EXPECT_FALSE(fs.Move(this->box.Path("a.txt"), this->box.Path("b.txt")));
  EXPECT_EQ(this->box.Read("a.txt"), "a");
  EXPECT_EQ(this->box.Read("b.txt"), "b");
  EXPECT_FALSE(fs.Move(this->box.Path("missing"), this->box.Path("c.txt")));
  EXPECT_TRUE(fs.Move(this->box.Path("a.txt"), this->box.Path("c.txt")));
  EXPECT_EQ(this->box.Files(""), (std::vector<std::string>{"b.txt", "c.txt"}));
  EXPECT_EQ(this->box.Read("c.txt"), "a");
}

TYPED_TEST(FileSystemContract, ProbeFollowsMovesWithinABatch) {
  this->box.MakeDirectory("sub");
  this->box.MakeFile("sub/a.jpg", "");
  FileSystem& fs = this->box.Fs();
  fs.BeginBatch();
  EXPECT_FALSE(fs.StemExists(this->box.Path("pic1")));
  EXPECT_TRUE(fs.StemExists(this->box.Path("sub/a")));
  ASSERT_TRUE(fs.Move(this->box.Path("sub/a.jpg"), this->box.Path("pic1.JPG")));
  EXPECT_TRUE(fs.StemExists(this->box.Path("pic1")));
  EXPECT_FALSE(fs.StemExists(this->box.Path("sub/a")));
  ASSERT_TRUE(fs.Move(this->box.Path("pic1.JPG"), this->box.Path("pic2.JPG")));
  EXPECT_FALSE(fs.StemExists(this->box.Path("pic1")));
  fs.EndBatch();
}

}  // namespace
}  // namespace tavorin::testing
