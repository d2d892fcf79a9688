#pragma once

#include <string>
#include <vector>

#include "ui/form_view.h"

namespace tavorin {

// The process's working directory, which is also how the Open dialog and the
// settings remember the last folder.
class Win32Workspace final : public Workspace {
 public:
  std::string CurrentDirectory() override;
  bool SetCurrentDirectory(const std::string& path) override;
};

// UTF-16 text from the shell in the program's code page, as the A
// functions would give it.
std::string NarrowText(const wchar_t* text, int length);

// The files named on a command line (GetCommandLineW), each as a full
// path in the program's code page, taken from the current working
// directory. Every argument after the program's own name is a file: a
// "Send To" shortcut or a script hands over nothing else.
std::vector<std::string> CommandLineFiles(const wchar_t* commandLine);

}  // namespace tavorin
