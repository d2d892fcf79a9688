#include "settings/settings_store.h"

#include "core/sequence_numbers.h"

namespace tavorin {

namespace {

std::string FlagText(bool on) { return on ? "1" : "0"; }

// Closes the key however the work inside ends.
class OpenedKey {
 public:
  explicit OpenedKey(SettingsHive& hive) : hive_(hive) { hive_.OpenKey(kSettingsKey); }
  ~OpenedKey() { hive_.CloseKey(); }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;

 private:
  SettingsHive& hive_;
};

}  // namespace

std::int32_t ReadIntegerValue(const std::optional<std::string>& text, std::int32_t fallback) {
  if (!text) return fallback;
  const std::string& s = *text;
  // "0x1F" is the "$1F" of the lenient rule, spelled as C would.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    std::string hex = "$";
    hex.append(s, 2);
    return LenientStrToInt(hex, fallback);
  }
  return LenientStrToInt(s, fallback);
}

int WidthFromCode(std::int32_t code) {
  const int low = static_cast<int>(static_cast<std::uint32_t>(code) & 0xFFu);
  return (low >= 1 && low <= 5) ? low : 1;
}

LoadedOptions ReadOptions(SettingsHive& hive) {
  LoadedOptions loaded;
  StoredOptions& o = loaded.options;
  if (std::optional<std::string> notice = hive.SetAsideDamaged()) loaded.errors.push_back(*notice);
  try {
    OpenedKey key(hive);
    // Each value on its own: one unreadable value must not cost the others.
    auto read = [&](const char* name) -> std::optional<std::string> {
      try {
        return hive.ReadText(kSettingsSection, name);
      } catch (const SettingsError& e) {
        loaded.errors.push_back(e.what());
        return std::nullopt;
      }
    };
    auto flag = [&](const char* name, bool fallback) {
      return ReadIntegerValue(read(name), fallback ? 1 : 0) != 0;
    };
    o.lastDir = read("LastDir").value_or("");
    o.sortByName = flag("SortByName", false);
    o.width = WidthFromCode(ReadIntegerValue(read("CodeNumber"), 2));
    o.lowercase = flag("Lowercase", false);
    o.confirmation = flag("Confirmation", true);
    o.letters = flag("LetterNumbering", false);
  } catch (const SettingsError& e) {
    loaded.errors.push_back(e.what());
  }
  return loaded;
}

void WriteOptions(SettingsHive& hive, const StoredOptions& options) {
  OpenedKey key(hive);
  hive.WriteText(kSettingsSection, "LastDir", options.lastDir);
  hive.WriteText(kSettingsSection, "SortByName", FlagText(options.sortByName));
  hive.WriteText(kSettingsSection, "CodeNumber", std::to_string(options.width));
  hive.WriteText(kSettingsSection, "Lowercase", FlagText(options.lowercase));
  hive.WriteText(kSettingsSection, "LetterNumbering", FlagText(options.letters));
  hive.WriteText(kSettingsSection, "Confirmation", FlagText(options.confirmation));
}

}  // namespace tavorin
