// The About box's content and when it hides, free of any toolkit.
#include "about/about_box.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace tavorin {
namespace {

TEST(AboutBox, HidesOnAPressOnItsSurfacesOnly) {
  const std::pair<std::string_view, bool> rows[] = {
      {"OuterPanel", true},     {"InnerPanel", true},      {"ProgramIcon", true},
      {"TitleLabel", true},     {"VersionLabel", true},    {"NoticeLabel", true},
      {"TitleShadow", false},   {"VersionShadow", false},  // white shadows, under their twins
      {"FreewareLabel", false},                            // "Freeware"
      {"EmailEdit", false},     {"WebAddressEdit", false},
  };
  for (const auto& [component, hides] : rows) {
    // Each row gets a box of its own, so what one press leaves behind can't affect the next row.
    AboutBox box;
    box.Show();
    box.MouseDownOn(component);
    EXPECT_EQ(box.Visible(), !hides) << component;
  }
}

TEST(AboutBox, LosingActivationHidesAndShowingAgainWorks) {
  AboutBox box;
  EXPECT_FALSE(box.Visible()) << "made hidden at start-up";
  box.Show();
  box.FormDeactivate();
  EXPECT_FALSE(box.Visible());
  box.Show();
  EXPECT_TRUE(box.Visible());
}

// The index in AboutItems() stands for the drawing order here: a later item covers an earlier one.
TEST(AboutBox, EachShadowLiesOnePixelLeftAndBelowItsTwinAndUnderIt) {
  std::map<std::string_view, std::pair<const AboutItem*, std::size_t>> items;
  std::size_t order = 0;
  // These pointers are used after the loop, so AboutItems() has to hand out items that outlive it.
  // A name that came twice would silently replace its first entry; the next test rules that out.
  for (const AboutItem& item : AboutItems()) items[item.component] = {&item, order++};
  const std::pair<std::string_view, std::string_view> twins[] = {{"TitleShadow", "TitleLabel"},
                                                                 {"VersionShadow", "VersionLabel"}};
  for (const auto& [whiteName, blackName] : twins) {
    SCOPED_TRACE(whiteName);
    // The lookups below use operator[], which would add a null item for a missing name, so both
    // names are checked before anything is dereferenced.
    ASSERT_TRUE(items.count(whiteName) && items.count(blackName));
    const auto [white, whiteOrder] = items[whiteName];
    const auto [black, blackOrder] = items[blackName];
    EXPECT_TRUE(white->white);
    EXPECT_FALSE(black->white);
    EXPECT_EQ(white->text, black->text);
    // Tops grow downwards: a label at left 50, top 20 needs its shadow at 49, 21.
    EXPECT_EQ(white->left, black->left - 1);
    EXPECT_EQ(white->top, black->top + 1);
    EXPECT_LT(whiteOrder, blackOrder) << "the black twin is drawn over the white one";
  }
}

TEST(AboutBox, EveryParentComesBeforeItsChildren) {
  std::map<std::string_view, bool> seen;
  for (const AboutItem& item : AboutItems()) {
    if (!item.parent.empty()) {
      EXPECT_TRUE(seen.count(item.parent)) << item.component;
    }
    EXPECT_FALSE(seen.count(item.component)) << "named twice: " << item.component;
    // Recorded only after both checks, so an item that names itself as its parent fails too.
    seen[item.component] = true;
  }
}

}  // namespace
}  // namespace tavorin
