/*
 * Checks FullPath, which is given a path and a working directory as strings, and KindOfPath, which
 * is asked about real entries in a temporary folder, each through a table whose row names are
 * printed on failure.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  // A slash at the end of the working directory must not be doubled: "./sub//./a.jpg" in
  // "/home/ann/" gives "/home/ann/sub/a.jpg". Dot-dot is kept because cutting "/home/ann/.." down
  // to "/home" would name another place if ann were a link.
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

TEST(KindOfPath, FilesFoldersAndWhatIsNotThere) {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array, copied into
  // root only after the call.
  char pattern[] = "/tmp/tavorin-kind-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  std::ofstream(root + "/a.jpg") << "x";
  std::filesystem::create_directory(root + "/sub");
  std::filesystem::create_symlink(root + "/sub", root + "/to-sub");
  std::filesystem::create_symlink(root + "/a.jpg", root + "/to-a.jpg");
  // The target is never made, yet the link itself can be renamed, so a check that only followed
  // links would miss it.
  std::filesystem::create_symlink(root + "/gone", root + "/dangling");
  struct Row {
    const char* name;
    const char* path;
    PathKind kind;
  };
  const Row rows[] = {
      {"a file", "/a.jpg", PathKind::File},
      {"a folder", "/sub", PathKind::Folder},
      {"a link to a folder", "/to-sub", PathKind::Folder},
      {"a link to a file", "/to-a.jpg", PathKind::File},
      {"a dangling link is an entry that can be renamed", "/dangling", PathKind::File},
      {"nothing", "/nosuch.jpg", PathKind::Missing},
      {"under a file", "/a.jpg/b", PathKind::Missing},
  };
  for (const Row& row : rows) EXPECT_EQ(KindOfPath(root + row.path), row.kind) << row.name;
  // Removes the links themselves, not what they point to.
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tavorin::testing
