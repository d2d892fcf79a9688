#pragma once

#include <span>
#include <string_view>

namespace tavorin {

// What the About box shows, as one table that every toolkit draws from.
struct AboutItem {
  enum class Kind { Panel, Image, Label, AddressBox };
  // A panel's outer bevel is raised unless it is set otherwise, so a panel
  // with only its inner bevel lowered still has a raised edge around it.
  enum class Bevel { None, Lowered, Raised, RaisedInLoweredOut, LoweredInRaisedOut };
  std::string_view component;
  Kind kind;
  int left, top, width, height;  // in the parent's client area; 0 = natural size
  std::string_view text;
  std::string_view parent;  // empty: the box itself
  Bevel bevel = Bevel::None;
  bool bold = false;   // "Arial" height -15 bold when true
  bool white = false;  // the shadow twin of a black label
  bool hidesOnClick = false;
};

inline constexpr int kAboutClientWidth = 218;
inline constexpr int kAboutClientHeight = 138;

// Drawn in order: a later item lies over an earlier one.
std::span<const AboutItem> AboutItems();

// The borderless box that hides as soon as the user clicks it or turns to
// another window. It is created once and only shown and hidden afterwards.
class AboutBox {
 public:
  bool Visible() const { return visible_; }
  void Show() { visible_ = true; }
  // Pressing a mouse button on an item hides the box when the item is one
  // of the box's surfaces; the address boxes and "Freeware" keep it, so
  // their text can be selected.
  void HideOnMouseDown() { visible_ = false; }
  void FormDeactivate() { visible_ = false; }
  // Escape does from the keyboard what a click on the box does.
  void Dismiss() { visible_ = false; }
  // Routes a press on `component` to HideOnMouseDown where it is wired.
  void MouseDownOn(std::string_view component);

 private:
  bool visible_ = false;
};

}  // namespace tavorin
