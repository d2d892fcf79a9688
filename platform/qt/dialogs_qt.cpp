/*
 * Runs the modal dialogs: a question with chosen buttons, a one-line text input and a file picker.
 * For the first two, the constructor builds the whole box, and Run() then blocks in exec() and
 * turns the outcome into a plain value. Both centre themselves through CenterOnScreen each time
 * they are shown. ChooseFiles makes its dialog afresh for each call and works on state shared by
 * the whole process: it starts in the working directory and moves it after a successful choice.
 */
#include "platform/qt/dialogs_qt.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/qt/text_qt.h"

namespace tavorin {

namespace {

QMessageBox::Icon IconFor(MessageType type) {
  switch (type) {
    case MessageType::Warning: return QMessageBox::Warning;
    case MessageType::Error: return QMessageBox::Critical;
    case MessageType::Confirmation: return QMessageBox::Question;
    case MessageType::Information: return QMessageBox::Information;
  }
  // Reached only by a value outside the cases above; such a box shows no icon.
  return QMessageBox::NoIcon;
}

// A box's title bar offers closing only, as the platform's boxes do.
constexpr Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The input box's measures in the dialog units of an 8-point face.
constexpr int kInputBoxWidth = 270;
constexpr int kInputEditWidth = 246;
constexpr int kInputButtonWidth = 75;
constexpr int kInputButtonHeight = 25;

}  // namespace

QtMessageBox::QtMessageBox(const MessageArgs& args, QWidget* parent)
    : QMessageBox(parent), escape_(args.escapeButton) {
  using qt::ToQString;
  setWindowFlags(kBoxFlags);
  setWindowTitle(ToQString(args.title));
  setTextFormat(Qt::PlainText);  // a path may well contain "<b>"
  setText(ToQString(args.text));
  // A details text brings a button of its own, which unfolds the text and is not in buttons_.
  if (!args.details.empty()) setDetailedText(ToQString(args.details));
  setIcon(IconFor(args.type));
  for (const tavorin::Button which : args.buttons) {
    // One role for every button: roles let the desktop's button order win
    // over the order the question was asked in.
    QPushButton* button = addButton(ToQString(ButtonCaption(which)), ActionRole);
    // Run() finds the answer by this pointer, so captions may be translated or repeated freely.
    buttons_.emplace_back(button, which);
    if (which == args.defaultButton) setDefaultButton(button);
    if (which == args.escapeButton) setEscapeButton(button);
  }
  // QMessageBox offers no access to its button box, so it is looked up among the children.
  if (auto* box = findChild<QDialogButtonBox*>()) box->setCenterButtons(true);
}

tavorin::Button QtMessageBox::Run() {
  exec();
  const QAbstractButton* pressed = clickedButton();
  for (const auto& [button, which] : buttons_)
    if (button == pressed) return which;
  // No button added here was pressed, as when clickedButton() is null.
  return escape_;
}

void QtMessageBox::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);
  qt::CenterOnScreen(this);
}

QtInputBox::QtInputBox(const InputArgs& args, QWidget* parent) : QDialog(parent, kBoxFlags) {
  using qt::ToQString;
  setWindowTitle(ToQString(args.caption));
  auto* prompt = new QLabel(ToQString(args.prompt), this);
  edit_ = new QLineEdit(this);
  // The limit is set before the text, so a longer initial text is cut to it as well.
  edit_->setMaxLength(args.maxLength);
  edit_->setText(ToQString(args.text));
  edit_->setMinimumWidth(kInputEditWidth);
  // Comes after setText, which would drop the selection.
  edit_->selectAll();
  prompt->setBuddy(edit_);

  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  for (QPushButton* button : {ok_, cancel_})
    button->setFixedSize(kInputButtonWidth, kInputButtonHeight);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addSpacing(4);
  buttons->addWidget(cancel_);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(4);
  layout->addWidget(prompt);
  layout->addWidget(edit_);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(kInputBoxWidth);
  edit_->setFocus();
}

std::optional<std::string> QtInputBox::Run() {
  // Cancelling gives nullopt, which stays distinct from an empty text confirmed with OK.
  if (exec() != QDialog::Accepted) return std::nullopt;
  return qt::ToBytes(edit_->text());
}

void QtInputBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  qt::CenterOnScreen(this);
}

namespace qt {

void CenterOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = window->frameGeometry().size();
  // The area's own origin counts, since a panel or a second screen shifts it: with top 40, height
  // 1040 and a window 200 high, y is 40 + 420 = 460.
  window->move(area.left() + (area.width() - size.width()) / 2,
               area.top() + (area.height() - size.height()) / 2);
}

QString FilterFor(const std::string& windowsFilter) {
  if (windowsFilter.empty() || windowsFilter == "*.*" || windowsFilter == "*")
    return QObject::tr("All files (*)");
  // Other filters pass through unchanged, so "*.txt" stays "*.txt".
  return ToQString(windowsFilter);
}

OpenResult ChooseFiles(QWidget* parent, const OpenArgs& args) {
  QFileDialog dialog(parent, QObject::tr("Open"), QDir::currentPath(), FilterFor(args.filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(args.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  OpenResult result;
  // A cancelled dialog returns the result as constructed, and the working directory stays put.
  if (dialog.exec() != QDialog::Accepted) return result;
  const QStringList files = dialog.selectedFiles();
  // The call to front() below needs at least one file.
  if (files.isEmpty()) return result;
  result.status = OpenResult::Status::Chosen;
  for (const QString& file : files)
    result.paths.push_back(ToBytes(QFileInfo(file).absoluteFilePath()));
  // The settings remember this folder as the one last browsed.
  QDir::setCurrent(QFileInfo(files.front()).absolutePath());
  return result;
}

}  // namespace qt

}  // namespace tavorin
