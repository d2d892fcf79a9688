// The help viewer finds the page for the help file where the program looks
// for it, opens it at the topic, and says so plainly when there is none.
#include "platform/qt/help_viewer_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextTable>

#include <algorithm>
#include <cmath>

#include "tests/about/qt_app.h"
#include "tests/qt/dark_palette.h"

namespace tavorin {
namespace {

// The viewer's functions take the help file's path as bytes in the encoding the system uses for
// file names, while the tests build their paths as QString.
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Finds the viewer by its object name among all top-level windows. A hidden one is passed over, so
// a viewer that was closed but still exists counts as gone; null means none is showing.
QWidget* OpenViewer() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("TavorinHelpViewer") && window->isVisible())
      return window;
  return nullptr;
}

// Only a .hlp extension is replaced, in either case. Another extension stays, and so does a file
// merely called "hlp", which has no extension.
TEST(HelpViewer, PageForTheHelpFile) {
  const std::pair<const char*, const char*> rows[] = {
      {"/opt/app/Tavorin.hlp", "/opt/app/Tavorin.html"},
      {"Tavorin.HLP", "Tavorin.html"},
      {"/home/ann/notes.html", "/home/ann/notes.html"},
      {"/srv/hlp", "/srv/hlp"},
  };
  for (const auto& [helpFile, page] : rows)
    EXPECT_EQ(HelpPagePath(QString::fromUtf8(helpFile)), QString::fromUtf8(page)) << helpFile;
}

TEST(HelpViewer, LooksAtTheNamedPathThenBesideTheProgramThenInTheDataFolder) {
  // applicationDirPath() needs the application object to exist, so this comes before any path is
  // built.
  testing::TestApp();
  QTemporaryDir start;
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("Tavorin.html");
  ASSERT_TRUE(QFile::exists(beside)) << "the build puts the page beside the program";

  const std::string named = Bytes(start.filePath("Tavorin.hlp"));
  // The temporary folder is still empty, so the search falls through to the second place.
  EXPECT_EQ(FindHelpPage(named), beside);
  // Now both places hold the page, which shows that the named path wins.
  QFile::copy(beside, start.filePath("Tavorin.html"));
  EXPECT_EQ(FindHelpPage(named), start.filePath("Tavorin.html"));

  const QStringList places = HelpPageCandidates(Bytes(start.filePath("Missing.hlp")));
  ASSERT_EQ(places.size(), 3);
  EXPECT_EQ(places[0], start.filePath("Missing.html"));
  EXPECT_EQ(places[1], QDir(QCoreApplication::applicationDirPath()).filePath("Missing.html"));
  // An installed program finds its page in <prefix>/share/tavorin, whatever
  // the prefix.
  EXPECT_EQ(places[2], QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                       "/../share/tavorin/Missing.html"));
  // With the page in none of the three places the result is an empty string, not a path that fails
  // later.
  EXPECT_EQ(FindHelpPage(Bytes(start.filePath("Missing.hlp"))), QString());
}

TEST(HelpViewer, OpensThePageAtTopicOneWithoutBlocking) {
  testing::TestApp();
  QTemporaryDir start;
  // The temporary folder holds no page, so the viewer opens the one beside the program.
  ShowHelpViewer(nullptr, Bytes(start.filePath("Tavorin.hlp")), 1);
  QWidget* viewer = OpenViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(viewer->isModal());
  auto* text = viewer->findChild<QTextBrowser*>();
  ASSERT_NE(text, nullptr);
  // The topic number becomes the anchor in the page: topic 1 is "context-1", so the page has to
  // keep anchors of that form.
  EXPECT_EQ(text->source().fragment(), "context-1");
  EXPECT_TRUE(text->toPlainText().contains("Tavorin renames a batch of files"));
  EXPECT_TRUE(text->toPlainText().contains("never overwrites"));

  ShowHelpViewer(nullptr, Bytes(start.filePath("Tavorin.hlp")), 1);
  // Unlike OpenViewer(), this counts hidden viewers too, so a second window can't go unnoticed by
  // being out of sight.
  int viewers = 0;
  for (QWidget* window : QApplication::topLevelWidgets())
    viewers += window->objectName() == QLatin1String("TavorinHelpViewer");
  EXPECT_EQ(viewers, 1) << "a second request reuses the window";
}

TEST(HelpViewer, FitsTheScreenItOpensOn) {
  struct Row {
    const char* name;
    QRect room;  // the screen less its panels, in Qt's units
    QRect viewer;
  };
  // The viewer is 560 by 600, centred, and shrinks to keep 24 units free at each edge. In the
  // first row left is (1920 - 560) / 2 = 680 and top (1040 - 600) / 2 = 220. In the second the
  // height is cut to 512 - 48 = 464. In the third the width is cut to 480 - 48 = 432, and left
  // counts from the screen's own edge: 1920 + 24 = 1944.
  const Row rows[] = {
      {"room to spare", {0, 0, 1920, 1040}, {680, 220, 560, 600}},
      {"1024 pixels high at twice the scale", {0, 0, 640, 512}, {40, 24, 560, 464}},
      {"a second screen to the right, narrow", {1920, 0, 480, 800}, {1944, 100, 432, 600}},
  };
  for (const Row& row : rows) EXPECT_EQ(HelpViewerGeometry(row.room), row.viewer) << row.name;

  testing::TestApp();
  QTemporaryDir start;
  ShowHelpViewer(nullptr, Bytes(start.filePath("Tavorin.hlp")), 1);
  QWidget* viewer = OpenViewer();
  ASSERT_NE(viewer, nullptr);
  // The frame is measured, not just the content, so the title bar has to fit as well.
  EXPECT_TRUE(viewer->screen()->availableGeometry().contains(viewer->frameGeometry()));
}

TEST(HelpViewer, EscapeAndControlWCloseIt) {
  testing::TestApp();
  QTemporaryDir start;
  for (const QKeyCombination keys :
       {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
    SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
    ShowHelpViewer(nullptr, Bytes(start.filePath("Tavorin.hlp")), 1);
    QWidget* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    // Where the keys land while someone reads: the text.
    QWidget* text = viewer->findChild<QTextBrowser*>();
    text->setFocus();
    QTest::keyClick(text, keys.key(), keys.keyboardModifiers());
    // Runs the event loop once, so that a close left to it has taken effect before the check.
    QTest::qWait(0);
    EXPECT_EQ(OpenViewer(), nullptr);
  }
}

TEST(HelpViewer, SaysSoWhenThereIsNoPage) {
  testing::TestApp();
  QTemporaryDir start;
  ShowHelpViewer(nullptr, Bytes(start.filePath("Missing.hlp")), 1);
  QWidget* viewer = OpenViewer();
  ASSERT_NE(viewer, nullptr);
  const QString shown = viewer->findChild<QTextBrowser*>()->toPlainText();
  EXPECT_TRUE(shown.contains("The help file Missing.html could not be found"))
      << shown.toStdString();
  // The message also tells the reader where the page was looked for, with the separators of the
  // platform.
  EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(start.filePath("Missing.html"))));
}

// Contrast as the accessibility guidelines define it: 1 (none) to 21.
double Contrast(const QColor& a, const QColor& b) {
  // Each channel is first made linear, then weighted by how bright the eye finds it. The weights
  // add up to 1, so black gives 0 and white 1.
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments doesn't matter. White and black
  // give 1.05 / 0.05 = 21, two equal colours 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text of the page whose colour is too close to what lies beneath it,
// with the two colours; the first such text only.
std::string UnreadableText(QTextBrowser& browser) {
  const QPalette& palette = browser.palette();
  QTextDocument& document = *browser.document();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // Where the page sets no background of its own, the palette's Base shows through. NoBrush
    // marks a format that sets none.
    QColor ground = palette.color(QPalette::Base);
    if (block.blockFormat().background().style() != Qt::NoBrush)
      ground = block.blockFormat().background().color();
    QTextCursor cursor(block);
    if (QTextTable* table = cursor.currentTable()) {
      const QTextCharFormat cell = table->cellAt(cursor).format();
      if (cell.background().style() != Qt::NoBrush) ground = cell.background().color();
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Blank text has no ink to read, so its colours don't matter.
      if (fragment.text().trimmed().isEmpty()) continue;
      const QTextCharFormat format = fragment.charFormat();
      // Text without a colour of its own is drawn in the palette's, and links have a separate role
      // there that must be readable too.
      QColor ink = palette.color(format.isAnchor() ? QPalette::Link : QPalette::Text);
      if (format.foreground().style() != Qt::NoBrush) ink = format.foreground().color();
      QColor under = ground;
      if (format.background().style() != Qt::NoBrush) under = format.background().color();
      // Black on white passes with 21; the grey #777777 on white gives about 4.48 and is reported.
      if (Contrast(ink, under) < 4.5)
        return fragment.text().toStdString() + ": " + ink.name().toStdString() + " on " +
               under.name().toStdString();
    }
  }
  return {};
}

TEST(HelpViewer, EveryTextReadsInALightAndADarkPaletteAndAfterASwitch) {
  testing::TestApp();
  QTemporaryDir start;
  const std::string helpFile = Bytes(start.filePath("Tavorin.hlp"));
  const QPalette before = QApplication::palette();
  struct Row {
    const char* name;
    QPalette palette;
    bool fresh;  // a new window, or the open one taking the new palette
  };
  // The order matters: each row that isn't fresh works on the window the row before it left open,
  // and changes its palette from light to dark or back.
  const Row rows[] = {
      {"light", QApplication::style()->standardPalette(), true},
      {"dark, switched while open", testing::DarkPalette(), false},
      {"dark from the start", testing::DarkPalette(), true},
      {"light again, switched while open", QApplication::style()->standardPalette(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.fresh) {
      if (QWidget* open = OpenViewer()) {
        // A viewer still open would be reused, and the row would test a switch instead of a new
        // window. The first row may find one left by an earlier test.
        open->close();
        QApplication::processEvents();
      }
      QApplication::setPalette(row.palette);
      ShowHelpViewer(nullptr, helpFile, 1);
    } else {
      QApplication::setPalette(row.palette);
    }
    QWidget* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    auto* text = viewer->findChild<QTextBrowser*>();
    // Makes sure the real page is being measured, not the short text shown when it is missing.
    ASSERT_TRUE(text->toPlainText().contains("Tavorin renames a batch of files"));
    EXPECT_EQ(UnreadableText(*text), "");
  }
  // The palette belongs to the application that the whole test run shares, so later tests need the
  // old one back.
  QApplication::setPalette(before);
}

}  // namespace
}  // namespace tavorin
