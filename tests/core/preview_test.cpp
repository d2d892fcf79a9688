// The preview's rows over the fake folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/preview.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/memory_journal.h"

namespace tavorin::testing {
namespace {

using ::testing::ElementsAre;

// Each failed row says its own reason, not one left over from an earlier
// refused move.
TEST(Preview, EachCannotRenameRowGivesItsOwnReason) {
  FakeFileSystem fs;
  fs.AddDirectory("/pics");
  fs.AddFile("/pics/a.jpg");
  fs.AddFile("/pics/b.jpg");
  FakeDiskReader reader(fs);
  RenameOptions options;
  options.width = 1;
  options.letters = true;
  options.separator = '/';
  // A name past the longest a file system takes; and "...", then "../",
  // which would leave the folder.
  const std::string longName(252, 'x');
  const Preview preview =
      PreviewRename({"/pics/a.jpg", "/pics/b.jpg"}, fs, reader, longName, -13357, options);
  std::vector<std::string> rows;
  for (const PreviewRow& row : preview.rows) rows.push_back(row.number + " " + row.note);
  EXPECT_THAT(
      rows, ElementsAre("... cannot be renamed: the new name is too long",
                        "../ cannot be renamed: the number \"../\" cannot be part of a file name"));
  EXPECT_EQ(preview.rows[1].newPath, "/pics/" + longName + "../.jpg");
  EXPECT_EQ(fs.moves, 0);
}

}  // namespace
}  // namespace tavorin::testing
