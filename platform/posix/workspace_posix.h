#pragma once

#include "ui/form_view.h"

namespace tavorin {

class PosixWorkspace final : public Workspace {
 public:
  std::string CurrentDirectory() override;
  bool SetCurrentDirectory(const std::string& path) override;
};

}  // namespace tavorin
