#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_hive.h"

namespace tavorin::testing {

// A settings hive in memory. Values are kept as the registry would keep
// them: text, or something else (a number, binary data) that cannot be
// read as text. A test can make chosen writes fail.
class MemoryHive : public SettingsHive {
 public:
  void OpenKey(const std::string& key) override {
    openedKeys.push_back(key);
    open = true;
  }

  std::optional<std::string> ReadText(const std::string& section,
                                      const std::string& name) override {
    auto it = values_.find({section, name});
    if (it == values_.end()) return std::nullopt;
    if (!it->second.isText) throw SettingsError("Invalid data type for '" + name + "'");
    const std::string& text = it->second.text;
    return text.substr(0, text.find('\0'));
  }

  void WriteText(const std::string& section, const std::string& name,
                 const std::string& value) override {
    if (failSections.count(section)) throw SettingsError("Failed to create key " + section);
    if (failNames.count(name)) throw SettingsError("Failed to set data for '" + name + "'");
    values_[{section, name}] = {true, value};
    writes.push_back(name);
  }

  void CloseKey() override { open = false; }

  // Test set-up.
  void Put(const std::string& section, const std::string& name, std::string text) {
    values_[{section, name}] = {true, std::move(text)};
  }
  // A value of another type than text, such as a DWORD.
  void PutNonText(const std::string& section, const std::string& name) {
    values_[{section, name}] = {false, {}};
  }
  std::optional<std::string> Get(const std::string& section, const std::string& name) const {
    auto it = values_.find({section, name});
    if (it == values_.end() || !it->second.isText) return std::nullopt;
    return it->second.text;
  }
  std::size_t Size() const { return values_.size(); }

  std::set<std::string> failNames;     // writes of these values fail
  std::set<std::string> failSections;  // creating these sections fails
  std::vector<std::string> writes;     // names written, in order
  std::vector<std::string> openedKeys;
  bool open = false;

 private:
  struct Value {
    bool isText = true;
    std::string text;
  };
  std::map<std::pair<std::string, std::string>, Value> values_;
};

}  // namespace tavorin::testing
