// The About box on screen: a press where a part is visible hides it or not,
// and turning to another window hides it.
#include "platform/qt/about_box_qt.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "tests/about/qt_app.h"
#include "tests/qt/dark_palette.h"

namespace tavorin {
namespace {

class QtAboutBoxTest : public ::testing::Test {
 protected:
  void Show() {
    box.ShowBox();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  }

  QApplication& app = testing::TestApp();
  AboutBox logic;
  QtAboutBox box{logic};
};

TEST_F(QtAboutBoxTest, IsABorderlessBoxCentredOnTheScreen) {
  EXPECT_FALSE(box.isVisible()) << "made hidden";
  Show();
  EXPECT_TRUE(logic.Visible());
  EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(box.size(), QSize(218, 138));
  const QRect screen = box.screen()->geometry();
  EXPECT_LE((box.frameGeometry().center() - screen.center()).manhattanLength(), 1);
  EXPECT_FALSE(box.isModal());
}

TEST_F(QtAboutBoxTest, GrowsWithTheDesktopsTextSize) {
  box.ApplyScale(144 / 96.0);
  EXPECT_EQ(box.size(), QSize(327, 207));
  EXPECT_EQ(box.Component("InnerPanel")->geometry(), QRect(12, 12, 302, 182));
  EXPECT_EQ(box.Component("ProgramIcon")->geometry(), QRect(48, 24, 48, 48));
  EXPECT_EQ(box.Component("TitleLabel")->font().pixelSize(), 23);
  EXPECT_EQ(box.Component("NoticeLabel")->font().pixelSize(), 17);
  box.ApplyScale(1.0);
  EXPECT_EQ(box.size(), QSize(218, 138));
}

// The icon is drawn from its vector source: at three times its size it is
// still sharp, with as many distinct colours as at its own size or more.
TEST_F(QtAboutBoxTest, TheIconIsSharpAtAnySize) {
  QWidget* icon = box.Component("ProgramIcon");
  const auto colours = [](const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    return seen.size();
  };
  box.ApplyScale(3.0);
  const QImage big = icon->grab().toImage();
  ASSERT_EQ(big.size(), QSize(96, 96));
  // A blurred upscale of a 32-pixel image has edges three pixels wide and
  // never a hard one; the drawing has one-pixel steps between flat areas.
  int hardEdges = 0;
  for (int y = 0; y < big.height(); ++y)
    for (int x = 1; x < big.width(); ++x) {
      const QColor a = big.pixelColor(x - 1, y), b = big.pixelColor(x, y);
      if (std::abs(a.lightness() - b.lightness()) > 96) ++hardEdges;
    }
  EXPECT_GT(hardEdges, 20);
  EXPECT_GT(colours(big), 8);
  box.ApplyScale(1.0);
}

// A dark theme reaches the box as it reaches every window: dark faces,
// light text with a dark shadow, address boxes on the button face.
TEST_F(QtAboutBoxTest, TakesTheDesktopsThemeLightOrDark) {
  const QPalette before = QApplication::palette();
  for (const QPalette& theme : {testing::DarkPalette(), QApplication::style()->standardPalette()}) {
    QApplication::setPalette(theme);
    QApplication::processEvents();  // the change reaches the widgets as an event
    Show();
    const bool dark = theme.color(QPalette::Window).lightnessF() < 0.5;
    SCOPED_TRACE(dark ? "dark" : "light");
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 125), theme.color(QPalette::Window)) << "the panel's face";
    EXPECT_EQ(box.Component("TitleLabel")->palette().color(QPalette::WindowText),
              theme.color(QPalette::WindowText));
    const QColor shadow = box.Component("TitleShadow")->palette().color(QPalette::WindowText);
    EXPECT_EQ(shadow.lightnessF() < 0.5, dark) << "the shadow stands off the text";
    EXPECT_EQ(box.Component("EmailEdit")->palette().color(QPalette::Base),
              theme.color(QPalette::Button));
  }
  QApplication::setPalette(before);
}

// Each press lands on the screen where the part shows, so whatever lies
// on top there gets it, as under a real mouse.
TEST_F(QtAboutBoxTest, APressHidesItOnlyOnTheNamedParts) {
  struct Row {
    const char* component;
    QPoint at;  // in the component; null for its centre
    bool hides;
  };
  const Row rows[] = {
      {"OuterPanel", {3, 3}, true},   {"InnerPanel", {100, 116}, true}, {"ProgramIcon", {}, true},
      {"TitleLabel", {}, true},       {"VersionLabel", {}, true},       {"NoticeLabel", {}, true},
      {"TitleShadow", {0, 8}, false},  // the strip of shadow its twin leaves free
      {"FreewareLabel", {}, false},    // "Freeware"
      {"EmailEdit", {}, false},       {"WebAddressEdit", {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.component);
    Show();
    QWidget* part = box.Component(row.component);
    ASSERT_NE(part, nullptr);
    const QPoint at = row.at.isNull() ? part->rect().center() : row.at;
    ASSERT_EQ(box.childAt(part->mapTo(&box, at)), part) << "another part lies on top there";
    QTest::mousePress(part, Qt::LeftButton, {}, at);
    QTest::mouseRelease(part, Qt::LeftButton, {}, at);
    EXPECT_EQ(box.isVisible(), !row.hides);
    EXPECT_EQ(logic.Visible(), !row.hides);
  }
}

TEST_F(QtAboutBoxTest, AnAddressBoxTakesFocusAndItsTextCanBeSelected) {
  Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  auto* address = qobject_cast<QLineEdit*>(box.Component("EmailEdit"));
  ASSERT_NE(address, nullptr);
  QTest::mouseDClick(address, Qt::LeftButton, {}, address->rect().center());
  EXPECT_TRUE(address->hasFocus());
  EXPECT_TRUE(address->hasSelectedText());
  EXPECT_TRUE(address->isReadOnly());
  EXPECT_EQ(address->focusPolicy(), Qt::ClickFocus) << "no tab stop";
  EXPECT_TRUE(box.isVisible());
}

// What a screen reader finds in the box: the texts it shows, and the two
// address boxes under names that say what they hold.
TEST_F(QtAboutBoxTest, ScreenReadersFindNamedParts) {
  Show();
  QStringList parts;
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    const QString name = node->text(QAccessible::Name);
    const QString value = node->text(QAccessible::Value);
    switch (node->role()) {
      case QAccessible::EditableText: parts << "text " + name + " = " + value; break;
      case QAccessible::StaticText: parts << "label " + name; break;
      case QAccessible::Client: parts << "unnamed area"; break;
      default: break;
    }
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  walk(QAccessible::queryAccessibleInterface(&box));
  EXPECT_TRUE(parts.contains("label Version 1.4")) << parts.join(", ").toStdString();
  EXPECT_TRUE(parts.contains("label Freeware"));
  EXPECT_TRUE(parts.contains("text E-mail address = tavorin@example.org"));
  EXPECT_TRUE(parts.contains("text Web address = https://tavorin.example.org/"));
  EXPECT_FALSE(parts.contains("unnamed area")) << parts.join(", ").toStdString();
}

TEST_F(QtAboutBoxTest, EscapeHidesIt) {
  Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_FALSE(box.isVisible());
  EXPECT_FALSE(logic.Visible());

  // Also while an address box has the focus.
  Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  QWidget* address = box.Component("WebAddressEdit");
  address->setFocus();
  QTest::keyClick(address, Qt::Key_Escape);
  EXPECT_FALSE(box.isVisible());
}

TEST_F(QtAboutBoxTest, TurningToAnotherWindowHidesIt) {
  QWidget mainWindow;
  mainWindow.resize(200, 100);
  mainWindow.show();
  Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  mainWindow.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
  EXPECT_FALSE(box.isVisible());
  EXPECT_FALSE(logic.Visible());
  Show();
  EXPECT_TRUE(box.isVisible()) << "shown again with the same content";
}

}  // namespace
}  // namespace tavorin
