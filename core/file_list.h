#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tavorin {

struct FileListChange {
  enum class Kind { Replaced, Inserted, Deleted, Reset, Moved };
  Kind kind;
  std::size_t index;     // meaningless for Reset; for Moved, where it went
  std::size_t from = 0;  // for Moved: where it was; entries between shift by one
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
  // Takes the entry at `from` out and puts it back at `to`, the entries in
  // between shifting by one: a rotation, so it costs the distance moved and
  // not the length of the list.
  void Move(std::size_t from, std::size_t to);
  void Clear();
  void Assign(std::vector<std::string> entries);
  // Empties the list and hands its entries over without copying them.
  std::vector<std::string> TakeEntries();

  void SetObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  void Notify(FileListChange::Kind kind, std::size_t index);

  std::vector<std::string> entries_;
  Observer observer_;
};

}  // namespace tavorin
