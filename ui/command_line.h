#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// What the program was asked to do by its arguments. Files on the command
// line are the same as files dropped on the window; nothing else can be
// set from there.
struct CommandLine {
  enum class Action { Run, Help, Version, BadOption };
  Action action = Action::Run;
  std::vector<std::string> files;  // as given, in the order given
  std::string badOption;
};

// The arguments after the program's name. "-h"/"--help" and "--version"
// win wherever they stand before "--"; any other argument that starts with
// "-" before "--" is an option the program does not know. "--" makes every
// later argument a file, and a lone "-" is a file named "-". Empty
// arguments name nothing and are left out, as a drop leaves out an item
// without a name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// An option the toolkit takes out of the arguments itself, such as Qt's
// "-style fusion".
struct ToolkitOption {
  std::string_view name;  // with its one leading dash
  bool takesValue = false;
};

// The arguments less the toolkit's options before "--", with their values,
// in any of the forms the toolkit reads: "-style fusion", "-style=fusion",
// "--style fusion". The program's own options can then be told from strangers
// before the toolkit is started, which needs a display.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& args,
                                               std::span<const ToolkitOption> toolkit);

// What a path named on the command line turned out to be.
enum class PathKind { File, Missing, Folder };

struct ListableFiles {
  std::vector<std::string> files;       // to be listed, in the order given
  std::vector<std::string> complaints;  // one line each for standard error
};

// Sorts the command line's files (as given, and as `fullPaths` has them)
// into what can be listed and what is left out: a path that names nothing
// or names a folder, each with a line that says so.
ListableFiles SortOutFiles(const std::vector<std::string>& given,
                           const std::vector<std::string>& fullPaths,
                           const std::function<PathKind(const std::string&)>& kindOf,
                           std::string_view programName);

// What --version prints.
std::string VersionText();

}  // namespace tavorin
