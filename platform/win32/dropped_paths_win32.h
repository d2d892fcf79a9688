#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace tavorin {

// Releases a drop handle however the handler ends.
class DropRelease {
 public:
  explicit DropRelease(HDROP drop) : drop_(drop) {}
  ~DropRelease() { DragFinish(drop_); }
  DropRelease(const DropRelease&) = delete;
  DropRelease& operator=(const DropRelease&) = delete;

 private:
  HDROP drop_;
};

// Every path of a drop, in the program's code page, whole however long.
std::vector<std::string> DroppedPaths(HDROP drop);

}  // namespace tavorin
