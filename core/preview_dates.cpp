#include "core/preview_dates.h"

#include <string>
#include <unordered_map>

namespace tavorin {

std::string OrderDateText(const DatedFile& file, SortKey key) {
  switch (file.source) {
    case DateSource::None: return "no date";
    case DateSource::Taken: return FormatLocalTime(file.date);
    case DateSource::Modified:
      // Under Date Modified every date is one; under Date Taken it says why
      // the file is where it is.
      return FormatLocalTime(file.date) + (key == SortKey::DateTaken ? " (modified)" : "");
  }
  return {};
}

void AddOrderDates(Preview& preview, SortKey key, const std::vector<DatedFile>& files) {
  if (key != SortKey::DateTaken && key != SortKey::DateModified) return;
  preview.dateTitle = key == SortKey::DateTaken ? "Date taken" : "Date modified";
  std::unordered_map<std::string, std::string> dates;
  dates.reserve(files.size());
  for (const DatedFile& file : files) dates.emplace(file.path, OrderDateText(file, key));
  // A skipped number's row names a file outside the list: it has no date.
  for (PreviewRow& row : preview.rows)
    if (const auto it = dates.find(row.path); it != dates.end()) row.date = it->second;
}

}  // namespace tavorin
