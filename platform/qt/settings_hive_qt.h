#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <string>

#include "settings/settings_hive.h"

class QSettings;

namespace tavorin {

// The settings hive of the Linux program, on QSettings.
//
// Where the Windows program keeps HKEY_CURRENT_USER\Software\Kelvane with
// the section key "Tavorin" below it, this one keeps the organisation
// "Kelvane" and the application "Tavorin" in the native format: the INI
// file ~/.config/Kelvane/Tavorin.conf (or $XDG_CONFIG_HOME/Kelvane/...),
// in which the section is the group [Tavorin]. The key name handed to
// OpenKey is therefore fixed by the file and not looked at.
//
// Every value is written as text. The program's strings are bytes; valid
// UTF-8 is written as plain text, and text that is not (a folder whose
// name is not UTF-8) as @ByteArray(...), so that it comes back byte for
// byte. Both read back as text; any other kind of value (a list, an
// @Variant) raises "Invalid data type for '<name>'".
//
// A file that could not be read or parsed is never written over. Found so
// at start-up, it is moved aside to "Tavorin.conf.damaged-<time>" and the
// program goes on with a fresh file and whatever values could still be read
// from the old one (a last line cut off is dropped); found so later, every write raises
// "Failed to set data for '<name>'" and leaves the file as it was. Each write is saved at once
// (atomically, through a temporary file), and a save that fails raises the same error with the old
// file intact. "Failed to create key" is never raised: the group needs no creating of its own.
class QtSettingsHive : public SettingsHive {
 public:
  // The user's own settings file.
  QtSettingsHive();
  // An explicit INI file, for tests and for a portable setup.
  explicit QtSettingsHive(QString filePath);
  ~QtSettingsHive() override;
  QtSettingsHive(const QtSettingsHive&) = delete;
  QtSettingsHive& operator=(const QtSettingsHive&) = delete;

  void OpenKey(const std::string& key) override;
  std::optional<std::string> ReadText(const std::string& section, const std::string& name) override;
  void WriteText(const std::string& section, const std::string& name,
                 const std::string& value) override;
  void CloseKey() override;
  std::optional<std::string> SetAsideDamaged() override;

  // The file the values live in.
  QString FileName() const;

 private:
  std::unique_ptr<QSettings> MakeSettings() const;
  QSettings& Settings();
  // Keeps what can be read of a damaged file, for ReadText to fall back on.
  void Salvage(const QString& file);

  std::optional<QString> filePath_;
  std::unique_ptr<QSettings> settings_;
  // The file was unreadable or unparsable when it was opened.
  bool damaged_ = false;
  bool leftoversRemoved_ = false;
  QVariantMap salvaged_;
};

}  // namespace tavorin
