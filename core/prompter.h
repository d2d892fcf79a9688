#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin {

enum class MessageType { Warning, Error, Confirmation, Information };

enum class Button { OK, Cancel, Yes };

// Captions carry the "&" of their mnemonic; a view strips or renders it.
std::string_view ButtonCaption(Button button);

struct MessageArgs {
  MessageType type = MessageType::Information;
  std::string title;
  std::string text;
  std::vector<Button> buttons;  // left to right
  Button defaultButton = Button::OK;
  Button escapeButton = Button::OK;  // what Escape or the close box answers
  // The whole of a list the text could show only the start of; a view that
  // can shows it on request, one that cannot leaves it out.
  std::string details;
};

// A box whose one button, OK, is also what Escape answers: a warning, an
// error or a notice.
inline MessageArgs OneButtonBox(MessageType type, std::string title, std::string text) {
  MessageArgs box;
  box.type = type;
  box.title = std::move(title);
  box.text = std::move(text);
  box.buttons = {Button::OK};
  return box;
}

// A modal message box. Whoever implements it keeps the owner window
// disabled while the box is up and returns the button that was pressed.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual Button Ask(const MessageArgs& args) = 0;
};

}  // namespace tavorin
