#include "platform/qt/main_window_qt.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string_view>

#include "platform/qt/about_box_qt.h"
#include "platform/qt/accessible_role_qt.h"
#include "platform/qt/dialogs_qt.h"
#include "platform/qt/dropped_paths_qt.h"
#include "platform/qt/file_list_view_qt.h"
#include "platform/qt/help_viewer_qt.h"
#include "platform/qt/layout_scale_qt.h"
#include "platform/qt/preview_window_qt.h"
#include "platform/qt/text_qt.h"
#include "ui/form_layout.h"

// Resources live in the static Qt library; naming them here keeps the
// linker from dropping them.
static void InitTavorinResources() { Q_INIT_RESOURCE(tavorin_qt); }

namespace tavorin {

namespace {

// The toolbar strip's images by index: choose files, rename, exit, help.
constexpr const char* kToolImages[] = {"select_files", "rename", "exit", "help"};

QIcon ToolIcon(int image) {
  QIcon icon;
  const QString name = QString::fromLatin1(kToolImages[image]);
  icon.addFile(QStringLiteral(":/icons/%1.png").arg(name));
  icon.addFile(QStringLiteral(":/icons/%1_32.png").arg(name));
  return icon;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const char* size : {"16", "32", "48", "256"})
    icon.addFile(QStringLiteral(":/icons/app_%1.png").arg(QLatin1String(size)));
  return icon;
}

// An etched line: a shadow with a highlight below or right of it.
void DrawEtchedLine(QPainter& painter, const QPalette& palette, QPoint from, QPoint to,
                    QPoint offset) {
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(from, to);
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(from + offset, to + offset);
}

// A strip whose top edge is etched, as a toolbar's top border and a
// top-line bevel are.
class TopEdge : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    DrawEtchedLine(painter, palette(), {0, 0}, {width() - 1, 0}, {0, 1});
  }
};

// The gap between toolbar buttons, with its etched upright line.
class ToolSeparator : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int x = width() / 2 - 1;
    DrawEtchedLine(painter, palette(), {x, 2}, {x, height() - 3}, {1, 0});
  }
};

}  // namespace

QFont MainFormFont(double scale) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(qt::Scaled(kMainFormFontPixels, scale));
  return font;
}

QtMainWindow::QtMainWindow(Workspace& workspace, FileSystem& fileSystem, SettingsHive& hive,
                           QWidget* parent)
    : QMainWindow(parent), form_(*this, workspace, fileSystem, hive) {
  InitTavorinResources();
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QString::fromLatin1(kMainFormCaption));
  setWindowIcon(ProgramIcon());
  // Where the window is designed to open, and the desktop's text size there.
  const QScreen* screen =
      QGuiApplication::screenAt(QPoint(kMainFormBounds.left, kMainFormBounds.top));
  scale_ = qt::LayoutScale(screen ? screen : QGuiApplication::primaryScreen());
  setFont(MainFormFont(scale_));
  // Menus and dialogs are windows of their own; they take the form's font too.
  setAttribute(Qt::WA_WindowPropagation);
  setAcceptDrops(true);

  // The actions first: the menus and the toolbar show the same ones.
  BuildActions();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(BuildToolBar(central));
  bevel_ = new TopEdge(central);
  bevel_->setObjectName(QStringLiteral("bevel"));
  qt::SetAccessibleRole(bevel_, QAccessible::Separator);
  layout->addWidget(bevel_);
  layout->addWidget(BuildNamePanel(central));

  auto* listPanel = new QWidget(central);
  listPanel->setObjectName(QStringLiteral("listPanel"));
  qt::SetAccessibleRole(listPanel, QAccessible::Pane);
  auto* listPanelLayout = new QVBoxLayout(listPanel);
  listPanelLayout->setContentsMargins(0, 0, 0, 0);
  fileList_ = new QtFileListView(listPanel);
  fileList_->setObjectName(QStringLiteral("fileList"));
  fileList_->setAccessibleName(tr("Files to rename"));
  fileList_->SetList(&form_.fileList);
  listPanelLayout->addWidget(fileList_);
  layout->addWidget(listPanel, 1);
  setCentralWidget(central);

  BuildMenus();
  BuildStatusBar();
  // The tool bar's buttons come after the list, for whoever works without
  // a mouse; Space presses the one that has the focus.
  setTabOrder(nameBox_, fileList_);
  QWidget* previous = fileList_;
  for (const ToolButtonRow& entry : ToolbarButtons()) {
    if (QToolButton* button = ToolButton(entry.command); button && entry.image >= 0) {
      setTabOrder(previous, button);
      previous = button;
    }
  }
  nameBox_->setFocus();

  ApplyLayoutScale();
  // Placed where it was designed, in screen pixels as the Windows program
  // places it; sized as designed at this desktop's text size.
  move(kMainFormBounds.left, kMainFormBounds.top);
  resize(Scaled(kMainFormBounds.width), Scaled(kMainFormBounds.height));
  StateChanged();
}

int QtMainWindow::Scaled(int pixels) const { return qt::Scaled(pixels, scale_); }

void QtMainWindow::ApplyLayoutScale() {
  setFont(MainFormFont(scale_));
  toolBar_->setFixedHeight(Scaled(kToolBarHeight));
  // The etched edge takes the pixels above the buttons.
  toolBar_->layout()->setContentsMargins(0, Scaled(kToolBarHeight) - Scaled(kToolButtonHeight), 0,
                                         0);
  for (QWidget* gap : toolSeparators_)
    gap->setFixedSize(Scaled(kToolSeparatorWidth), Scaled(kToolButtonHeight));
  for (const auto& [command, button] : toolButtons_) {
    button->setIconSize({Scaled(kToolImageSize), Scaled(kToolImageSize)});
    button->setFixedSize(Scaled(kToolButtonWidth), Scaled(kToolButtonHeight));
  }
  bevel_->setFixedHeight(Scaled(kBevelHeight));
  progressBar_->setMinimumWidth(Scaled(30));
  progressBar_->setMaximumWidth(Scaled(160));

  namePanel_->setFixedHeight(Scaled(kNamePanelHeight));
  nameLabel_->move(Scaled(kNameLabelLeft), Scaled(kNameLabelTop));
  nameLabel_->adjustSize();
  // A label that reaches the box reads as one word with its text; keep a
  // few pixels between them, as the designed font does.
  constexpr int kLabelGap = 6;
  nameBoxLeft_ =
      std::max(Scaled(kNameBoxBounds.left), nameLabel_->geometry().right() + 1 + Scaled(kLabelGap));
  nameBox_->setGeometry(nameBoxLeft_, Scaled(kNameBoxBounds.top), Scaled(kNameBoxBounds.width),
                        Scaled(kNameBoxBounds.height));
  // Once the window is up; until then its first resize does this.
  if (isVisible()) FollowNameBoxWidth();

  // Small enough for any screen, big enough that every toolbar button, the
  // whole name box and a few lines of the list stay in view.
  fileList_->setMinimumHeight(fileList_->LineHeight() * 3 +
                              fileList_->horizontalScrollBar()->sizeHint().height() +
                              2 * fileList_->frameWidth());
  setMinimumSize(0, 0);
  centralWidget()->layout()->activate();
  setMinimumSize(minimumSizeHint());
}

void QtMainWindow::ScaleLayout(double scale) {
  if (scale <= 0 || scale == scale_) return;
  // The outer size, as designed sizes are; taken before the new minimum
  // size can push it.
  const QSize frame = frameGeometry().size() - size();
  const QSize outer = frameGeometry().size();
  const double ratio = scale / scale_;
  scale_ = scale;
  ApplyLayoutScale();
  resize(static_cast<int>(std::lround(outer.width() * ratio)) - frame.width(),
         static_cast<int>(std::lround(outer.height() * ratio)) - frame.height());
}

void QtMainWindow::FollowScreen(QScreen* screen) {
  disconnect(screenDpiWatch_);
  if (screen == nullptr) return;
  screenDpiWatch_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                            [this, screen] { ScaleLayout(qt::LayoutScale(screen)); });
  ScaleLayout(qt::LayoutScale(screen));
}

QtMainWindow::~QtMainWindow() {
  // The worker may be waiting for an answer from this thread: the loop
  // goes on until the batch has ended after its file in hand.
  if (form_.Busy()) {
    form_.StopClick();
    while (form_.Busy()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      form_.PumpWork();
    }
  }
  if (worker_.joinable()) worker_.join();
  // MainForm goes before the widgets do; the list view must not read its
  // list in between.
  form_.fileList.SetObserver(nullptr);
  fileList_->SetList(nullptr);
}

void QtMainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("statusBar"));
  bar->setSizeGripEnabled(false);
  statusText_ = new QLabel(bar);
  statusText_->setObjectName(QStringLiteral("statusText"));
  bar->addWidget(statusText_);
  // The bar takes what the text leaves, so the text is never cut short.
  progressBar_ = new QProgressBar(bar);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->setAccessibleName(tr("Progress"));
  progressBar_->setTextVisible(false);
  bar->addPermanentWidget(progressBar_, 1);
  stopButton_ = new QPushButton(tr("&Stop"), bar);
  stopButton_->setObjectName(QStringLiteral("stopButton"));
  stopButton_->setToolTip(tr("Stop after the file in hand (Esc)"));
  // Pressing it must not take the focus from where the user was typing.
  stopButton_->setFocusPolicy(Qt::TabFocus);
  connect(stopButton_, &QPushButton::clicked, this, [this] { Run([this] { form_.StopClick(); }); });
  bar->addPermanentWidget(stopButton_);
  stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  stopKey_->setEnabled(false);
  connect(stopKey_, &QShortcut::activated, this, [this] { Run([this] { form_.StopClick(); }); });
  // Hidden while it has nothing to say, so the window looks as designed.
  bar->hide();
  pumpTimer_.setInterval(20);
  // While work runs the list repaints at its own pace, as it did while a
  // handler ran; its end shows at once.
  connect(&pumpTimer_, &QTimer::timeout, this,
          [this] { Run([this] { form_.PumpWork(); }, false); });
}

void QtMainWindow::ShowStatus() {
  const StatusLine line = form_.Status();
  statusText_->setText(qt::ToQString(line.text));
  if (line.progress) {
    const int total = static_cast<int>(std::min<std::size_t>(line.total, INT_MAX));
    progressBar_->setRange(0, total);
    if (total > 0)
      progressBar_->setValue(static_cast<int>(std::min<std::size_t>(line.done, INT_MAX)));
  }
  progressBar_->setVisible(line.progress);
  stopButton_->setVisible(line.stoppable);
  stopKey_->setEnabled(form_.Busy());
  statusBar()->setVisible(!line.text.empty() || line.progress);
  if (form_.Busy() && !pumpTimer_.isActive()) pumpTimer_.start();
  if (!form_.Busy()) pumpTimer_.stop();
}

void QtMainWindow::Start(std::function<void()> work) {
  // The last work has ended; its thread may still be on its way out.
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread(std::move(work));
}

namespace {

// Held by a worker while it posts a call to the window's thread, and taken
// by that call before it reads what the worker handed over.
std::mutex& HandOverLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void QtMainWindow::CallOnWindowThread(const std::function<void()>& call) {
  // Posted and waited for here, as a blocking queued call would, but
  // through locks of our own: a ThreadSanitizer build cannot see into Qt's
  // queue and semaphore, and would take the hand-over for a race.
  std::mutex doneLock;
  std::condition_variable doneSignal;
  bool done = false;
  {
    const std::lock_guard posting(HandOverLock());
    QMetaObject::invokeMethod(
        this,
        [this, &call, &doneLock, &doneSignal, &done] {
          { const std::lock_guard posted(HandOverLock()); }
          Run(call);
          const std::lock_guard answered(doneLock);
          done = true;
          doneSignal.notify_all();
        },
        Qt::QueuedConnection);
  }
  std::unique_lock waiting(doneLock);
  doneSignal.wait(waiting, [&] { return done; });
}

void QtMainWindow::Create() {
  Run([this] { form_.FormCreate(); });
}

QWidget* QtMainWindow::BuildToolBar(QWidget* parent) {
  auto* bar = new TopEdge(parent);
  toolBar_ = bar;
  bar->setObjectName(QStringLiteral("toolBar"));
  qt::SetAccessibleRole(bar, QAccessible::ToolBar, tr("Toolbar"));
  auto* row = new QHBoxLayout(bar);
  row->setSpacing(0);
  for (const ToolButtonRow& entry : ToolbarButtons()) {
    const QString name = qt::ToQString(entry.component);
    if (entry.image < 0) {
      auto* gap = new ToolSeparator(bar);
      gap->setObjectName(name);
      qt::SetAccessibleRole(gap, QAccessible::Separator);
      toolSeparators_.push_back(gap);
      row->addWidget(gap);
      continue;
    }
    // The button shows the menu item's action under its own caption.
    QAction* action = MenuItem(entry.command);
    action->setIconText(qt::ToQString(entry.caption));
    action->setToolTip(qt::ToQString(entry.hint));
    action->setIcon(ToolIcon(entry.image));
    action->setIconVisibleInMenu(false);
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    toolButtons_[entry.command] = button;
    row->addWidget(button);
  }
  row->addStretch();
  return bar;
}

QWidget* QtMainWindow::BuildNamePanel(QWidget* parent) {
  // Made inside its parent, so the label measures itself in the form's font.
  namePanel_ = new QWidget(parent);
  namePanel_->setObjectName(QStringLiteral("namePanel"));
  qt::SetAccessibleRole(namePanel_, QAccessible::Pane);
  nameLabel_ = new QLabel(QString::fromLatin1(kNameLabelCaption), namePanel_);
  nameLabel_->setObjectName(QStringLiteral("nameLabel"));
  nameBox_ = new QLineEdit(namePanel_);
  nameBox_->setObjectName(QStringLiteral("nameBox"));
  nameBox_->setToolTip(QString::fromLatin1(kNameBoxHint));
  // Named by its label, as a screen reader announces it.
  nameLabel_->setBuddy(nameBox_);
  nameBox_->setAccessibleName(nameLabel_->text());
  nameBox_->setAccessibleDescription(nameBox_->toolTip());
  // Drops belong to the window, not to the box's text.
  nameBox_->setAcceptDrops(false);
  nameBox_->installEventFilter(this);
  connect(nameBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
    Run([this, bytes = qt::ToBytes(text)] { form_.NameBoxChange(bytes); });
  });
  namePanel_->installEventFilter(this);
  return namePanel_;
}

void QtMainWindow::BuildActions() {
  for (const MenuLayout& menu : MainMenu()) {
    // The radio items of one submenu are one group.
    QActionGroup* group = nullptr;
    for (const MenuItemRow& entry : menu.items) {
      if (entry.kind == MenuItemKind::SubmenuBegin || entry.kind == MenuItemKind::SubmenuEnd)
        group = nullptr;
      if (entry.kind != MenuItemKind::Command) continue;
      auto* action = new QAction(qt::ToQString(entry.caption), this);
      action->setObjectName(qt::ToQString(entry.component));
      action->setCheckable(entry.checkable);
      // Drawn with radio marks; which one is checked stays MainForm's call.
      if (entry.radio) {
        if (group == nullptr) {
          group = new QActionGroup(this);
          group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        }
        group->addAction(action);
      }
      // The first key is the one the menu shows.
      QList<QKeySequence> keys;
      for (std::string_view key : {entry.shortcut, entry.desktopShortcut})
        if (!key.empty()) keys.append(QKeySequence(qt::ToQString(key)));
      action->setShortcuts(keys);
      const CommandId command = entry.command;
      connect(action, &QAction::triggered, this,
              [this, command] { Run([this, command] { form_.Execute(command); }); });
      menuItems_[command] = action;
    }
  }
}

void QtMainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  for (const MenuLayout& menu : MainMenu()) {
    std::vector<QMenu*> open{bar->addMenu(qt::ToQString(menu.caption))};
    for (const MenuItemRow& entry : menu.items) {
      const QString name = qt::ToQString(entry.component);
      switch (entry.kind) {
        case MenuItemKind::Separator: open.back()->addSeparator()->setObjectName(name); break;
        case MenuItemKind::SubmenuBegin: {
          QMenu* submenu = open.back()->addMenu(qt::ToQString(entry.caption));
          submenu->setObjectName(name);
          submenu->menuAction()->setObjectName(name);
          open.push_back(submenu);
          break;
        }
        case MenuItemKind::SubmenuEnd: open.pop_back(); break;
        case MenuItemKind::Command: open.back()->addAction(MenuItem(entry.command)); break;
      }
    }
  }
}

QAction* QtMainWindow::MenuItem(CommandId command) const {
  auto it = menuItems_.find(command);
  return it == menuItems_.end() ? nullptr : it->second;
}

QToolButton* QtMainWindow::ToolButton(CommandId command) const {
  auto it = toolButtons_.find(command);
  return it == toolButtons_.end() ? nullptr : it->second;
}

void QtMainWindow::Run(const std::function<void()>& handler, bool showListNow) {
  ++depth_;
  try {
    handler();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
  if (--depth_ > 0) return;
  if (fileList_->HasPendingChanges() && (showListNow || !form_.Busy())) fileList_->Flush();
  StateChanged();
  if (quitRequested_ && !quitIssued_) {
    quitIssued_ = true;
    if (standIns_.quit)
      standIns_.quit();
    else
      QCoreApplication::exit(0);
  }
}

void QtMainWindow::StateChanged() {
  // The toolbar buttons follow their actions.
  for (const auto& [command, action] : menuItems_) {
    if (const std::optional<MenuItemState> item = form_.Item(command)) {
      action->setText(qt::ToQString(item->caption));
      action->setChecked(item->checked);
    }
    action->setEnabled(form_.Enabled(command));
  }
  if (statusText_) ShowStatus();
}

void QtMainWindow::FileListChanged(const FileListChange& change) {
  if (fileList_) fileList_->ListChanged(change);
}

Button QtMainWindow::Ask(const MessageArgs& args) {
  // The list shows where the batch stands while the question is up.
  if (fileList_->HasPendingChanges()) fileList_->Flush();
  if (standIns_.prompter) return standIns_.prompter->Ask(args);
  QtMessageBox box(args, this);
  return box.Run();
}

std::optional<std::string> QtMainWindow::InputText(const InputArgs& args) {
  if (standIns_.input) return standIns_.input(args);
  QtInputBox box(args, this);
  return box.Run();
}

OpenResult QtMainWindow::OpenFiles(const OpenArgs& args) {
  if (standIns_.open) return standIns_.open(args);
  return qt::ChooseFiles(this, args);
}

void QtMainWindow::ShowError(const std::string& message) {
  Ask(OneButtonBox(MessageType::Error, kApplicationTitle, message));
}

void QtMainWindow::ShowHelp(const std::string& helpFile, int context) {
  if (standIns_.help)
    standIns_.help(helpFile, context);
  else
    ShowHelpViewer(this, helpFile, context);
}

void QtMainWindow::ShowAbout() {
  if (standIns_.about)
    standIns_.about();
  else if (aboutBox_)
    aboutBox_->ShowBox();
}

void QtMainWindow::ShowPreview(const Preview& preview) {
  if (standIns_.preview) return standIns_.preview(preview);
  QtPreviewWindow window(preview, form_.BatchOptions().separator, this);
  window.exec();
}

void QtMainWindow::Quit() {
  // Run ends the loop once the handler that asked has returned; ending it
  // here would also end the loop of any box the handler still shows.
  quitRequested_ = true;
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  bool mayClose = true;
  Run([&] {
    mayClose = form_.FormCloseQuery();
    // Closing MainForm ends the program even while the help window is open.
    if (mayClose) quitRequested_ = true;
  });
  if (mayClose)
    event->accept();
  else
    event->ignore();
}

bool QtMainWindow::AcceptsDrag(const QMimeData* mime) const {
  return form_.acceptsDrops && !form_.Busy() && mime &&
         mime->hasFormat(QString::fromLatin1(kUriListType));
}

void QtMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!AcceptsDrag(event->mimeData())) return event->ignore();
  // Always a copy: a file manager told "moved" might delete its originals.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void QtMainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!AcceptsDrag(event->mimeData())) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void QtMainWindow::dropEvent(QDropEvent* event) {
  if (!AcceptsDrag(event->mimeData())) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  DropFiles(DroppedPaths(*event->mimeData()));
}

void QtMainWindow::DropFiles(const std::vector<std::string>& paths) {
  if (!form_.acceptsDrops) return;
  Run([this, &paths] { form_.WMDropFiles(paths); });
}

void QtMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The desktop's text size goes with the screen the window is on.
  if (!screenWatched_ && windowHandle() != nullptr) {
    screenWatched_ = true;
    connect(windowHandle(), &QWindow::screenChanged, this, &QtMainWindow::FollowScreen);
    FollowScreen(windowHandle()->screen());
  }
  FitOuterSize();
}

void QtMainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  FitOuterSize();
}

void QtMainWindow::FitOuterSize() {
  // The designed size counts the frame and the title bar, which only the
  // window manager knows, and only once the window is up.
  if (outerSizeFitted_ || !isVisible()) return;
  const QSize outer = frameGeometry().size();
  const QSize inner = geometry().size();
  const int frameWidth = outer.width() - inner.width();
  const int frameHeight = outer.height() - inner.height();
  if (frameWidth <= 0 && frameHeight <= 0) return;
  outerSizeFitted_ = true;
  resize(Scaled(kMainFormBounds.width) - frameWidth, Scaled(kMainFormBounds.height) - frameHeight);
}

void QtMainWindow::FollowNameBoxWidth() {
  nameBox_->setGeometry(nameBoxLeft_, Scaled(kNameBoxBounds.top),
                        std::max(0, NameBoxWidthFor(namePanel_->width(), nameBoxLeft_)),
                        Scaled(kNameBoxBounds.height));
}

bool QtMainWindow::KeyOfAvailableCommand(const QKeyEvent& key) const {
  const QKeySequence pressed(key.keyCombination());
  for (const MenuLayout& menu : MainMenu())
    for (const MenuItemRow& item : menu.items)
      if (!item.shortcut.empty() && QKeySequence(qt::ToQString(item.shortcut)) == pressed)
        return form_.Enabled(item.command);
  return false;
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == namePanel_ && event->type() == QEvent::Resize) {
    FollowNameBoxWidth();
  } else if (watched == nameBox_ && event->type() == QEvent::ShortcutOverride &&
             KeyOfAvailableCommand(*static_cast<QKeyEvent*>(event))) {
    // The key of a command that is available now is the window's, not the
    // typing's: while there is a rename to undo, Ctrl+Z undoes it, and the
    // box would otherwise keep it whenever it has the focus.
    event->ignore();
    return true;
  } else if (watched == nameBox_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    char typed = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
      typed = '\r';
    else if (key->text().size() == 1 && key->text().at(0).unicode() < 128)
      typed = static_cast<char>(key->text().at(0).unicode());
    if (typed != 0) Run([this, typed] { form_.NameBoxKeyPress(typed); });
    // Not consumed: the box still gets the key.
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace tavorin
