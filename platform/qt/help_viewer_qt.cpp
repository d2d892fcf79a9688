#include "platform/qt/help_viewer_qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#ifndef TAVORIN_HELP_DATADIR
#define TAVORIN_HELP_DATADIR "/usr/local/share/tavorin"
#endif

namespace tavorin {

namespace {

inline constexpr char kViewerName[] = "TavorinHelpViewer";

QString ContextAnchor(int context) { return QStringLiteral("context-%1").arg(context); }

QString NotFoundHtml(const std::string& helpFile) {
  const QString page =
      QFileInfo(HelpPagePath(QFile::decodeName(QByteArray::fromStdString(helpFile)))).fileName();
  QString html = QStringLiteral(
                     "<h2>No help available</h2><p>The help file <b>%1</b> "
                     "could not be found. Tavorin looked for it in:</p><ul>")
                     .arg(page.toHtmlEscaped());
  for (const QString& place : HelpPageCandidates(helpFile))
    html += QStringLiteral("<li>%1</li>").arg(QDir::toNativeSeparators(place).toHtmlEscaped());
  html += QStringLiteral("</ul><p>Reinstalling Tavorin puts the help file back in place.</p>");
  return html;
}

class HelpViewer : public QWidget {
 public:
  explicit HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(kViewerName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tavorin Help"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpText"));
    browser_->setOpenExternalLinks(true);
    browser_->document()->setDocumentMargin(12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(560, 600);
    // The keys that close a document window elsewhere on the desktop.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
      connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  }

  void Open(const std::string& helpFile, int context) {
    const QString page = FindHelpPage(helpFile);
    if (page.isEmpty()) {
      browser_->setHtml(NotFoundHtml(helpFile));
      return;
    }
    QUrl url = QUrl::fromLocalFile(page);
    url.setFragment(ContextAnchor(context));
    // Setting the same source again would not go back to the topic.
    browser_->setSource(QUrl());
    browser_->setSource(url);
  }

  // The browser scrolls to the topic once it is on screen; a topic at the
  // very top of the page keeps the page's top margin in view.
  void ShowTopMargin() {
    QScrollBar* scroll = browser_->verticalScrollBar();
    if (scroll->value() <= browser_->document()->documentMargin() * 2) scroll->setValue(0);
  }

 private:
  QTextBrowser* browser_;
};

// One viewer for the program, as WinHelp keeps one window per help file.
QPointer<HelpViewer>& OpenViewer() {
  static QPointer<HelpViewer> viewer;
  return viewer;
}

}  // namespace

QString HelpPagePath(const QString& helpFile) {
  if (helpFile.endsWith(QStringLiteral(".hlp"), Qt::CaseInsensitive))
    return helpFile.left(helpFile.size() - 4) + QStringLiteral(".html");
  return helpFile;
}

QStringList HelpPageCandidates(const std::string& helpFile) {
  const QString named = HelpPagePath(QFile::decodeName(QByteArray::fromStdString(helpFile)));
  const QString bare = QFileInfo(named).fileName();
  QStringList places{QFileInfo(named).absoluteFilePath()};
  if (QCoreApplication::instance())
    places << QDir(QCoreApplication::applicationDirPath()).filePath(bare);
  places << QDir(QStringLiteral(TAVORIN_HELP_DATADIR)).filePath(bare);
  places.removeDuplicates();
  return places;
}

QString FindHelpPage(const std::string& helpFile) {
  for (const QString& place : HelpPageCandidates(helpFile))
    if (QFileInfo(place).isFile()) return place;
  return {};
}

void ShowHelpViewer(QWidget* parent, const std::string& helpFile, int context) {
  QPointer<HelpViewer>& viewer = OpenViewer();
  if (!viewer) viewer = new HelpViewer(parent);
  viewer->Open(helpFile, context);
  viewer->show();
  viewer->ShowTopMargin();
  viewer->raise();
  viewer->activateWindow();
}

}  // namespace tavorin
