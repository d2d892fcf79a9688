#pragma once

namespace tavorin {

// Where the main window's parts sit and what its fixed texts say, so every
// toolkit draws the same window. Pixels at 96 dots per inch.
struct LayoutRect {
  int left, top, width, height;
};

inline constexpr char kApplicationTitle[] = "Tavorin";
inline constexpr char kForm1Caption[] = "Tavorin";
// The outer size, frame and title bar included.
inline constexpr LayoutRect kForm1Bounds = {154, 113, 324, 308};
// "MS Sans Serif" at height -11, that is 8 points.
inline constexpr int kForm1FontPixels = 11;

inline constexpr int kToolBar1Height = 38;
inline constexpr int kToolButtonWidth = 71;
inline constexpr int kToolButtonHeight = 36;
inline constexpr int kToolSeparatorWidth = 8;
inline constexpr int kToolImageSize = 16;

inline constexpr int kBevel1Height = 9;
inline constexpr int kPanel1Height = 34;

inline constexpr char kLabel1Caption[] = "Common FileName";
inline constexpr int kLabel1Left = 8;
inline constexpr int kLabel1Top = 8;

inline constexpr LayoutRect kEdit1Bounds = {104, 8, 177, 21};
inline constexpr char kEdit1Hint[] = "The Common Name for all the renamed files";

}  // namespace tavorin
