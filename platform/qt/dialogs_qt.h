#pragma once

#include <QDialog>
#include <QMessageBox>

#include <optional>
#include <string>
#include <vector>

#include "core/prompter.h"
#include "ui/form_view.h"

class QLineEdit;
class QPushButton;

namespace tavorin {

// The platform's message box: the buttons in the order asked for, whatever
// order the desktop prefers, and centred on the screen rather than on its
// owner.
class QtMessageBox : public QMessageBox {
  Q_OBJECT

 public:
  QtMessageBox(const MessageArgs& args, QWidget* parent);
  // QMessageBox has a Button of its own, hence the qualified names.
  // Runs the box modally and returns the button pressed; Escape and the
  // close box answer the escape button.
  tavorin::Button Run();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::vector<std::pair<QAbstractButton*, tavorin::Button>> buttons_;
  tavorin::Button escape_;
};

// The single-line input box: caption, prompt, an edit box holding the text
// wholly selected, "OK" as the default button and "Cancel" on Escape.
class QtInputBox : public QDialog {
  Q_OBJECT

 public:
  QtInputBox(const InputArgs& args, QWidget* parent);
  std::optional<std::string> Run();

  QLineEdit* Edit() const { return edit_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

namespace qt {

// Places a top-level window in the middle of its screen's work area.
void CenterOnScreen(QWidget* window);

// The multi-select Open dialog. It opens in the process's working
// directory and leaves the working directory at the folder the files came
// from, as the Windows dialog does.
OpenResult ChooseFiles(QWidget* parent, const OpenArgs& args);

// "*.*" hides every name without a dot on Linux, so the all-files entry
// becomes "*" here.
QString FilterFor(const std::string& windowsFilter);

}  // namespace qt

}  // namespace tavorin
