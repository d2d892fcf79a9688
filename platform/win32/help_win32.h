#pragma once

#include <optional>
#include <string>

#include "platform/win32/win32_api.h"

namespace tavorin {

// Opens help at `context`. When the WinHelp file is there, WinHelp gets it;
// when it is not (Windows 10 and 11 have no WinHelp viewer, and no .hlp
// file ships), the program's own help page opens in the user's browser at
// its first topic. Tells the user when neither can be shown.
void OpenHelp(HWND owner, const std::string& helpFile, int context);

// Hands a help request to WinHelp; what the viewer does with it is its own
// business.
void ShowWinHelp(HWND owner, const std::string& helpFile, int context);

// Whether `helpFile` names a file, as WinHelp would look for it: a bare
// name in the working directory.
bool HelpFileExists(const std::string& helpFile);

// Writes the help page carried in `module` into `folder` (ending in "\")
// as an .html file of the program's own; returns its path.
std::optional<std::string> WriteHelpPage(HMODULE module, const std::string& folder);

// The user's temporary folder, where the page goes.
std::string HelpPageFolder();

}  // namespace tavorin
