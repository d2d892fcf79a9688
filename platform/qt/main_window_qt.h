#pragma once

#include <QFont>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/file_system.h"
#include "settings/settings_hive.h"
#include "ui/commands.h"
#include "ui/form_view.h"
#include "ui/main_form.h"
#include "ui/modal_stand_ins.h"

class QKeyEvent;

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
class QMimeData;
class QScreen;
class QToolButton;

namespace tavorin {

class QtAboutBox;
class QtFileListView;

// The font the window was laid out for: "MS Sans Serif" at 8 points, or
// the nearest sans face this desktop has; at `scale` times its designed size.
QFont MainFormFont(double scale = 1.0);

// MainForm: the Qt face of MainForm. It owns the widgets, passes every event to
// the MainForm handler of the same name and mirrors MainForm's state. It is
// also MainForm's view, so message boxes, the input box and the Open dialog
// open from here.
class QtMainWindow : public QMainWindow, public FormView, private WorkRunner {
  Q_OBJECT

 public:
  QtMainWindow(Workspace& workspace, FileSystem& fileSystem, SettingsHive& hive,
               QWidget* parent = nullptr);
  ~QtMainWindow() override;

  MainForm& Form() { return form_; }
  // Runs FormCreate, as the window's creation does.
  void Create();
  // Files handed over by other means than a drag (the command line) take
  // the drop's road: the same handler, and only once the window accepts
  // drops.
  void DropFiles(const std::vector<std::string>& paths);

  // Stand-ins for the boxes and windows that wait for a person and for the
  // end of the program, so tests and benchmarks drive the real window; the
  // program sets none.
  void SetModalStandIns(ModalStandIns standIns) { standIns_ = std::move(standIns); }
  // The program's own About box, made once at start-up: no stand-in, the
  // program sets it. Without one, About shows nothing.
  void SetAboutBox(QtAboutBox* aboutBox) { aboutBox_ = aboutBox; }

  bool QuitRequested() const { return quitRequested_; }

  // Widgets by component name, for tests and the benchmark: named as the
  // form names them, so not PascalCase.
  // NOLINTBEGIN(readability-identifier-naming)
  QLineEdit* nameBox() const { return nameBox_; }
  QtFileListView* fileList() const { return fileList_; }
  QWidget* namePanel() const { return namePanel_; }
  QLabel* statusText() const { return statusText_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QPushButton* stopButton() const { return stopButton_; }
  // NOLINTEND(readability-identifier-naming)
  QAction* MenuItem(CommandId command) const;
  QToolButton* ToolButton(CommandId command) const;

  // The designed layout times this: the screen's logical DPI over 96.
  double LayoutScale() const { return scale_; }
  // Lays the window out again at another scale, as a change of the
  // desktop's text size or of screen does; the window keeps its size
  // relative to its layout.
  void ScaleLayout(double scale);

  // FormView.
  Button Ask(const MessageArgs& args) override;
  void StateChanged() override;
  void FileListChanged(const FileListChange& change) override;
  std::optional<std::string> InputText(const InputArgs& args) override;
  OpenResult OpenFiles(const OpenArgs& args) override;
  void ShowError(const std::string& message) override;
  void ShowHelp(const std::string& helpFile, int context) override;
  void ShowAbout() override;
  void ShowPreview(const Preview& preview) override;
  void Quit() override;
  // Long work runs on a thread of the window's own unless a test asks
  // for the old way, everything inside the handler.
  WorkRunner* Runner() override { return inBackground_ ? this : nullptr; }
  void SetWorkInBackground(bool inBackground) { inBackground_ = inBackground; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Whether `key` is the shortcut of a command the window offers now.
  bool KeyOfAvailableCommand(const QKeyEvent& key) const;

 private:
  // Every event reaches MainForm through here: an error no handler caught
  // shows in the standard error box and the program goes on, and the list
  // shows its final state once the outermost handler is done.
  // `showListNow` false leaves the list's changes to its own repaint pace.
  void Run(const std::function<void()>& handler, bool showListNow = true);
  void BuildActions();
  void BuildMenus();
  QWidget* BuildToolBar(QWidget* parent);
  QWidget* BuildNamePanel(QWidget* parent);
  void FollowNameBoxWidth();
  void FitOuterSize();
  int Scaled(int pixels) const;
  void ApplyLayoutScale();
  void FollowScreen(QScreen* screen);
  bool AcceptsDrag(const QMimeData* mime) const;
  void BuildStatusBar();
  void ShowStatus();

  // WorkRunner.
  void Start(std::function<void()> work) override;
  void CallOnWindowThread(const std::function<void()>& call) override;

  MainForm form_;
  ModalStandIns standIns_;
  QtAboutBox* aboutBox_ = nullptr;

  double scale_ = 1.0;
  QWidget* toolBar_ = nullptr;
  std::vector<QWidget*> toolSeparators_;
  QWidget* bevel_ = nullptr;
  QWidget* namePanel_ = nullptr;
  // Where nameBox starts: at its designed place, or further right when the
  // label's font is wider than the one the layout was drawn for.
  int nameBoxLeft_ = 0;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* nameBox_ = nullptr;
  QtFileListView* fileList_ = nullptr;
  std::map<CommandId, QAction*> menuItems_;
  std::map<CommandId, QToolButton*> toolButtons_;
  QLabel* statusText_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QShortcut* stopKey_ = nullptr;

  bool inBackground_ = true;
  std::thread worker_;
  // While work runs: how often its results come over to the list.
  QTimer pumpTimer_;

  int depth_ = 0;
  bool quitRequested_ = false;
  bool quitIssued_ = false;
  bool outerSizeFitted_ = false;
  bool screenWatched_ = false;
  QMetaObject::Connection screenDpiWatch_;
};

}  // namespace tavorin
