/*
 * Keeps one registry key open between calls and reads and writes text values in its subkeys.
 * OpenKey has to come first: without an open key ReadText finds nothing and WriteText throws.
 * Section keys are opened for a single call and closed by KeyHandle, also when an exception leaves
 * the function. A section or value that can't be read comes back as nullopt, while a wrong type or
 * a failed write raises SettingsError.
 */
#include "platform/win32/settings_hive_win32.h"

#include <algorithm>
#include <vector>

namespace tavorin {

namespace {

// Closes a subkey however the work on it ends.
class KeyHandle {
 public:
  KeyHandle() = default;
  ~KeyHandle() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  // For one open call per object: a second would overwrite the first handle without closing it.
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

void Win32RegistryHive::OpenKey(const std::string& key) {
  CloseKey();
  if (::RegCreateKeyExA(root_, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key_, nullptr) != ERROR_SUCCESS) {
    // Leaves the object in its closed state, so that CloseKey has nothing to close later.
    key_ = nullptr;
    throw SettingsError("Failed to create key " + key);
  }
}

std::optional<std::string> Win32RegistryHive::ReadText(const std::string& section,
                                                       const std::string& name) {
  if (key_ == nullptr) return std::nullopt;
  // Reading never creates the section: a first run leaves the hive as it was.
  KeyHandle sectionKey;
  if (::RegOpenKeyExA(key_, section.c_str(), 0, KEY_ALL_ACCESS, sectionKey.Out()) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  // Without a buffer this call fetches just the type and the size in bytes.
  LONG status = ::RegQueryValueExA(sectionKey.Get(), name.c_str(), nullptr, &type, nullptr, &size);
  if (status != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    throw SettingsError("Invalid data type for '" + name + "'");
  // The value may grow between the two calls; ask again with its new size.
  std::vector<char> data;
  do {
    // The extra byte also keeps the buffer from being empty. On ERROR_MORE_DATA `size` holds the
    // bytes needed, and the next round uses it.
    data.resize(size + 1);
    size = static_cast<DWORD>(data.size());
    status = ::RegQueryValueExA(sectionKey.Get(), name.c_str(), nullptr, &type,
                                reinterpret_cast<BYTE*>(data.data()), &size);
  } while (status == ERROR_MORE_DATA);
  if (status != ERROR_SUCCESS) return std::nullopt;
  // The type may have changed between the calls too.
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    throw SettingsError("Invalid data type for '" + name + "'");
  // Stored text need not end in a NUL, and may hold one early: cut there.
  std::string text(data.data(), std::min<std::size_t>(size, data.size()));
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

void Win32RegistryHive::WriteText(const std::string& section, const std::string& name,
                                  const std::string& value) {
  KeyHandle sectionKey;
  if (key_ == nullptr ||
      ::RegCreateKeyExA(key_, section.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, sectionKey.Out(), nullptr) != ERROR_SUCCESS)
    throw SettingsError("Failed to create key " + section);
  // The size counts the closing NUL: "abc" is stored as 4 bytes, and ReadText cuts it back to 3.
  if (::RegSetValueExA(sectionKey.Get(), name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS)
    throw SettingsError("Failed to set data for '" + name + "'");
}

void Win32RegistryHive::CloseKey() {
  // Clearing the handle lets OpenKey and the destructor call this whether or not a key is open.
  if (key_ != nullptr) ::RegCloseKey(key_);
  key_ = nullptr;
}

}  // namespace tavorin
