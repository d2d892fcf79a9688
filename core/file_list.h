#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tavorin {

struct FileListChange {
  enum class Kind { Replaced, Inserted, Deleted, Reset };
  Kind kind;
  std::size_t index;  // meaningless for Reset
};

// The ordered list of chosen paths. It is the truth; a view only mirrors
// it, told of every change through the observer so it can decide how often
// to repaint.
class FileList {
 public:
  using Observer = std::function<void(const FileListChange&)>;

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const std::string& At(std::size_t index) const { return entries_.at(index); }
  const std::vector<std::string>& Entries() const { return entries_; }

  void Replace(std::size_t index, std::string entry);
  void Insert(std::size_t index, std::string entry);
  void Delete(std::size_t index);
  void Clear();
  void Assign(std::vector<std::string> entries);

  void SetObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  void Notify(FileListChange::Kind kind, std::size_t index);

  std::vector<std::string> entries_;
  Observer observer_;
};

}  // namespace tavorin
