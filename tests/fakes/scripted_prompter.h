#pragma once

#include <deque>
#include <vector>

#include "core/prompter.h"

namespace tavorin::testing {

// Answers message boxes from a script and keeps every box it was shown, so
// a test can check exact titles, texts and buttons. With the script empty
// it presses the default button.
class ScriptedPrompter : public Prompter {
 public:
  ScriptedPrompter() = default;
  explicit ScriptedPrompter(std::vector<Button> answers)
      : answers_(answers.begin(), answers.end()) {}

  Button Ask(const MessageArgs& args) override;

  void Push(Button answer) { answers_.push_back(answer); }
  const std::vector<MessageArgs>& Shown() const { return shown_; }
  void Forget() { shown_.clear(); }

 private:
  std::deque<Button> answers_;
  std::vector<MessageArgs> shown_;
};

}  // namespace tavorin::testing
