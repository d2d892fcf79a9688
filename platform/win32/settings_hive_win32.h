#pragma once

#include <string>

#include "platform/win32/win32_api.h"
#include "settings/settings_hive.h"

namespace tavorin {

// The settings key of the current user's registry hive. Every open asks for
// full access and creates the key when it is missing; sections are subkeys
// holding REG_SZ values.
class Win32RegistryHive final : public SettingsHive {
 public:
  explicit Win32RegistryHive(HKEY root = HKEY_CURRENT_USER) : root_(root) {}
  ~Win32RegistryHive() override { CloseKey(); }
  Win32RegistryHive(const Win32RegistryHive&) = delete;
  Win32RegistryHive& operator=(const Win32RegistryHive&) = delete;

  void OpenKey(const std::string& key) override;
  std::optional<std::string> ReadText(const std::string& section, const std::string& name) override;
  void WriteText(const std::string& section, const std::string& name,
                 const std::string& value) override;
  void CloseKey() override;

 private:
  HKEY root_;
  HKEY key_ = nullptr;
};

}  // namespace tavorin
