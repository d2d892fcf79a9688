#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace tavorin {

// The folders a batch has met, under every spelling it met them by ("a/b"
// and "a/./b" are one folder). The folders themselves belong to the caller.
template <typename Folder>
class FolderSpellings {
 public:
  Folder* Find(std::string_view spelling) {
    // A batch mostly works in one folder: the last one asked for is
    // answered without building a string per call.
    if (last_ != nullptr && spelling == lastSpelling_) return last_;
    const auto it = bySpelling_.find(std::string(spelling));
    if (it == bySpelling_.end()) return nullptr;
    Remember(it->first, it->second);
    return it->second;
  }

  // `spelling` is not known yet.
  void Add(std::string_view spelling, Folder* folder) {
    const auto it = bySpelling_.emplace(std::string(spelling), folder).first;
    Remember(it->first, folder);
  }

  // Every spelling of `folder`.
  void Forget(const Folder* folder) {
    if (last_ == folder) Remember({}, nullptr);
    std::erase_if(bySpelling_, [folder](const auto& entry) { return entry.second == folder; });
  }

  void Clear() {
    Remember({}, nullptr);
    bySpelling_.clear();
  }

 private:
  void Remember(std::string_view spelling, Folder* folder) {
    lastSpelling_ = spelling;
    last_ = folder;
  }

  std::string lastSpelling_;
  Folder* last_ = nullptr;
  std::unordered_map<std::string, Folder*> bySpelling_;
};

}  // namespace tavorin
