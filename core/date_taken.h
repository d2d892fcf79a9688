#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace tavorin {

// A reading of a wall clock: milliseconds since 1970-01-01 00:00:00 on that
// clock, whatever its time zone. Cameras record the time this way, with no
// zone, so this is what photos are ordered by.
struct LocalTime {
  std::int64_t milliseconds = 0;
  friend auto operator<=>(const LocalTime&, const LocalTime&) = default;
};

// The calendar date and time, or nothing when it is no real date (a month
// 13, a 30 February, a year outside 1-9999).
std::optional<LocalTime> LocalTimeFromCivil(int year, int month, int day, int hour, int minute,
                                            int second, int millisecond = 0);

// "2026-07-12 18:15:03", with ".250" when the milliseconds are not zero.
std::string FormatLocalTime(LocalTime time);

// How far local clocks were ahead of UTC, in seconds, at an instant given in
// seconds since 1970-01-01 UTC. Each platform supplies its own; the rules
// of a zone (summer time then, not now) are the platform's knowledge.
using UtcOffset = std::function<std::int64_t(std::int64_t unixSeconds)>;

LocalTime LocalTimeFromUtc(std::int64_t unixSeconds, int millisecond, const UtcOffset& utcOffset);

// Random access to the bytes of one file, read only.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Copies up to out.size() bytes from `offset`; returns how many, fewer
  // only at the end of the file or when the file cannot be read.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// The most the reader asks of one file, in bytes and in calls, however the
// file is built: its first read is the head, later ones fetch small blocks
// where offsets in the file point.
struct DateReadLimits {
  std::size_t headBytes = std::size_t{16} * 1024;
  std::size_t blockBytes = 4096;
  std::size_t totalBytes = std::size_t{256} * 1024;
  int reads = 48;
};

// When a photo or video was taken, from what the file says of itself:
// - EXIF DateTimeOriginal, with SubSecTimeOriginal for the milliseconds, in
//   JPEG, TIFF and the raw formats built on TIFF (DNG, CR2, NEF, ARW, ORF,
//   RW2), HEIF/HEIC/AVIF (the Exif item), CR3 (its CMT boxes), PNG (eXIf)
//   and WebP (EXIF);
// - the creation time in the movie header of MP4, MOV and 3GP files, which
//   is UTC and is turned into local time with `utcOffset`.
// Nothing when the file has no such date, or a date of zeros.
std::optional<LocalTime> ReadDateTaken(ByteSource& file, const UtcOffset& utcOffset,
                                       const DateReadLimits& limits = {});

}  // namespace tavorin
