#include <gtest/gtest.h>

#include <string>

#include "platform/posix/workspace_posix.h"

namespace tavorin::testing {
namespace {

TEST(FullPath, AsAFileManagerWouldHandThePathOver) {
  struct Row {
    const char* name;
    const char* path;
    const char* workingDirectory;
    const char* full;
  };
  const Row rows[] = {
      {"a full path stays", "/p/a.jpg", "/home/ann", "/p/a.jpg"},
      {"a bare name is in the working directory", "a.jpg", "/home/ann", "/home/ann/a.jpg"},
      {"dot components and doubled slashes go", "./sub//./a.jpg", "/home/ann/",
       "/home/ann/sub/a.jpg"},
      {"dot-dot stays, links may lie behind it", "../x/a.jpg", "/home/ann", "/home/ann/../x/a.jpg"},
      {"a trailing slash of a folder goes", "sub/", "/home/ann", "/home/ann/sub"},
      {"from the root", "a", "/", "/a"},
      {"the root itself", "/", "/home", "/"},
      {"no working directory keeps a relative name", "a.jpg", "", "a.jpg"},
      {"names are bytes, not text", "caf\xE9 *?.jpg", "/p", "/p/caf\xE9 *?.jpg"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(FullPath(row.path, row.workingDirectory), row.full) << row.name;
}

}  // namespace
}  // namespace tavorin::testing
