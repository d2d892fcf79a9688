#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date_taken.h"

namespace tavorin {

// What a checked sort item orders new files by.
enum class SortKey { Name, NaturalName, DateTaken, DateModified };

struct ModifiedTime {
  std::int64_t utcMilliseconds = 0;  // since 1970-01-01 UTC
  LocalTime local;                   // the same instant on the local clock
};

struct FileDates {
  std::optional<LocalTime> taken;
  std::optional<ModifiedTime> modified;
};

// The dates of files on disk; each platform has its own.
class FileDateReader {
 public:
  virtual ~FileDateReader() = default;
  // The modification time of `path`, and with `wantTaken` the date it was
  // taken; what the file does not say or cannot be read stays empty.
  virtual FileDates Read(const std::string& path, bool wantTaken) = 0;
};

enum class DateSource {
  None,      // no date: ordered by name after the files with one
  Taken,     // the date the file says it was taken
  Modified,  // its modification time
};

// A file with the date it is ordered by.
struct DatedFile {
  std::string path;
  DateSource source = DateSource::None;
  LocalTime date;  // on the local clock, as the preview shows it
  // Milliseconds the file is ordered by: the local clock for Date Taken,
  // since cameras record no zone; UTC for Date Modified, so that files
  // changed around a change to summer time keep the order they came about.
  std::int64_t orderValue = 0;
};

// The order of the staging list; ties of every other key fall back to it.
using NameLess = std::function<bool(const std::string&, const std::string&)>;
NameLess AsciiNameLess();

// The date `key` orders `path` by: for Date Taken, the date taken or else
// the modification time; for Date Modified, the modification time; nothing
// is read for the name keys. One file at a time, so long work can report
// progress and stop between files.
DatedFile DateFile(std::string path, SortKey key, FileDateReader& reader);

// Sorts stably by `key`; files of equal date, and dated files among
// themselves for the name keys, keep the order `nameLess` gives them.
void SortDatedFiles(std::vector<DatedFile>& files, SortKey key,
                    const NameLess& nameLess = AsciiNameLess());

std::vector<DatedFile> OrderFiles(std::vector<std::string> paths, SortKey key,
                                  FileDateReader& reader,
                                  const NameLess& nameLess = AsciiNameLess());

}  // namespace tavorin
