/*
 * Holds the About box's contents as one constant table and answers mouse presses from it, so a row
 * sets both how an item looks and whether pressing it hides the box.
 */
#include "about/about_box.h"

#include "tavorin_version.h"

namespace tavorin {

namespace {

using K = AboutItem::Kind;
using B = AboutItem::Bevel;

// Parents come before their children, and each white shadow before its black twin, which must
// cover it: "Tavorin" is drawn white at 80,15, then black at 81,14.
constexpr AboutItem kItems[] = {
    {"OuterPanel", K::Panel, 0, 0, kAboutClientWidth, kAboutClientHeight, "", "",
     B::LoweredInRaisedOut, false, false, true},
    {"InnerPanel", K::Panel, 8, 8, 201, 121, "", "OuterPanel", B::RaisedInLoweredOut, false, false,
     true},
    {"ProgramIcon", K::Image, 32, 16, 32, 32, "", "InnerPanel", B::None, false, false, true},
    {"TitleShadow", K::Label, 80, 15, 0, 0, "Tavorin", "InnerPanel", B::None, true, true, false},
    {"TitleLabel", K::Label, 81, 14, 0, 0, "Tavorin", "InnerPanel", B::None, true, false, true},
    {"VersionShadow", K::Label, 80, 31, 0, 0, "Version " TAVORIN_VERSION_TEXT, "InnerPanel",
     B::None, true, true, false},
    {"VersionLabel", K::Label, 81, 30, 0, 0, "Version " TAVORIN_VERSION_TEXT, "InnerPanel", B::None,
     true, false, true},
    {"FreewareLabel", K::Label, 96, 48, 0, 0, "Freeware", "InnerPanel", B::None, false, false,
     false},
    {"NoticeLabel", K::Label, 16, 64, 176, 13, "Made by the Tavorin developers.", "InnerPanel",
     B::None, false, false, true},
    {"EmailEdit", K::AddressBox, 40, 78, 121, 19, "tavorin@example.org", "InnerPanel", B::None,
     false, false, false},
    {"WebAddressEdit", K::AddressBox, 14, 94, 177, 19, "https://tavorin.example.org/", "InnerPanel",
     B::None, false, false, false},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const AboutItem> AboutItems() { return kItems; }

// Names must match exactly, case included; an unknown one, or a row without hidesOnClick, leaves
// the box as it is.
void AboutBox::MouseDownOn(std::string_view component) {
  for (const AboutItem& item : kItems)
    if (item.component == component && item.hidesOnClick) HideOnMouseDown();
}

}  // namespace tavorin
