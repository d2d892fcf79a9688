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
  char* const base = static_cast<char*>(mapped);
  const std::size_t skip =
      (kLargePage - reinterpret_cast<std::uintptr_t>(mapped) % kLargePage) % kLargePage;
  char* const at = base + skip;
  if (skip > 0) ::munmap(base, skip);
  ::munmap(at + size, kLargePage - skip);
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
