#pragma once

#include "platform/win32/win32_api.h"

// Display scaling. The program declares itself per-monitor DPI aware, so
// every window draws itself at the DPI of the monitor it is on and lays
// itself out again when WM_DPICHANGED says it moved to another one. The
// functions that tell a window's own DPI exist from Windows 10 on; they are
// looked up at run time, and older systems get their one system-wide DPI.

namespace tavorin {

inline constexpr UINT kDesignDpi = 96;

// The DPI the window is drawn at.
UINT WindowDpi(HWND window);
// The system's DPI, for what is sized before there is a window.
UINT SystemDpi();

inline int ScaleToDpi(int pixels, UINT dpi) {
  return MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

// GetSystemMetrics as a window at `dpi` sees it (icon sizes, frames).
int SystemMetricForDpi(int index, UINT dpi);

// The program's text font, "MS Sans Serif" 8 points as designed, at `dpi`.
HFONT CreateUiFont(UINT dpi);

// The DPI that WM_DPICHANGED announces.
inline UINT DpiFromMessage(WPARAM wParam) { return HIWORD(wParam); }

// Moves and sizes a window to the rectangle WM_DPICHANGED suggests.
void MoveToSuggestedRect(HWND window, LPARAM suggested);

// A dialog whose code lays it out again on WM_DPICHANGED: keeps the dialog
// manager from rescaling it a second time on its own.
void TakeOverDialogDpiChanges(HWND dialog);

}  // namespace tavorin
