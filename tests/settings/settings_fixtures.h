#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/settings_hive_qt.h"
#include "tests/fakes/memory_hive.h"
#include "ui/form_view.h"

namespace tavorin::testing {

// A hive to read and write through, with a way to put values in place the
// way an earlier run (or a hand edit) would have left them.
class HiveFixture {
 public:
  virtual ~HiveFixture() = default;
  virtual void Put(const std::string& name, const std::string& text) = 0;
  // A value that exists but holds something other than text.
  virtual void PutNonText(const std::string& name) = 0;
  // The hive as a freshly started program finds it.
  virtual SettingsHive& Hive() = 0;
};

class MemoryHiveFixture : public HiveFixture {
 public:
  void Put(const std::string& name, const std::string& text) override {
    hive_.Put("Tavorin", name, text);
  }
  void PutNonText(const std::string& name) override { hive_.PutNonText("Tavorin", name); }
  SettingsHive& Hive() override { return hive_; }

 private:
  MemoryHive hive_;
};

// The real QSettings file in a temporary folder. Put() writes the file by
// hand, as an INI file edited by someone would look. Hive() starts a new
// hive on a fresh copy of the file, so nothing cached in the process from
// an earlier hive is read back: what comes back came from the disk.
class QtHiveFixture : public HiveFixture {
 public:
  QtHiveFixture() { QDir(dir_.path()).mkpath(QStringLiteral("Kelvane")); }

  void Put(const std::string& name, const std::string& text) override {
    std::string quoted = "\"";
    for (char c : text) {
      if (c == '\0') quoted += "\\0";
      else if (c == '"' || c == '\\') quoted += std::string("\\") + c;
      else quoted += c;
    }
    lines_[name] = quoted + "\"";
  }
  void PutNonText(const std::string& name) override { lines_[name] = "1, 2"; }

  SettingsHive& Hive() override {
    if (!lines_.empty()) {
      std::string ini = "[Tavorin]\n";
      for (const auto& [name, line] : lines_) ini += name + "=" + line + "\n";
      WriteFile(file_, ini);
      lines_.clear();
    }
    return Restart();
  }

  // The next run: a new hive on a copy of the file the last one left.
  QtSettingsHive& Restart() {
    const QString next = dir_.filePath(QStringLiteral("Kelvane/Run%1.conf").arg(++runs_));
    if (QFile::exists(file_)) QFile::copy(file_, next);
    file_ = next;
    hive_ = std::make_unique<QtSettingsHive>(file_);
    return *hive_;
  }

  // The file the current hive reads and writes.
  QString File() const { return file_; }

  static void WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  static std::string ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
  }

 private:
  QTemporaryDir dir_;
  std::map<std::string, std::string> lines_;
  QString file_ = dir_.filePath(QStringLiteral("Kelvane/Tavorin.conf"));
  std::unique_ptr<QtSettingsHive> hive_;
  int runs_ = 0;
};

// The window's view with every dialog answered at once; it keeps the
// errors it was asked to show.
class RecordingView : public FormView {
 public:
  Button Ask(const MessageArgs& args) override { return args.defaultButton; }
  void StateChanged() override {}
  void FileListChanged(const FileListChange&) override {}
  std::optional<std::string> InputText(const InputArgs&) override { return std::nullopt; }
  OpenResult OpenFiles(const OpenArgs&) override { return {}; }
  void ShowError(const std::string& message) override { errors.push_back(message); }
  void ShowHelp(const std::string&, int) override {}
  void ShowAbout() override {}
  void Quit() override { ++quits; }

  std::vector<std::string> errors;
  int quits = 0;
};

// A working directory among folders that exist.
class FakeWorkspace : public Workspace {
 public:
  explicit FakeWorkspace(std::string current, std::set<std::string> folders = {})
      : current_(std::move(current)), folders_(std::move(folders)) {
    folders_.insert(current_);
  }
  std::string CurrentDirectory() override { return current_; }
  bool SetCurrentDirectory(const std::string& path) override {
    if (!folders_.count(path)) return false;
    current_ = path;
    return true;
  }

 private:
  std::string current_;
  std::set<std::string> folders_;
};

}  // namespace tavorin::testing
