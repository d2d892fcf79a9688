/*
 * Gives a test a folder of its own on the real disk and deletes it with everything in it when the
 * object goes. The constructor settles the root path, and the helpers work on names relative to
 * it. Tests run the file system under test through Fs or Win32Fs, then look at the outcome with
 * Files and Read, which call Windows directly and so do not depend on the code being tested.
 */
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/file_system_win32.h"
#include "platform/win32/win32_api.h"
#include "tests/fakes/sandbox.h"

namespace tavorin::testing {

// A fresh folder in the Windows temporary folder, spoken to through the A
// functions only, so names travel as the program's own bytes do.
class Win32Sandbox : public Sandbox {
 public:
  Win32Sandbox() {
    char temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    std::string base(temp, length);
    if (!base.empty() && base.back() == '\\') base.pop_back();
    // Shared by all sandboxes of the process, so two alive at once get different names. If a
    // folder is left over from an earlier process with the same id, CreateDirectoryA fails and the
    // next number is tried.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      root_ = base + "\\tavorin-test-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++counter);
      if (CreateDirectoryA(root_.c_str(), nullptr)) return;
    }
    throw std::runtime_error("no sandbox folder");
  }
  ~Win32Sandbox() override { RemoveTree(root_); }

  std::string Root() const override { return root_; }
  char Separator() const override { return '\\'; }
  void MakeFile(const std::string& rel, const std::string& content) override {
    // CREATE_ALWAYS empties a file that already exists, so calling this again replaces the
    // content.
    HANDLE file = CreateFileA(Path(rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + rel);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
  }
  void MakeDirectory(const std::string& rel) override {
    CreateDirectoryA(Path(rel).c_str(), nullptr);
  }
  void RemoveFile(const std::string& rel) override { DeleteAnyLength(Path(rel)); }
  std::vector<std::string> Files(const std::string& relDirectory) override {
    const std::string dir = relDirectory.empty() ? root_ : Path(relDirectory);
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      // Skipping directories also drops "." and "..". The sort below gives a fixed order to
      // compare with, whatever order the file system lists names in.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const std::string& rel) override {
    HANDLE file = CreateFileA(Path(rel).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The marker tells a file that cannot be opened from an empty one, which reads as "".
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    // A successful read of zero bytes marks the end. A file of 5000 bytes takes reads of 4096, 904
    // and 0.
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
      content.append(buffer, got);
    CloseHandle(file);
    return content;
  }
  FileSystem& Fs() override { return fs_; }
  Win32FileSystem& Win32Fs() { return fs_; }

 private:
  // Wine's MoveFileA makes paths longer than MAX_PATH, which its
  // DeleteFileA cannot remove; the wide function takes them in their long
  // form.
  static void DeleteAnyLength(const std::string& path) {
    if (DeleteFileA(path.c_str())) return;
    // The length -1 makes the size count the final NUL, so a path of 4 plain letters gives 5. The
    // extra NUL in the wide string does no harm, since c_str is read up to the first one.
    const int size = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), size);
    DeleteFileW((L"\\\\?\\" + wide).c_str());
  }

  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = data.cFileName;
        // Following "." would recurse without end, and ".." would climb out and delete the
        // sandbox's neighbours.
        if (name == "." || name == "..") continue;
        const std::string path = dir + "\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(path);
        else
          DeleteAnyLength(path);
      } while (FindNextFileA(search, &data));
      // The search must be closed first, since its open handle can keep the folder from being
      // removed. RemoveDirectoryA takes only empty folders, hence the contents go before it.
      FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
  }

  std::string root_;
  Win32FileSystem fs_;
};

}  // namespace tavorin::testing
