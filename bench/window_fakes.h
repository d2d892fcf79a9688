#pragma once

#include <optional>
#include <string>

#include "settings/settings_hive.h"
#include "ui/form_view.h"

namespace tavorin::bench {

// What a benchmarked window needs besides its disk: settings that are never
// read or kept, and a current folder that stays put.
class NoHive : public SettingsHive {
 public:
  void OpenKey(const std::string&) override {}
  std::optional<std::string> ReadText(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void WriteText(const std::string&, const std::string&, const std::string&) override {}
  void CloseKey() override {}
};

class FixedWorkspace : public Workspace {
 public:
  std::string CurrentDirectory() override { return "/"; }
  bool SetCurrentDirectory(const std::string&) override { return true; }
};

}  // namespace tavorin::bench
