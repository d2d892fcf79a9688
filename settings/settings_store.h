#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/options.h"
#include "settings/settings_hive.h"
#include "tavorin_version.h"

namespace tavorin {

inline constexpr char kSettingsKey[] = "Software\\" TAVORIN_VENDOR;
inline constexpr char kSettingsSection[] = "Tavorin";

// What travels to and from the hive: the options and the remembered folder.
struct StoredOptions {
  std::string lastDir;  // empty: stay where the program started
  Options options;
};

struct LoadedOptions {
  StoredOptions stored;
  // One message per value that could not be read; that value keeps its
  // default and the rest still load.
  std::vector<std::string> errors;
};

// Reads LastDir and every row of OptionTable(), in the order the program has
// always read them. Never throws.
LoadedOptions ReadOptions(SettingsHive& hive);

// Writes LastDir, then every row of OptionTable() in its order. Stops at the first failure by
// throwing SettingsError; values already written stay written.
void WriteOptions(SettingsHive& hive, const StoredOptions& options);

// The reading rules for an integer value: missing gives the fallback,
// "0x"/"0X" followed by something reads hexadecimal, otherwise the lenient
// integer rule with the fallback.
std::int32_t ReadIntegerValue(const std::optional<std::string>& text, std::int32_t fallback);

// The value of a choice whose stored name is `text`: its name in any ASCII
// case, else (unknown, or nothing stored) the row's default.
int ChoiceFromText(const OptionRow& row, const std::optional<std::string>& text);

// CodeNumber's low 8 bits name the width; anything but 1 to 5 means 1.
int WidthFromCode(std::int32_t code);

}  // namespace tavorin
