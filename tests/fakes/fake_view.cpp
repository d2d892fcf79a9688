/*
 * Records each dialog request before answering it, so one that finds its script empty is kept too.
 */
#include "tests/fakes/fake_view.h"

namespace tavorin::testing {

std::optional<std::string> FakeView::InputText(const InputArgs& args) {
  inputs.push_back(args);
  if (inputAnswers.empty()) return std::nullopt;
  std::optional<std::string> answer = inputAnswers.front();
  inputAnswers.pop_front();
  return answer;
}

OpenResult FakeView::OpenFiles(const OpenArgs& args) {
  opens.push_back(args);
  if (openResults.empty()) return {};
  OpenResult result = openResults.front();
  openResults.pop_front();
  return result;
}

void FakeView::Quit() {
  // Counted before the callback, which therefore already sees this quit.
  ++quits;
  if (onQuit) onQuit();
}

bool FakeWorkspace::SetCurrentDirectory(const std::string& path) {
  // A refused folder leaves the current one unchanged.
  if (folders.count(path) == 0) return false;
  current_ = path;
  return true;
}

}  // namespace tavorin::testing
