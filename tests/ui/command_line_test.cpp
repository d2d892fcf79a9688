#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/command_line.h"

namespace tavorin::testing {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, FilesOptionsAndTheEndOfOptions) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    Action action;
    std::vector<std::string> files;
    std::string badOption;
  };
  const Row rows[] = {
      {"nothing given", {}, Action::Run, {}, ""},
      {"files in the order given", {"b.jpg", "/p/a.JPG"}, Action::Run, {"b.jpg", "/p/a.JPG"}, ""},
      {"an empty argument names nothing", {"", "a", ""}, Action::Run, {"a"}, ""},
      {"a lone dash is a file", {"-"}, Action::Run, {"-"}, ""},
      {"help, short", {"a", "-h"}, Action::Help, {}, ""},
      {"help, long", {"--help", "a"}, Action::Help, {}, ""},
      {"version", {"--version"}, Action::Version, {}, ""},
      {"the first of help and version wins", {"--version", "--help"}, Action::Version, {}, ""},
      {"help even after a stranger", {"-x", "--help"}, Action::Help, {}, ""},
      {"an unknown option lists nothing",
       {"a", "--verbose", "-q"},
       Action::BadOption,
       {},
       "--verbose"},
      {"after -- every argument is a file",
       {"a", "--", "--help", "-x", "--", ""},
       Action::Run,
       {"a", "--help", "-x", "--"},
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CommandLine line = ParseCommandLine(row.args);
    EXPECT_EQ(line.action, row.action);
    EXPECT_EQ(line.files, row.files);
    EXPECT_EQ(line.badOption, row.badOption);
  }
}

TEST(CommandLine, VersionNamesTheProgramItsVersionAndLicence) {
  EXPECT_EQ(VersionText(), "Tavorin 1.4\nFreeware under the MIT License.\n");
}

}  // namespace
}  // namespace tavorin::testing
