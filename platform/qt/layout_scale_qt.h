#pragma once

#include <QScreen>

#include <cmath>

namespace tavorin::qt {

// The designed layouts are pixels at 96 dots per inch. Qt draws every
// window at the display's device pixel ratio by itself; what it leaves of
// the desktop's larger text (Xft.dpi, which GNOME's Large Text and KDE's font
// DPI raise, whenever Qt does not turn all of it into that ratio) shows as
// the screen's logical DPI. That rest scales the layout, as the Windows
// program scales it by its display's DPI.
inline constexpr double kDesignDpi = 96.0;

inline double LayoutScale(const QScreen* screen) {
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : kDesignDpi;
  return dpi > 0 ? dpi / kDesignDpi : 1.0;
}

// Designed pixels at `scale`, rounded to the nearest as the Windows program
// rounds them.
inline int Scaled(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels * scale));
}

}  // namespace tavorin::qt
