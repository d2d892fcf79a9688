#pragma once

#include <string>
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

// What --version prints.
std::string VersionText();

}  // namespace tavorin
