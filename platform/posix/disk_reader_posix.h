#pragma once

#include "core/preview.h"

namespace tavorin {

// Reads folders for the preview as the Linux file system answers the batch:
// every entry that is not a folder counts, links included.
class PosixDiskReader final : public DiskReader {
 public:
  bool ReadFolder(const std::string& folder, std::string& identity,
                  std::vector<std::string>& names) override;
  std::string WhyMoveFails(const std::string& from, const std::string& to,
                           bool targetFreed) override;
};

}  // namespace tavorin
