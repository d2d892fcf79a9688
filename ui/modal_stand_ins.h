#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/preview.h"
#include "core/prompter.h"
#include "ui/form_view.h"

namespace tavorin {

// Stand-ins for what a main window cannot let happen for real while nobody
// sits at the keyboard: the boxes and windows that wait for a person, and
// the end of the program, which would also end the loop of every box the
// test shows later. Each window takes the same set; a member left empty
// uses the real part.
struct ModalStandIns {
  // Every message box, the batch's questions included.
  Prompter* prompter = nullptr;
  std::function<std::optional<std::string>(const InputArgs&)> input;
  std::function<OpenResult(const OpenArgs&)> open;
  std::function<void(const std::string& helpFile, int context)> help;
  std::function<void()> about;
  std::function<void(const Preview&)> preview;
  // Called where the program would end: after Exit, or once the window has
  // closed.
  std::function<void()> quit;
};

}  // namespace tavorin
