// Help on Windows: WinHelp when its file is there, else the program's own
// page written out for the browser.

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/help_win32.h"
#include "platform/win32/workspace_win32.h"
#include "tavorin_version.h"
#include "tests/win32/win32_sandbox.h"

namespace tavorin::testing {
namespace {

// Checks that a help file counts only when its path leads to an existing file, and that the
// program's own page is written out whole for the browser. HelpFileExists resolves a bare name in
// the working directory, so the first test moves there and back. WriteHelpPage takes a folder that
// ends in a backslash and returns the path it wrote, or nothing when it could not write.
TEST(Help, WinHelpIsUsedOnlyWhenItsFileIsThere) {
  Win32Sandbox box;
  box.MakeFile("Tavorin.hlp", "?_\x03\x00");
  box.MakeDirectory("Folder.hlp");
  Win32Workspace workspace;
  const std::string previous = workspace.CurrentDirectory();
  workspace.SetCurrentDirectory(box.Root());
  const struct {
    const char* name;
    std::string helpFile;
    bool exists;
  } rows[] = {
      {"the window's own file", box.Path("Tavorin.hlp"), true},
      {"a bare name, in the working directory", "Tavorin.hlp", true},
      {"missing", box.Path("Missing.hlp"), false},
      {"a folder of that name", box.Path("Folder.hlp"), false},
  };
  for (const auto& row : rows) EXPECT_EQ(HelpFileExists(row.helpFile), row.exists) << row.name;
  workspace.SetCurrentDirectory(previous);
}

TEST(Help, PageIsWrittenWholeAsAnHtmlFileAndReplacedNextTime) {
  Win32Sandbox box;
  const std::string folder = box.Root() + "\\";
  const std::optional<std::string> page = WriteHelpPage(GetModuleHandleA(nullptr), folder);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->substr(0, folder.size()), folder);
  EXPECT_EQ(page->substr(page->size() - 5), ".html");
  // The sandbox reads by names relative to its root, so the folder is cut off again.
  const std::string name = page->substr(folder.size());
  const std::string text = box.Read(name);
  EXPECT_EQ(text.substr(0, 15), "<!DOCTYPE html>");
  EXPECT_NE(text.find("id=\"context-1\""), std::string::npos) << "topic 1 is there";
  EXPECT_NE(text.find("</html>"), std::string::npos) << "the page is whole";
  EXPECT_NE(text.find("Tavorin " TAVORIN_VERSION_TEXT " Help.html"), std::string::npos)
      << "the page written for Windows, which says where it is";
  EXPECT_EQ(text.find("/usr/local/share/tavorin"), std::string::npos) << "not the Linux one";

  // Spoiling the page first shows that the second call really writes it anew. The same path comes
  // back, and the folder still holds one file, so no numbered copies pile up.
  box.MakeFile(name, "stale");
  EXPECT_EQ(WriteHelpPage(GetModuleHandleA(nullptr), folder), page);
  EXPECT_EQ(box.Read(name), text);
  EXPECT_EQ(box.Files(""), (std::vector<std::string>{name}));
}

TEST(Help, NoPageWithoutAFolderToWriteIt) {
  EXPECT_FALSE(WriteHelpPage(GetModuleHandleA(nullptr), "").has_value());
  // A folder that does not exist is not created; the caller just gets no page.
  EXPECT_FALSE(WriteHelpPage(GetModuleHandleA(nullptr), "Z:\\no\\such\\folder\\").has_value());
  EXPECT_FALSE(HelpPageFolder().empty());
}

}  // namespace
}  // namespace tavorin::testing
