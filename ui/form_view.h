#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/preview.h"
#include "core/prompter.h"
#include "ui/work_runner.h"

namespace tavorin {

// The platform's single-line input box.
struct InputArgs {
  std::string caption;
  std::string prompt;
  std::string text;  // shown wholly selected
  int maxLength = 255;
};

// The multi-select Open dialog.
struct OpenArgs {
  std::string filter;      // e.g. "*.*" on Windows; a view may map it
  std::string defaultExt;  // "*.*"
  bool multiSelect = true;
  bool hideReadOnly = true;
};

struct OpenResult {
  enum class Status { Chosen, Cancelled, TooMany };
  Status status = Status::Cancelled;
  std::vector<std::string> paths;  // full paths, in the dialog's order
};

// Everything MainForm needs from a toolkit. A view owns the real widgets and
// mirrors MainForm's state whenever it is told that state changed.
class FormView : public Prompter {
 public:
  // Captions, check marks or enabled commands changed: re-read them.
  virtual void StateChanged() = 0;
  // The file list changed; a view may batch repaints, but must show the
  // final state once the handler that made the change returns.
  virtual void FileListChanged(const FileListChange& change) = 0;

  virtual std::optional<std::string> InputText(const InputArgs& args) = 0;
  virtual OpenResult OpenFiles(const OpenArgs& args) = 0;
  // The platform's standard error box for an error no handler expected.
  virtual void ShowError(const std::string& message) = 0;
  virtual void ShowHelp(const std::string& helpFile, int context) = 0;
  virtual void ShowAbout() = 0;
  // Shows what the rename command would do now. A view without a preview
  // window shows nothing.
  virtual void ShowPreview(const Preview& preview) { (void)preview; }
  // Ends the message loop once the current handler returns.
  virtual void Quit() = 0;
  // Where long work runs off the window's thread; nullptr runs it inside
  // the handler that asks for it.
  virtual WorkRunner* Runner() { return nullptr; }
};

// The process state MainForm reads and changes besides its widgets.
class Workspace {
 public:
  virtual ~Workspace() = default;
  virtual std::string CurrentDirectory() = 0;
  virtual bool SetCurrentDirectory(const std::string& path) = 0;
};

}  // namespace tavorin
