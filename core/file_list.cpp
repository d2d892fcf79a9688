/*
 * Edits an ordered vector of strings and tells the observer of an edit once the vector holds its
 * new contents. A call rejected for its index changes nothing and notifies nobody. Clear, Assign
 * and TakeEntries swap out the whole contents, so they report a single Reset.
 */
#include "core/file_list.h"

#include <algorithm>
#include <stdexcept>

namespace tavorin {

void FileList::Replace(std::size_t index, std::string entry) {
  entries_.at(index) = std::move(entry);
  Notify(FileListChange::Kind::Replaced, index);
}

void FileList::Insert(std::size_t index, std::string entry) {
  // An index equal to the size is allowed and appends.
  if (index > entries_.size()) throw std::out_of_range("FileList::Insert");
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
  Notify(FileListChange::Kind::Inserted, index);
}

void FileList::Delete(std::size_t index) {
  if (index >= entries_.size()) throw std::out_of_range("FileList::Delete");
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  Notify(FileListChange::Kind::Deleted, index);
}

void FileList::Move(std::size_t from, std::size_t to) {
  if (from >= entries_.size() || to >= entries_.size()) throw std::out_of_range("FileList::Move");
  if (from == to) return;
  const auto at = [this](std::size_t i) {
    return entries_.begin() + static_cast<std::ptrdiff_t>(i);
  };
  if (from > to) {
    // With a b c d, from 3 and to 1, this rotates b c d so that d comes first: a d b c.
    std::rotate(at(to), at(from), at(from + 1));
  } else {
    std::rotate(at(from), at(from + 1), at(to + 1));
  }
  // Called directly because Notify has no way to pass `from`.
  if (observer_) observer_({FileListChange::Kind::Moved, to, from});
}

void FileList::Clear() {
  entries_.clear();
  Notify(FileListChange::Kind::Reset, 0);
}

void FileList::Assign(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  Notify(FileListChange::Kind::Reset, 0);
}

std::vector<std::string> FileList::TakeEntries() {
  std::vector<std::string> entries = std::move(entries_);
  entries_.clear();
  Notify(FileListChange::Kind::Reset, 0);
  return entries;
}

void FileList::Notify(FileListChange::Kind kind, std::size_t index) {
  if (observer_) observer_({kind, index});
}

}  // namespace tavorin
