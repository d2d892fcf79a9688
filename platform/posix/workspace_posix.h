#pragma once

#include <string>
#include <string_view>

#include "ui/command_line.h"
#include "ui/form_view.h"

namespace tavorin {

class PosixWorkspace final : public Workspace {
 public:
  std::string CurrentDirectory() override;
  bool SetCurrentDirectory(const std::string& path) override;
};

// `path` as a full path, as a file manager would hand it over: a relative
// path is taken from `workingDirectory`, and "." components and doubled
// slashes are dropped. ".." stays, since through a symbolic link it does not
// mean the folder above. Without a working directory (it was removed) a
// relative path stays as it is.
std::string FullPath(std::string_view path, std::string_view workingDirectory);

// What a path names, for the command line: nothing (not even a dangling
// link), a folder (or a link to one), or something that can be listed.
PathKind KindOfPath(const std::string& path);

}  // namespace tavorin
