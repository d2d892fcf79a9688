/*
 * Feeds hand-written URI lists and a fixed host name, darkroom, to LocalPathsOfUriList and
 * compares the paths that come back, so the result does not depend on the machine that runs it.
 */
#include "ui/uri_list.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

// What the window's drop handling cannot choose: the machine's own name.
TEST(UriList, FilesOfThisMachineOnlyWhateverItsNameIsCalled) {
  struct Row {
    const char* name;
    const char* list;
    // Empty when the host is foreign or has no path; a mixed list drops such entries alone.
    std::vector<std::string> paths;
  } rows[] = {
      {"this host", "file://darkroom/pics/a.jpg", {"/pics/a.jpg"}},
      {"this host, other case", "file://DarkRoom/pics/a.jpg", {"/pics/a.jpg"}},
      {"localhost", "file://LOCALHOST/pics/a.jpg", {"/pics/a.jpg"}},
      {"no host", "file:///pics/a.jpg", {"/pics/a.jpg"}},
      {"a host whose name starts as ours", "file://darkroom2/pics/a.jpg", {}},
      {"host without a path", "file://darkroom", {}},
      {"mixed, in the list's order",
       "file://nas/b.jpg\r\n  file:///pics/c.jpg \r\n\r\nfile://darkroom/pics/a.jpg\r\n",
       {"/pics/c.jpg", "/pics/a.jpg"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LocalPathsOfUriList(row.list, "darkroom"), row.paths);
  }
}

}  // namespace
}  // namespace tavorin
