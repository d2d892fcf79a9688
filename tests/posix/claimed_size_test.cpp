// A folder's claimed size is no measure of its names: an ext4 folder keeps
// the size it grew to, a FUSE or network file system may claim terabytes.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "core/file_list.h"
#include "core/rename_batch.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/posix/claimed_size_shim.h"
#include "tests/posix/disk_sandbox.h"

namespace tavorin::testing {
namespace {

TEST(ClaimedFolderSize, ATwoFileBatchInAFolderClaimingATebibyteJustRuns) {
  DiskSandbox box;
  box.MakeFile("b.jpg", "b");
  box.MakeFile("a.jpg", "a");
  FileList list;
  list.Assign({box.Path("a.jpg"), box.Path("b.jpg")});
  ScriptedPrompter prompter;
  RenameOptions options;
  options.separator = '/';
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  claimedFolderSize = std::int64_t{1} << 40;
  RenameAll(list, box.Fs(), prompter, "pic", 1, options);
  claimedFolderSize = 0;
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(list.Entries(),
            (std::vector<std::string>{box.Path("pic01.jpg"), box.Path("pic02.jpg")}));
  EXPECT_TRUE(prompter.Shown().empty());
  // The peak may not grow by more than a small folder's index.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "KiB";
}

}  // namespace
}  // namespace tavorin::testing
