/*
 * Turns the program's arguments into an action and a list of files, and words the complaints about
 * paths that cannot be listed. WithoutToolkitOptions yields arguments that ParseCommandLine can
 * read, and SortOutFiles then checks the files. Nothing here prints or touches the disk itself:
 * texts are returned, and `kindOf` answers what a path is.
 */
#include "ui/command_line.h"

#include <cstddef>

#include "tavorin_version.h"
#include "ui/form_layout.h"

namespace tavorin {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      // Only the first "--" is swallowed; a second one is taken as a file of that name.
      options = false;
      continue;
    }
    if (options && arg.size() > 1 && arg.front() == '-') {
      if (arg == "-h" || arg == "--help" || arg == "--version") {
        // A fresh result, so that files and a bad option gathered before "--help" do not travel
        // with the answer.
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
  // Decided after the loop, because a later "--help" must still win over an unknown option.
  if (!line.badOption.empty()) {
    line.action = CommandLine::Action::BadOption;
    line.files.clear();
  }
  return line;
}

std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& args,
                                               std::span<const ToolkitOption> toolkit) {
  std::vector<std::string> rest;
  rest.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // The "--" is copied too; without it ParseCommandLine would read file names that begin with
      // a dash as options.
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    std::string_view name = arg;
    // Table names have one leading dash, so "--style" is cut to "-style" before comparing.
    if (name.starts_with("--")) name.remove_prefix(1);
    const std::size_t equals = name.find('=');
    const bool valueAttached = equals != std::string_view::npos;
    if (valueAttached) name = name.substr(0, equals);
    const ToolkitOption* known = nullptr;
    for (const ToolkitOption& option : toolkit)
      if (name == option.name && (option.takesValue || !valueAttached)) known = &option;
    // An option that takes no value but was written with "=" does not match above, so it stays in
    // for ParseCommandLine to report as unknown.
    if (known == nullptr) {
      rest.push_back(arg);
      continue;
    }
    // The toolkit takes the next argument as the value, whatever it is.
    if (known->takesValue && !valueAttached && i + 1 < args.size()) ++i;
  }
  return rest;
}

ListableFiles SortOutFiles(const std::vector<std::string>& given,
                           const std::vector<std::string>& fullPaths,
                           const std::function<PathKind(const std::string&)>& kindOf,
                           std::string_view programName) {
  ListableFiles sorted;
  // The lists are paired by index: the full path is tested and listed, while a complaint quotes
  // the path as the user gave it.
  for (std::size_t i = 0; i < given.size() && i < fullPaths.size(); ++i) {
    const PathKind kind = kindOf(fullPaths[i]);
    if (kind == PathKind::File) {
      sorted.files.push_back(fullPaths[i]);
      continue;
    }
    std::string line(programName);
    line += ": " + given[i] + ": ";
    line += kind == PathKind::Folder ? "a folder, not a file" : "no such file";
    line += "; left out of the list";
    sorted.complaints.push_back(std::move(line));
  }
  return sorted;
}

std::string VersionText() {
  std::string text = kApplicationTitle;
  // The neighbouring literals join at compile time, so the version macro has to be a string
  // literal.
  text += " " TAVORIN_VERSION_TEXT "\n";
  text += "MIT License\n";
  return text;
}

}  // namespace tavorin
