#pragma once

#include <cstdint>
#include <string>

#include "core/file_order.h"

namespace tavorin {

// Seconds the local clock was ahead of UTC at that instant, by the rules of
// the time zone Windows is set to.
std::int64_t Win32UtcOffset(std::int64_t unixSeconds);

// Dates of files on Windows, as the Linux program reads them. The date
// taken is read only from disk files (no pipes, consoles or devices),
// opened for reading while letting others read, write and delete them, so
// a file another program holds open is read all the same; the file is
// never written.
class Win32FileDateReader final : public FileDateReader {
 public:
  FileDates Read(const std::string& path, bool wantTaken) override;
};

}  // namespace tavorin
