#include "about/about_box.h"

#include "tavorin_version.h"

namespace tavorin {

namespace {

using K = AboutItem::Kind;
using B = AboutItem::Bevel;

constexpr AboutItem kItems[] = {
    {"Panel2", K::Panel, 0, 0, kAboutClientWidth, kAboutClientHeight, "", "", B::LoweredInRaisedOut,
     false, false, true},
    {"Panel1", K::Panel, 8, 8, 201, 121, "", "Panel2", B::RaisedInLoweredOut, false, false, true},
    {"ProgramIcon", K::Image, 32, 16, 32, 32, "", "Panel1", B::None, false, false, true},
    {"Label6", K::Label, 80, 15, 0, 0, "Tavorin", "Panel1", B::None, true, true, false},
    {"Label5", K::Label, 81, 14, 0, 0, "Tavorin", "Panel1", B::None, true, false, true},
    {"Label7", K::Label, 80, 31, 0, 0, "Version " TAVORIN_VERSION_TEXT, "Panel1", B::None, true,
     true, false},
    {"Label8", K::Label, 81, 30, 0, 0, "Version " TAVORIN_VERSION_TEXT, "Panel1", B::None, true,
     false, true},
    {"Label1", K::Label, 96, 48, 0, 0, "Freeware", "Panel1", B::None, false, false, false},
    {"NoticeLabel", K::Label, 16, 64, 176, 13, "Made by the Tavorin developers.", "Panel1", B::None,
     false, false, true},
    {"EmailEdit", K::AddressBox, 40, 78, 121, 19, "tavorin@example.org", "Panel1", B::None, false,
     false, false},
    {"Edit1", K::AddressBox, 14, 94, 177, 19, "https://tavorin.example.org/", "Panel1", B::None,
     false, false, false},
};

}  // namespace

std::span<const AboutItem> AboutItems() { return kItems; }

void TAboutBox::MouseDownOn(std::string_view component) {
  for (const AboutItem& item : kItems)
    if (item.component == component && item.hidesOnClick) Panel2MouseDown();
}

}  // namespace tavorin
