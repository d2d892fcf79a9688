#pragma once

#include <vector>

#include "core/file_order.h"
#include "core/preview.h"

namespace tavorin {

// The date a file was ordered by, as the preview shows it: the date taken,
// or for a file without one under Date Taken its modification time marked
// "(modified)"; "no date" when it had neither.
std::string OrderDateText(const DatedFile& file, SortKey key);

// Gives `preview` its date column: each row of a file in `files` shows the
// date `key` ordered it by. Nothing changes for the name keys.
void AddOrderDates(Preview& preview, SortKey key, const std::vector<DatedFile>& files);

}  // namespace tavorin
