#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>

#include "platform/qt/settings_hive_qt.h"
#include "tests/settings/hive_fixtures.h"

namespace tavorin::testing {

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
      if (c == '\0')
        quoted += "\\0";
      else if (c == '"' || c == '\\')
        quoted += std::string("\\") + c;
      else
        quoted += c;
    }
    lines_[name] = quoted + "\"";
  }
  void PutNonText(const std::string& name) override { lines_[name] = "1, 2"; }

  SettingsHive& Hive() override {
    if (!lines_.empty()) {
      std::string ini = "[Tavorin]\n";
      for (const auto& [name, line] : lines_)
        ini.append(name).append("=").append(line).append("\n");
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

}  // namespace tavorin::testing
