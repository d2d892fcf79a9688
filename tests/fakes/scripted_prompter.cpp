/*
 * Keeps each box before answering it, so those answered by the default button are recorded too.
 */
#include "tests/fakes/scripted_prompter.h"

namespace tavorin::testing {

Button ScriptedPrompter::Ask(const MessageArgs& args) {
  shown_.push_back(args);
  if (answers_.empty()) return args.defaultButton;
  const Button answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace tavorin::testing
