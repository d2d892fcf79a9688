#pragma once

#include "core/preview.h"

namespace tavorin {

// Reads folders for the preview with the wildcard search the batch's own
// file system uses.
class Win32DiskReader final : public DiskReader {
 public:
  bool ReadFolder(const std::string& folder, Listing& listing) override;
  std::string WhyFoldersRefuse(const std::string& fromFolder, const std::string& toFolder) override;
  // What Windows refuses in any folder, whatever the volume: the batch's
  // file system refuses the same names.
  std::string WhyNameRefused(const std::string& name) const override;
};

}  // namespace tavorin
