#include "platform/qt/help_viewer_qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#ifndef TAVORIN_HELP_FROM_BINDIR
#define TAVORIN_HELP_FROM_BINDIR "../share/tavorin"
#endif

namespace tavorin {

namespace {

inline constexpr char kViewerName[] = "TavorinHelpViewer";
// The size the page reads well at, where the screen has the room.
inline constexpr QSize kViewerSize(560, 600);
// Of the screen's free height, what is left for the window manager's frame
// and title bar.
inline constexpr int kFrameAllowance = 48;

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

// The page itself names no colour, so it reads in any browser and any
// theme; its accents come from the palette of the window showing it.
// Headings take the text colour halfway to the highlight: a tint that
// stands out from the text yet keeps its contrast with the background, light
// or dark.
QString PaletteStyleSheet(const QPalette& palette) {
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
  const QColor heading((text.red() + highlight.red()) / 2, (text.green() + highlight.green()) / 2,
                       (text.blue() + highlight.blue()) / 2);
  const QString panel = palette.color(QPalette::Active, QPalette::AlternateBase).name();
  return QStringLiteral(
             "h1, h2 { color: %1; }\n"
             "th, .note { background-color: %2; color: %3; }\n")
      .arg(heading.name(), panel, text.name());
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
    browser_->document()->setDefaultStyleSheet(PaletteStyleSheet(palette()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    // The keys that close a document window elsewhere on the desktop.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
      connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  }

  void Open(const std::string& helpFile, int context) {
    const QString page = FindHelpPage(helpFile);
    if (page.isEmpty()) {
      notFound_ = NotFoundHtml(helpFile);
      browser_->setHtml(notFound_);
      return;
    }
    QUrl url = QUrl::fromLocalFile(page);
    url.setFragment(ContextAnchor(context));
    // Setting the same source again would not go back to the topic.
    browser_->setSource(QUrl());
    browser_->setSource(url);
  }

  // A new theme while the page is open: the page is laid out again with the
  // new palette's accents, at the place the reader was.
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange) return;
    const QString style = PaletteStyleSheet(palette());
    if (style == browser_->document()->defaultStyleSheet()) return;
    browser_->document()->setDefaultStyleSheet(style);
    const int position = browser_->verticalScrollBar()->value();
    if (browser_->source().isEmpty())
      browser_->setHtml(notFound_);
    else
      browser_->reload();
    browser_->verticalScrollBar()->setValue(position);
  }

  // The browser scrolls to the topic once it is on screen; a topic at the
  // very top of the page keeps the page's top margin in view.
  void ShowTopMargin() {
    QScrollBar* scroll = browser_->verticalScrollBar();
    if (scroll->value() <= browser_->document()->documentMargin() * 2) scroll->setValue(0);
  }

 private:
  QTextBrowser* browser_;
  QString notFound_;
};

// On the screen the program's window is on, placed as HelpViewerGeometry
// says.
void FitToScreen(QWidget* viewer, QWidget* parent) {
  QScreen* screen = parent != nullptr ? parent->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return viewer->resize(kViewerSize);
  viewer->setScreen(screen);
  viewer->setGeometry(HelpViewerGeometry(screen->availableGeometry()));
}

// One viewer for the program, as WinHelp keeps one window per help file.
QPointer<HelpViewer>& OpenViewer() {
  static QPointer<HelpViewer> viewer;
  return viewer;
}

}  // namespace

QRect HelpViewerGeometry(const QRect& room) {
  const QSize size =
      kViewerSize.boundedTo(QSize(room.width() - kFrameAllowance, room.height() - kFrameAllowance));
  return QRect(room.x() + (room.width() - size.width()) / 2,
               room.y() + (room.height() - size.height()) / 2, size.width(), size.height());
}

QString HelpPagePath(const QString& helpFile) {
  if (helpFile.endsWith(QStringLiteral(".hlp"), Qt::CaseInsensitive))
    return helpFile.left(helpFile.size() - 4) + QStringLiteral(".html");
  return helpFile;
}

QStringList HelpPageCandidates(const std::string& helpFile) {
  const QString named = HelpPagePath(QFile::decodeName(QByteArray::fromStdString(helpFile)));
  const QString bare = QFileInfo(named).fileName();
  QStringList places{QFileInfo(named).absoluteFilePath()};
  if (QCoreApplication::instance()) {
    const QString programDir = QCoreApplication::applicationDirPath();
    places << QDir(programDir).filePath(bare);
    places << QDir::cleanPath(programDir + QStringLiteral("/" TAVORIN_HELP_FROM_BINDIR "/") + bare);
  }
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
  if (!viewer) {
    viewer = new HelpViewer(parent);
    FitToScreen(viewer, parent);
  }
  viewer->Open(helpFile, context);
  viewer->show();
  viewer->ShowTopMargin();
  viewer->raise();
  viewer->activateWindow();
}

}  // namespace tavorin
