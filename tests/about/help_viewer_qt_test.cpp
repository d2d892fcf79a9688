// The help viewer finds the page for the help file where the program looks
// for it, opens it at the topic, and says so plainly when there is none.
#include "platform/qt/help_viewer_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "tests/about/qt_app.h"

namespace tavorin {
namespace {

std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QWidget* OpenViewer() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("TavorinHelpViewer") && window->isVisible())
      return window;
  return nullptr;
}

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
  testing::TestApp();
  QTemporaryDir start;
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("Tavorin.html");
  ASSERT_TRUE(QFile::exists(beside)) << "the build puts the page beside the program";

  const std::string named = Bytes(start.filePath("Tavorin.hlp"));
  EXPECT_EQ(FindHelpPage(named), beside);
  QFile::copy(beside, start.filePath("Tavorin.html"));
  EXPECT_EQ(FindHelpPage(named), start.filePath("Tavorin.html"));

  const QStringList places = HelpPageCandidates(Bytes(start.filePath("Missing.hlp")));
  ASSERT_EQ(places.size(), 3);
  EXPECT_EQ(places[0], start.filePath("Missing.html"));
  EXPECT_EQ(places[1], QDir(QCoreApplication::applicationDirPath()).filePath("Missing.html"));
  EXPECT_TRUE(places[2].endsWith("/tavorin/Missing.html")) << places[2].toStdString();
  EXPECT_EQ(FindHelpPage(Bytes(start.filePath("Missing.hlp"))), QString());
}

TEST(HelpViewer, OpensThePageAtTopicOneWithoutBlocking) {
  testing::TestApp();
  QTemporaryDir start;
  ShowHelpViewer(nullptr, Bytes(start.filePath("Tavorin.hlp")), 1);
  QWidget* viewer = OpenViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(viewer->isModal());
  auto* text = viewer->findChild<QTextBrowser*>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->source().fragment(), "context-1");
  EXPECT_TRUE(text->toPlainText().contains("Tavorin renames a batch of files"));
  EXPECT_TRUE(text->toPlainText().contains("never overwrites"));

  ShowHelpViewer(nullptr, Bytes(start.filePath("Tavorin.hlp")), 1);
  int viewers = 0;
  for (QWidget* window : QApplication::topLevelWidgets())
    viewers += window->objectName() == QLatin1String("TavorinHelpViewer");
  EXPECT_EQ(viewers, 1) << "a second request reuses the window";
}

TEST(HelpViewer, EscapeAndControlWCloseIt) {
  testing::TestApp();
  QTemporaryDir start;
  for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape),
                                     QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
    SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
    ShowHelpViewer(nullptr, Bytes(start.filePath("Tavorin.hlp")), 1);
    QWidget* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    // Where the keys land while someone reads: the text.
    QWidget* text = viewer->findChild<QTextBrowser*>();
    text->setFocus();
    QTest::keyClick(text, keys.key(), keys.keyboardModifiers());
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
  EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(start.filePath("Missing.html"))));
}

}  // namespace
}  // namespace tavorin
