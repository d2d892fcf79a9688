#pragma once

#include <string>

#include "tests/fakes/memory_hive.h"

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

}  // namespace tavorin::testing
