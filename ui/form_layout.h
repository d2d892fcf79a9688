#pragma once

namespace tavorin {

// Where the main window's parts sit and what its fixed texts say, so every
// toolkit draws the same window. Pixels at 96 dots per inch.
struct LayoutRect {
  int left, top, width, height;
};

inline constexpr char kApplicationTitle[] = "Tavorin";
inline constexpr char kMainFormCaption[] = "Tavorin";
// The outer size, frame and title bar included.
inline constexpr LayoutRect kMainFormBounds = {154, 113, 324, 308};
// "MS Sans Serif" at height -11, that is 8 points.
inline constexpr int kMainFormFontPixels = 11;

inline constexpr int kToolBarHeight = 38;
inline constexpr int kToolButtonWidth = 71;
inline constexpr int kToolButtonHeight = 36;
inline constexpr int kToolSeparatorWidth = 8;
inline constexpr int kToolImageSize = 16;

// While a handler changes the file list, the list on screen catches up at
// most this often (milliseconds): a big batch must not repaint per entry,
// and a user must still see it move.
inline constexpr int kListCatchUpMs = 50;

inline constexpr int kBevelHeight = 9;
inline constexpr int kNamePanelHeight = 34;

inline constexpr char kNameLabelCaption[] = "Common FileName";
inline constexpr int kNameLabelLeft = 8;
inline constexpr int kNameLabelTop = 8;

inline constexpr LayoutRect kNameBoxBounds = {104, 8, 177, 21};
inline constexpr char kNameBoxHint[] = "The Common Name for all the renamed files";

// The name box stretches with the window and ends four pixels short of its
// panel's right edge; a view passes where the box starts, which grows when
// the label's text is wider than designed.
constexpr int NameBoxWidthFor(int namePanelWidth, int nameBoxLeft = kNameBoxBounds.left) {
  return namePanelWidth - nameBoxLeft - 4;
}

}  // namespace tavorin
