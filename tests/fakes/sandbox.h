/*
 * Lets a test lay out files by relative path and run a batch through Fs() without knowing which
 * disk is beneath. Path builds the full names, and FakeSandbox sends its file calls through it to
 * the one fake disk it owns.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "tests/fakes/fake_file_system.h"

namespace tavorin::testing {

// A folder to run batches in, on the fake or on a real disk, so the same
// cases check both. Relative paths use "/".
class Sandbox {
 public:
  virtual ~Sandbox() = default;
  virtual std::string Root() const = 0;  // no trailing separator
  virtual char Separator() const { return '/'; }
  virtual void MakeFile(const std::string& rel, const std::string& content) = 0;
  virtual void MakeDirectory(const std::string& rel) = 0;
  virtual void RemoveFile(const std::string& rel) = 0;
  virtual std::vector<std::string> Files(const std::string& relDirectory) = 0;
  virtual std::string Read(const std::string& rel) = 0;
  virtual FileSystem& Fs() = 0;

  std::string Path(const std::string& rel) const {
    std::string path = Root();
    path += Separator();
    // With root "/pics", "sub/a.jpg" becomes "/pics/sub/a.jpg"; an empty `rel` leaves the
    // separator at the end.
    for (char c : rel) path += c == '/' ? Separator() : c;
    return path;
  }
};

class FakeSandbox : public Sandbox {
 public:
  // The fake's Move fails when the target's folder has no entry, so the root must exist first.
  FakeSandbox() { fs_.AddDirectory("/pics"); }
  std::string Root() const override { return "/pics"; }
  void MakeFile(const std::string& rel, const std::string& content) override {
    fs_.AddFile(Path(rel), content);
  }
  void MakeDirectory(const std::string& rel) override { fs_.AddDirectory(Path(rel)); }
  void RemoveFile(const std::string& rel) override { fs_.Remove(Path(rel)); }
  std::vector<std::string> Files(const std::string& relDirectory) override {
    // Path("") would give "/pics/", which equals no file's folder part.
    return fs_.FilesIn(relDirectory.empty() ? Root() : Path(relDirectory));
  }
  std::string Read(const std::string& rel) override { return fs_.Content(Path(rel)); }
  FileSystem& Fs() override { return fs_; }

 private:
  FakeFileSystem fs_;
};

}  // namespace tavorin::testing
