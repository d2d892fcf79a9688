/*
 * Checks how program arguments become an action, a file list and complaints, using plain vectors
 * and strings, so that no window or disk is needed. The steps follow the path of the data: toolkit
 * options are taken out, the rest is parsed into a CommandLine, and paths that cannot be listed
 * are sorted out with a line of explanation. Table rows are named through SCOPED_TRACE, so a
 * failure tells which one broke.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/command_line.h"

namespace tavorin::testing {
namespace {

using Action = CommandLine::Action;

// An unknown option must not end the search for help: in {"-x", "--help"} the stranger comes
// first, yet the result is Help. Actions other than Run come back with an empty file list, even
// where "a" was given.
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

TEST(CommandLine, ToolkitOptionsAndTheirValuesAreTakenOutBeforeOursAreRead) {
  constexpr ToolkitOption kToolkit[] = {{"-style", true}, {"-reverse", false}};
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> rest;
  };
  // A second leading dash makes no difference, but otherwise the whole name has to match. An
  // option with a value swallows the next argument unseen, so {"-style", "--help"} leaves nothing
  // and asks for no help. Reading stops at --, which stays in the result because ParseCommandLine
  // still needs it.
  const Row rows[] = {
      {"value apart", {"-style", "fusion", "a.jpg"}, {"a.jpg"}},
      {"value attached", {"-style=fusion", "a.jpg"}, {"a.jpg"}},
      {"two dashes", {"--style", "fusion", "--reverse", "a.jpg"}, {"a.jpg"}},
      {"the value is taken whatever it looks like", {"-style", "--help"}, {}},
      {"a flag takes no value", {"-reverse", "a.jpg"}, {"a.jpg"}},
      {"a flag with a value is a stranger", {"-reverse=1"}, {"-reverse=1"}},
      {"a stranger stays", {"--bogus", "-stylish"}, {"--bogus", "-stylish"}},
      {"nothing after --", {"--", "-style", "x"}, {"--", "-style", "x"}},
      {"a value missing at the end", {"a.jpg", "-style"}, {"a.jpg"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WithoutToolkitOptions(row.args, kToolkit), row.rest);
  }
  // What the program then makes of the rest.
  const CommandLine line =
      ParseCommandLine(WithoutToolkitOptions({"-style", "fusion", "--bogus"}, kToolkit));
  EXPECT_EQ(line.action, Action::BadOption);
  EXPECT_EQ(line.badOption, "--bogus");
}

TEST(CommandLine, MissingPathsAndFoldersAreLeftOutWithALineEach) {
  // The two lists run in parallel: full[i] is what given[i] resolves to. The kind is looked up by
  // the full path while the complaint quotes the argument as typed, so index 2 is tested as /w/sub
  // but reported as sub/.
  const std::vector<std::string> given = {"one.jpg", "nosuch.jpg", "sub/", "two.jpg"};
  const std::vector<std::string> full = {"/w/one.jpg", "/w/nosuch.jpg", "/w/sub", "/w/two.jpg"};
  const auto kind = [](const std::string& path) {
    if (path == "/w/nosuch.jpg") return PathKind::Missing;
    if (path == "/w/sub") return PathKind::Folder;
    return PathKind::File;
  };
  const ListableFiles sorted = SortOutFiles(given, full, kind, "tavorin");
  EXPECT_EQ(sorted.files, (std::vector<std::string>{"/w/one.jpg", "/w/two.jpg"}));
  EXPECT_EQ(sorted.complaints, (std::vector<std::string>{
                                   "tavorin: nosuch.jpg: no such file; left out of the list",
                                   "tavorin: sub/: a folder, not a file; left out of the list"}));
}

TEST(CommandLine, VersionNamesTheProgramItsVersionAndLicence) {
  EXPECT_EQ(VersionText(), "Tavorin 1.4\nMIT License\n");
}

}  // namespace
}  // namespace tavorin::testing
