#pragma once

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A folder below `root` whose path is longer than PATH_MAX, made a piece
// at a time; returns its path and leaves `fd` open on it. Remove it with
// RemoveDeepFolder: the sandbox's own clean-up stops at PATH_MAX.
inline std::string MakeDeepFolder(const std::string& root, int& fd) {
  fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = root;
  const std::string piece(200, 'd');
  while (fd >= 0 && path.size() <= PATH_MAX + 200) {
    ::mkdirat(fd, piece.c_str(), 0755);
    const int next = ::openat(fd, piece.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    path += "/" + piece;
  }
  return path;
}
inline void RemoveDeepFolder(const std::string& root) {
  // rm walks by handles.
  std::system(("rm -rf '" + root + "/" + std::string(200, 'd') + "'").c_str());
}
// Writes a file through a folder handle.
inline bool MakeFileAt(int dir, const char* name, const std::string& content) {
  const int fd = ::openat(dir, name, O_CREAT | O_EXCL | O_WRONLY, 0644);
  if (fd < 0) return false;
  const bool written =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ::close(fd);
  return written;
}

}  // namespace tavorin::testing
