#pragma once

#include <stdlib.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/file_system_posix.h"
#include "tests/fakes/sandbox.h"

namespace tavorin::testing {

// A fresh folder under `base` (the system's temporary folder by default),
// removed with everything in it afterwards.
class DiskSandbox : public Sandbox {
 public:
  explicit DiskSandbox(std::string base = {}) {
    if (base.empty()) base = std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/tavorin-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = pattern;
  }
  ~DiskSandbox() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string Root() const override { return root_; }
  void MakeFile(const std::string& rel, const std::string& content) override {
    std::ofstream(Path(rel), std::ios::binary) << content;
  }
  void MakeDirectory(const std::string& rel) override {
    std::filesystem::create_directories(Path(rel));
  }
  void RemoveFile(const std::string& rel) override { std::filesystem::remove(Path(rel)); }
  std::vector<std::string> Files(const std::string& relDirectory) override {
    std::vector<std::string> names;
    const std::string dir = relDirectory.empty() ? root_ : Path(relDirectory);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (!entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const std::string& rel) override {
    std::ifstream in(Path(rel), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  FileSystem& Fs() override { return fs_; }
  PosixFileSystem& Posix() { return fs_; }

 private:
  std::string root_;
  PosixFileSystem fs_;
};

}  // namespace tavorin::testing
