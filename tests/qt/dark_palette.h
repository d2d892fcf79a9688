#pragma once

#include <QColor>
#include <QPalette>

namespace tavorin::testing {

// A dark theme as desktops ship them: light text on dark grey.
inline QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
  dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
  // The 3-D shades around the button face, as a dark theme sets them.
  dark.setColor(QPalette::Light, QColor(0x55, 0x55, 0x55));
  dark.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
  dark.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
  dark.setColor(QPalette::Dark, QColor(0x1c, 0x1c, 0x1c));
  dark.setColor(QPalette::Shadow, QColor(0x0a, 0x0a, 0x0a));
  dark.setColor(QPalette::Highlight, QColor(0x3d, 0x8e, 0xe6));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
  dark.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xff));
  return dark;
}

}  // namespace tavorin::testing
