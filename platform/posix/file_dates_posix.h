#pragma once

#include <cstdint>
#include <string>

#include "core/file_order.h"

namespace tavorin {

// Seconds the local clock was ahead of UTC at that instant, by the zone
// rules the C library knows (TZ, /etc/localtime).
std::int64_t PosixUtcOffset(std::int64_t unixSeconds);

// Dates of files on a Linux file system. The date taken is read only from
// regular files, opened read-only and without waiting, so a pipe or device
// among the files cannot stall the reading; the file is never written.
class PosixFileDateReader final : public FileDateReader {
 public:
  FileDates Read(const std::string& path, bool wantTaken) override;
};

}  // namespace tavorin
