#pragma once

#include <string>

#include "platform/win32/win32_api.h"

namespace tavorin {

// Hands a help request to WinHelp; what the viewer does with it is its own
// business, a missing file included.
void ShowWinHelp(HWND owner, const std::string& helpFile, int context);

}  // namespace tavorin
