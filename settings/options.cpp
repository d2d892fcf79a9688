#include "settings/options.h"

namespace tavorin {

namespace {

using K = OptionKind;

// clang-format off
constexpr OptionRow kOptionTable[] = {
    {.key = "SortByName",      .kind = K::Flag,  .defaultValue = 0, .flag = &Options::sortByName,          .readOrder = 1},
    {.key = "CodeNumber",      .kind = K::Width, .defaultValue = 2, .number = &Options::width,             .readOrder = 2},
    {.key = "Lowercase",       .kind = K::Flag,  .defaultValue = 0, .flag = &Options::lowercaseExtension,  .readOrder = 3},
    {.key = "LetterNumbering", .kind = K::Flag,  .defaultValue = 0, .flag = &Options::letters,             .readOrder = 5},
    {.key = "Confirmation",    .kind = K::Flag,  .defaultValue = 1, .flag = &Options::confirmBeforeRename, .readOrder = 4},
};
// clang-format on

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptionTable; }

int OptionValue(const Options& options, const OptionRow& row) {
  if (row.flag != nullptr) return options.*row.flag ? 1 : 0;
  return options.*row.number;
}

void SetOptionValue(Options& options, const OptionRow& row, int value) {
  if (row.flag != nullptr)
    options.*row.flag = value != 0;
  else
    options.*row.number = value;
}

Options::Options() {
  for (const OptionRow& row : kOptionTable) SetOptionValue(*this, row, row.defaultValue);
}

}  // namespace tavorin
