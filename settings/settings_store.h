#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_hive.h"

namespace tavorin {

inline constexpr char kSettingsKey[] = "Software\\Kelvane";
inline constexpr char kSettingsSection[] = "Tavorin";

// The options as they travel to and from the hive.
struct StoredOptions {
  std::string lastDir;  // empty: stay where the program started
  bool sortByName = false;
  int width = 2;  // 1 to 5
  bool lowercase = false;
  bool letters = false;
  bool confirmation = true;
};

struct LoadedOptions {
  StoredOptions options;
  // One message per value that could not be read; that value keeps its
  // default and the rest still load.
  std::vector<std::string> errors;
};

// Reads all six values in the order the program has always read them.
// Never throws.
LoadedOptions ReadOptions(SettingsHive& hive);

// Writes LastDir, SortByName, CodeNumber, Lowercase, LetterNumbering and
// Confirmation, in that order. Stops at the first failure by throwing
// SettingsError; values already written stay written.
void WriteOptions(SettingsHive& hive, const StoredOptions& options);

// The reading rules for an integer value: missing gives the fallback,
// "0x"/"0X" followed by something reads hexadecimal, otherwise the lenient
// integer rule with the fallback.
std::int32_t ReadIntegerValue(const std::optional<std::string>& text, std::int32_t fallback);

// CodeNumber's low 8 bits name the width; anything but 1 to 5 means 1.
int WidthFromCode(std::int32_t code);

}  // namespace tavorin
