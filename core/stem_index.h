#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/table_memory.h"

namespace tavorin {

// The names of one folder's files, held so that the "stem.*" question is
// answered without reading the folder again: a name answers for itself and
// for every part of it before a dot ("a.b.jpg" answers "a.b" and "a" too),
// with "A"-"Z" folded. A backend builds one per folder at the start of a
// batch and keeps it in step with the folder. The table grows with the names
// added, never with what a file system claims about the folder beforehand.
class StemIndex {
 public:
  // An index that `keepsNumbers` holds a number with each whole name, in
  // the name's own slot, so that asking for it costs no further search or
  // cache line; those slots are twice the size.
  explicit StemIndex(TableMemory& memory = TableMemory::Heap(), bool keepsNumbers = false);
  ~StemIndex();
  StemIndex(const StemIndex&) = delete;
  StemIndex& operator=(const StemIndex&) = delete;

  // `number` is what the backend knows the file by (its number on its
  // volume), or 0; an index that keeps no numbers drops it.
  void Add(std::string_view name, std::uint64_t number = 0);
  // `name` must be one that was added; a name never added would take its
  // prefixes away from the names that share them.
  void Remove(std::string_view name);
  // For a file that has just taken `name`, from a backend that keeps the
  // index in step: the name is added, without a number, unless it is held
  // already, when it keeps its count and loses its number (it is another
  // file's now). True when it was added.
  bool AddIfAbsent(std::string_view name);
  // Removes `name` where it is held; true when it was.
  bool RemoveIfHeld(std::string_view name);
  // The number `name` was added with; 0 when it was added without one, has
  // been taken by another file since (AddIfAbsent), or shares its key with
  // another name held.
  std::uint64_t NumberOf(std::string_view name) const;
  // True when some name held is `stem` or `stem` + "." + anything.
  bool Contains(std::string_view stem) const;
  // True when `name` itself, byte for byte, is held. AddIfAbsent and
  // RemoveIfHeld look first in the same way, so that news of a change heard
  // twice counts once.
  bool HasName(std::string_view name) const;

  // A name's key: two independent hashes of its bytes, 64 and 32 bits.
  // 96 bits make a chance collision (about 1 in 10^18 for a folder of
  // 100,000 photos) far rarer than a disk error, and let the index hold no
  // strings at all: 16 bytes a slot, no allocation per name, so a batch
  // touches few cache lines per file.
  struct Key {
    std::uint64_t a = 0;  // never 0: that marks an empty slot
    std::uint32_t b = 0;
    bool operator==(const Key&) const = default;
  };

 private:
  struct Slot {
    std::uint64_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t count = 0;
    bool Used() const { return a != 0; }
    bool Holds(const Key& key) const { return a == key.a && b == key.b; }
  };
  static_assert(sizeof(Slot) == 16);

  // Counts per key in one open-addressed table; a key whose count falls to
  // zero leaves it.
  class Table {
   public:
    Table(TableMemory& memory, bool keepsNumbers);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool KeepsNumbers() const { return shift_ != kPlainShift; }
    // Slot `i`, and in a table that keeps numbers, the number after it.
    Slot& At(std::size_t i) const { return *reinterpret_cast<Slot*>(slots_ + (i << shift_)); }
    std::uint64_t& NumberAt(std::size_t i) const {
      return *reinterpret_cast<std::uint64_t*>(slots_ + (i << shift_) + sizeof(Slot));
    }
    std::size_t Find(const Key& key) const;
    // Counts the key once more; its slot.
    std::size_t Raise(const Key& key);
    // Counts it once less, where it is held; at slot `i`, which is.
    void Lower(const Key& key);
    void Lower(std::size_t i);

   private:
    static constexpr std::size_t kPlainShift = 4;  // log2 of a slot's size
    void Erase(std::size_t i);
    void Rebuild(std::size_t liveKeys);
    char* Allocate(std::size_t count) const;

    TableMemory& memory_;
    std::size_t shift_;  // 4, or 5 with a number after each slot
    char* slots_ = nullptr;
    std::size_t capacity_ = 0;  // a power of two
    std::size_t used_ = 0;      // slots taken
  };

  // Two tables, so that only whole names pay for the room a number takes:
  // most keys are stems, and a table half the size stays in the processor's
  // cache where a larger one is fetched from memory on nearly every probe.
  Table folded_;  // every stem and whole name, "A"-"Z" folded
  Table exact_;   // every whole name byte for byte, with its number
};

}  // namespace tavorin
