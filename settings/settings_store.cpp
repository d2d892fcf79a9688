/*
 * Loads and saves the options through a SettingsHive, with OptionTable() deciding names, defaults
 * and order. ReadOptions gathers SettingsErrors from opening and reading as texts and still
 * returns a usable value, while WriteOptions lets them reach its caller. In between, small
 * converters turn stored text into values within the range each kind of option allows.
 */
#include "settings/settings_store.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/sequence_numbers.h"

namespace tavorin {

namespace {

// Closes the key however the work inside ends.
class OpenedKey {
 public:
  // When OpenKey throws, the object was never constructed, so its destructor does not run and
  // CloseKey is not called for a key that did not open.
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

// Masking comes before the range check: 259 is 0x103, whose low byte gives 3, while 256 gives 0
// and -1 gives 255, both of which become 1.
int WidthFromCode(std::int32_t code) {
  const int low = static_cast<int>(static_cast<std::uint32_t>(code) & 0xFFu);
  return (low >= 1 && low <= 5) ? low : 1;
}

int ChoiceFromText(const OptionRow& row, const std::optional<std::string>& text) {
  if (text)
    for (std::size_t i = 0; i < row.choiceNames.size(); ++i)
      if (EqualsIgnoreAsciiCase(*text, row.choiceNames[i])) return static_cast<int>(i);
  return row.defaultValue;
}

LoadedOptions ReadOptions(SettingsHive& hive) {
  LoadedOptions loaded;
  // Has to come before the key is opened, so that a damaged store is already out of the way; its
  // notice becomes the first entry in the errors.
  if (std::optional<std::string> notice = hive.SetAsideDamaged()) loaded.errors.push_back(*notice);
  try {
    OpenedKey key(hive);
    // Each value on its own: one unreadable value must not cost the others.
    auto read = [&](const char* name) -> std::optional<std::string> {
      try {
        return hive.ReadText(kSettingsSection, name);
      } catch (const SettingsError& e) {
        loaded.errors.push_back(e.what());
        // Reads like a missing value, so the option falls back to its default and the loop goes
        // on.
        return std::nullopt;
      }
    };
    loaded.stored.lastDir = read("LastDir").value_or("");
    std::vector<const OptionRow*> rows;
    for (const OptionRow& row : OptionTable()) rows.push_back(&row);
    // The table is in writing order, so pointers to its rows are sorted instead: Confirmation (4)
    // is read before LetterNumbering (5), though it is written after it.
    std::stable_sort(rows.begin(), rows.end(), [](const OptionRow* a, const OptionRow* b) {
      return a->readOrder < b->readOrder;
    });
    for (const OptionRow* row : rows) {
      const std::optional<std::string> text = read(row->key);
      if (row->kind == OptionKind::Choice) {
        SetOptionValue(loaded.stored.options, *row, ChoiceFromText(*row, text));
        continue;
      }
      const std::int32_t value = ReadIntegerValue(text, row->defaultValue);
      switch (row->kind) {
        case OptionKind::Flag:
          SetOptionValue(loaded.stored.options, *row, value != 0 ? 1 : 0);
          break;
        case OptionKind::Width:
          SetOptionValue(loaded.stored.options, *row, WidthFromCode(value));
          break;
        case OptionKind::Choice: break;
      }
    }
  } catch (const SettingsError& e) {
    // Reached when the key cannot be opened, for example; the options then keep the defaults their
    // constructor gave them.
    loaded.errors.push_back(e.what());
  }
  return loaded;
}

// An error stops the writing midway: the key is still closed, but values already written are not
// taken back.
void WriteOptions(SettingsHive& hive, const StoredOptions& stored) {
  OpenedKey key(hive);
  hive.WriteText(kSettingsSection, "LastDir", stored.lastDir);
  for (const OptionRow& row : OptionTable()) {
    // For a choice this number indexes choiceNames unchecked, so the option must hold one of the
    // named values.
    const int value = OptionValue(stored.options, row);
    hive.WriteText(kSettingsSection, row.key,
                   row.kind == OptionKind::Choice
                       ? std::string(row.choiceNames[static_cast<std::size_t>(value)])
                       : std::to_string(value));
  }
}

}  // namespace tavorin
