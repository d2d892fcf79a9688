/*
 * Gives each path the date its sort key needs, then sorts the results. OrderFiles runs both steps:
 * DateFile asks the reader and stores the outcome, and SortDatedFiles compares those stored values
 * and never calls the reader. Both steps need the same key, since orderValue is on the local clock
 * for one date key and in UTC for the other.
 */
#include "core/file_order.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/natural_order.h"

namespace tavorin {

NameLess AsciiNameLess() {
  return [](const std::string& a, const std::string& b) { return LessIgnoreAsciiCase(a, b); };
}

DatedFile DateFile(std::string path, SortKey key, FileDateReader& reader) {
  DatedFile file;
  file.path = std::move(path);
  if (key != SortKey::DateTaken && key != SortKey::DateModified) return file;
  const FileDates dates = reader.Read(file.path, key == SortKey::DateTaken);
  if (key == SortKey::DateTaken && dates.taken) {
    file.source = DateSource::Taken;
    file.date = *dates.taken;
    file.orderValue = dates.taken->milliseconds;
  } else if (dates.modified) {
    file.source = DateSource::Modified;
    file.date = dates.modified->local;
    // Under DateTaken this value is compared with camera times, so it must be local too: modified
    // at 10:00 UTC with clocks two hours ahead, the file ranks as 12:00.
    file.orderValue = key == SortKey::DateTaken ? dates.modified->local.milliseconds
                                                : dates.modified->utcMilliseconds;
  }
  return file;
}

void SortDatedFiles(std::vector<DatedFile>& files, SortKey key, const NameLess& nameLess) {
  switch (key) {
    case SortKey::Name:
      std::stable_sort(files.begin(), files.end(), [&](const DatedFile& a, const DatedFile& b) {
        return nameLess(a.path, b.path);
      });
      return;
    case SortKey::NaturalName:
      std::stable_sort(files.begin(), files.end(), [](const DatedFile& a, const DatedFile& b) {
        return NaturalNameLess(a.path, b.path);
      });
      return;
    case SortKey::DateTaken:
    case SortKey::DateModified:
      std::stable_sort(files.begin(), files.end(), [&](const DatedFile& a, const DatedFile& b) {
        const bool datedA = a.source != DateSource::None, datedB = b.source != DateSource::None;
        // Decided before orderValue is looked at, because an undated file holds 0 there and would
        // otherwise rank as 1970.
        if (datedA != datedB) return datedA;
        if (datedA && a.orderValue != b.orderValue) return a.orderValue < b.orderValue;
        return nameLess(a.path, b.path);
      });
      return;
  }
}

std::vector<DatedFile> OrderFiles(std::vector<std::string> paths, SortKey key,
                                  FileDateReader& reader, const NameLess& nameLess) {
  std::vector<DatedFile> files;
  files.reserve(paths.size());
  for (std::string& path : paths) files.push_back(DateFile(std::move(path), key, reader));
  SortDatedFiles(files, key, nameLess);
  return files;
}

}  // namespace tavorin
