#pragma once

#include <cstddef>
#include <cstdlib>

namespace tavorin {

// Where a large hash table's memory comes from. A table probed at random
// misses the processor's address cache on nearly every probe once it spans
// thousands of pages; a platform can hand out memory mapped in large pages
// instead, which a folder of 100,000 names probes markedly faster.
class TableMemory {
 public:
  virtual ~TableMemory() = default;
  // `bytes` of zeroed memory aligned for any type, or nullptr.
  virtual void* Take(std::size_t bytes) = 0;
  // Returns what Take gave, with the same size.
  virtual void Give(void* at, std::size_t bytes) = 0;

  // The heap's: calloc leaves large blocks to fresh pages the system has
  // already zeroed, so a table costs no pass of its own to clear.
  static TableMemory& Heap();
};

class HeapTableMemory final : public TableMemory {
 public:
  void* Take(std::size_t bytes) override { return std::calloc(bytes, 1); }
  void Give(void* at, std::size_t) override { std::free(at); }
};

inline TableMemory& TableMemory::Heap() {
  static HeapTableMemory heap;
  return heap;
}

}  // namespace tavorin
