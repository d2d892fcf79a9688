// libFuzzer target for the date reader: any bytes, as any file could hold.
// The first byte picks the read limits, so that small inputs also reach
// the reads beyond the head that large files need.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/date_taken.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  tavorin::DateReadLimits limits;
  if (pick & 1) {
    static constexpr std::size_t kHeads[] = {0, 16, 100, 1024};
    static constexpr std::size_t kBlocks[] = {1, 8, 64, 700};
    limits.headBytes = kHeads[(pick >> 1) & 3];
    limits.blockBytes = kBlocks[(pick >> 3) & 3];
  }
  tavorin::MemorySource file(std::span(data + 1, size - 1));
  // A zone far from UTC, so that conversions near the ends of the range run.
  const auto date = tavorin::ReadDateTaken(
      file, [](std::int64_t) -> std::int64_t { return -14 * 3600; }, limits);
  if (date) (void)tavorin::FormatLocalTime(*date);
  return 0;
}
