#pragma once

#include <cstddef>

#include "core/table_memory.h"

namespace tavorin {

// Tables of a large page or more are mapped on their own, aligned to a
// large page and marked for the kernel to back with large pages where it
// may (transparent huge pages in "madvise" mode, as Debian ships them);
// smaller ones come from the heap.
class LargePageTableMemory final : public TableMemory {
 public:
  void* Take(std::size_t bytes) override;
  void Give(void* at, std::size_t bytes) override;

  static LargePageTableMemory& Instance();

 private:
  static constexpr std::size_t kLargePage = std::size_t{2} << 20;
};

}  // namespace tavorin
