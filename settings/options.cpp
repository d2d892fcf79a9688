#include "settings/options.h"

namespace tavorin {

namespace {

using K = OptionKind;

// In the order of SortKey's values. Names rather than numbers, so that the
// stored text says what it means and a key added later cannot be mistaken
// for another by an older version.
constexpr std::string_view kSortKeyNames[] = {"Name", "NaturalName", "DateTaken", "DateModified"};

// SortKey is written last: older versions read the six values they know and
// never look at it.
// clang-format off
constexpr OptionRow kOptionTable[] = {
    {.key = "SortByName",      .kind = K::Flag,   .defaultValue = 0, .flag = &Options::sortByName,          .readOrder = 1},
    {.key = "CodeNumber",      .kind = K::Width,  .defaultValue = 2, .number = &Options::width,             .readOrder = 2},
    {.key = "Lowercase",       .kind = K::Flag,   .defaultValue = 0, .flag = &Options::lowercaseExtension,  .readOrder = 3},
    {.key = "LetterNumbering", .kind = K::Flag,   .defaultValue = 0, .flag = &Options::letters,             .readOrder = 5},
    {.key = "Confirmation",    .kind = K::Flag,   .defaultValue = 1, .flag = &Options::confirmBeforeRename, .readOrder = 4},
    {.key = "SortKey",         .kind = K::Choice, .defaultValue = 0, .readOrder = 6,
     .choice = &Options::sortKey, .choiceNames = kSortKeyNames},
};
// clang-format on

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptionTable; }

int OptionValue(const Options& options, const OptionRow& row) {
  if (row.flag != nullptr) return options.*row.flag ? 1 : 0;
  if (row.choice != nullptr) return static_cast<int>(options.*row.choice);
  return options.*row.number;
}

void SetOptionValue(Options& options, const OptionRow& row, int value) {
  if (row.flag != nullptr) {
    options.*row.flag = value != 0;
  } else if (row.choice != nullptr) {
    const bool known = value >= 0 && static_cast<std::size_t>(value) < row.choiceNames.size();
    options.*row.choice = static_cast<SortKey>(known ? value : row.defaultValue);
  } else {
    options.*row.number = value;
  }
}

Options::Options() {
  for (const OptionRow& row : kOptionTable) SetOptionValue(*this, row, row.defaultValue);
}

}  // namespace tavorin
