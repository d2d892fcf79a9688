#pragma once

#include "ui/form_view.h"

namespace tavorin {

// The process's working directory, which is also how the Open dialog and the
// settings remember the last folder.
class Win32Workspace final : public Workspace {
 public:
  std::string CurrentDirectory() override;
  bool SetCurrentDirectory(const std::string& path) override;
};

}  // namespace tavorin
