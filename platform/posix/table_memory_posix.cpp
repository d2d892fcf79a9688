#include "platform/posix/table_memory_posix.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace tavorin {

namespace {

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

}  // namespace

LargePageTableMemory& LargePageTableMemory::Instance() {
  static LargePageTableMemory memory;
  return memory;
}

void* LargePageTableMemory::Take(std::size_t bytes) {
  if (bytes < kLargePage) return std::calloc(bytes, 1);
  const std::size_t size = RoundUp(bytes, kLargePage);
  // Mapped a large page longer, then trimmed to an aligned start: a large
  // page can only back an aligned stretch.
  void* mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = RoundUp(start, kLargePage);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::size_t tail = kLargePage - (aligned - start);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* at = reinterpret_cast<void*>(aligned);
  // Only advice: where the kernel gives no large pages, small ones serve.
  ::madvise(at, size, MADV_HUGEPAGE);
  return at;
}

void LargePageTableMemory::Give(void* at, std::size_t bytes) {
  if (at == nullptr) return;
  if (bytes < kLargePage) {
    std::free(at);
    return;
  }
  ::munmap(at, RoundUp(bytes, kLargePage));
}

}  // namespace tavorin
