#pragma once

#include <string>

#include "core/file_system.h"

namespace tavorin {

// The Windows file system through the wildcard search and MoveFileA. The
// search sees patterns where the batch means names, so every name it returns
// is checked against the literal text before it counts.
class Win32FileSystem final : public FileSystem {
 public:
  bool FileExists(const std::string& path) override;
  bool StemExists(const std::string& stem) override;
  bool Move(const std::string& from, const std::string& to) override;
};

// The file-name part of a Windows path: after the last "\" or "/", and after
// a drive's ":" ("C:x").
std::string Win32FileName(const std::string& path);

// Whether `name` is what the probe "stem.*" is after: the stem itself or the
// stem followed by "." and anything, ASCII letters folded.
bool NameMatchesStem(const std::string& name, const std::string& stemName);

}  // namespace tavorin
