/*
 * Finds the DPI of a window or of the system and applies it to metrics, the font and window
 * positions. Functions that may be absent are looked up by name in user32.dll once, on first use,
 * and kept in local statics. A null pointer selects the fallback, which for a DPI is SystemDpi and
 * then kDesignDpi.
 */
#include "platform/win32/dpi_win32.h"

#include "ui/form_layout.h"

namespace tavorin {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
constexpr int kDialogDisableAll = 1;  // DDC_DISABLE_ALL

// F must match the function's real signature, since the casts check nothing.
template <typename F>
F User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // The result is never 0, so SystemMetricForDpi can divide by it.
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT WindowDpi(HWND window) {
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow != nullptr && window != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return dpi;
  }
  return SystemDpi();
}

int SystemMetricForDpi(int index, UINT dpi) {
  static const auto getSystemMetricsForDpi =
      User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
  if (getSystemMetricsForDpi != nullptr) return getSystemMetricsForDpi(index, dpi);
  // One DPI for the whole system: its metrics are already at it, or, for a
  // window at another DPI, are the design's scaled.
  const UINT system = SystemDpi();
  const int metric = GetSystemMetrics(index);
  // A metric of 32 on a 96 DPI system becomes 32 * 144 / 96 = 48 for a window at 144.
  return dpi == system ? metric : MulDiv(metric, static_cast<int>(dpi), static_cast<int>(system));
}

HFONT CreateUiFont(UINT dpi) {
  // The negative height asks for character height, not cell height. The caller owns the font and
  // must delete it.
  return CreateFontA(-ScaleToDpi(kMainFormFontPixels, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, "MS Shell Dlg");
}

void MoveToSuggestedRect(HWND window, LPARAM suggested) {
  const auto* r = reinterpret_cast<const RECT*>(suggested);
  if (r == nullptr) return;
  SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TakeOverDialogDpiChanges(HWND dialog) {
  static const auto setBehavior =
      User32Function<SetDialogDpiChangeBehaviorFn>("SetDialogDpiChangeBehavior");
  // The first flag is the mask of bits to change, the second their new value.
  if (setBehavior != nullptr) setBehavior(dialog, kDialogDisableAll, kDialogDisableAll);
}

}  // namespace tavorin
