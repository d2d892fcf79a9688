#include "ui/command_line.h"

#include "tavorin_version.h"
#include "ui/form_layout.h"

namespace tavorin {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (options && arg.size() > 1 && arg.front() == '-') {
      if (arg == "-h" || arg == "--help" || arg == "--version") {
        CommandLine asked;
        asked.action =
            arg == "--version" ? CommandLine::Action::Version : CommandLine::Action::Help;
        return asked;
      }
      // Remember the first stranger but keep looking: "--help" later on
      // still answers.
      if (line.badOption.empty()) line.badOption = arg;
      continue;
    }
    if (!arg.empty()) line.files.push_back(arg);
  }
  if (!line.badOption.empty()) {
    line.action = CommandLine::Action::BadOption;
    line.files.clear();
  }
  return line;
}

std::string VersionText() {
  std::string text = kApplicationTitle;
  text += " " TAVORIN_VERSION_TEXT "\n";
  text += "Freeware under the MIT License.\n";
  return text;
}

}  // namespace tavorin
