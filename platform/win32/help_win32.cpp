#include "platform/win32/help_win32.h"

namespace tavorin {

void ShowWinHelp(HWND owner, const std::string& helpFile, int context) {
  ::WinHelpA(owner, helpFile.c_str(), HELP_CONTEXT, static_cast<ULONG_PTR>(context));
}

}  // namespace tavorin
