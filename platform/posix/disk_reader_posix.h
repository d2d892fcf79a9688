#pragma once

#include "core/preview.h"

namespace tavorin {

// Reads folders for the preview as the Linux file system answers the batch:
// every entry that is not a folder counts, links included.
class PosixDiskReader final : public DiskReader {
 public:
  bool ReadFolder(const std::string& folder, Listing& listing) override;
  std::string WhyFoldersRefuse(const std::string& fromFolder, const std::string& toFolder) override;
  std::size_t MaxNameLength() const override;
};

}  // namespace tavorin
