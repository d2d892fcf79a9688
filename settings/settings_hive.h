#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace tavorin {

// Errors of the store carry the platform's own texts, e.g.
// "Failed to create key Tavorin".
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Stand-in for the registry access object: a key of the current user's
// hive with sections below it, each holding text values.
class SettingsHive {
 public:
  virtual ~SettingsHive() = default;

  // Opens `key` with full access, creating it when missing.
  virtual void OpenKey(const std::string& key) = 0;
  // The stored text cut at its first NUL, or nothing when the section or
  // the value is missing. A value that is not text raises
  // "Invalid data type for '<name>'".
  virtual std::optional<std::string> ReadText(const std::string& section,
                                              const std::string& name) = 0;
  // Creates the section when missing and sets the value; raises
  // "Failed to create key <section>" or "Failed to set data for '<name>'".
  virtual void WriteText(const std::string& section, const std::string& name,
                         const std::string& value) = 0;
  virtual void CloseKey() = 0;

  // Called once before the settings are first read. A store that cannot be
  // read as a whole is put aside (never overwritten, never lost) so that a
  // fresh one can be saved; the returned text tells the user what happened
  // and where the old one now is.
  virtual std::optional<std::string> SetAsideDamaged() { return std::nullopt; }
};

}  // namespace tavorin
