#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/scripted_prompter.h"
#include "ui/form_view.h"

namespace tavorin::testing {

// A view with no screen: it answers dialogs from scripts and keeps what it
// was asked, so a test sees exactly what MainForm would have put up.
class FakeView : public FormView {
 public:
  Button Ask(const MessageArgs& args) override { return prompter.Ask(args); }
  void StateChanged() override { ++stateChanges; }
  void FileListChanged(const FileListChange& change) override { listChanges.push_back(change); }
  std::optional<std::string> InputText(const InputArgs& args) override;
  OpenResult OpenFiles(const OpenArgs& args) override;
  void ShowError(const std::string& message) override { errors.push_back(message); }
  void ShowHelp(const std::string& helpFile, int context) override {
    helpRequests.emplace_back(helpFile, context);
  }
  void ShowAbout() override { ++aboutShown; }
  void ShowPreview(const Preview& preview) override { previews.push_back(preview); }
  void Quit() override;
  WorkRunner* Runner() override { return runner; }

  // Scripts. An empty input script cancels; an empty open script cancels.
  ScriptedPrompter prompter;
  std::deque<std::optional<std::string>> inputAnswers;
  std::deque<OpenResult> openResults;
  std::function<void()> onQuit;
  // Where long work runs; none runs it inside the handler.
  WorkRunner* runner = nullptr;

  // What happened.
  std::vector<InputArgs> inputs;
  std::vector<OpenArgs> opens;
  std::vector<std::string> errors;
  std::vector<std::pair<std::string, int>> helpRequests;
  std::vector<FileListChange> listChanges;
  std::vector<Preview> previews;
  int stateChanges = 0;
  int aboutShown = 0;
  int quits = 0;
};

// The process's working directory, in memory. Only folders the test names
// exist; changing to any other fails, as chdir would.
class FakeWorkspace : public Workspace {
 public:
  explicit FakeWorkspace(std::string current) : current_(std::move(current)) {
    folders.insert(current_);
  }
  std::string CurrentDirectory() override { return current_; }
  bool SetCurrentDirectory(const std::string& path) override;

  std::set<std::string> folders;

 private:
  std::string current_;
};

}  // namespace tavorin::testing
