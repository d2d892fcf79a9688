/*
 * Feeds the date reader photos and videos built in memory and checks the local time it finds, or
 * that it finds none. The corpus goes through DateOf, which turns both outcomes into text; small
 * helpers damage good samples by cutting them or overwriting a count or an offset. CountingSource
 * stands in for files too large to build and records how much the reader asks for. The last tests
 * check the conversion from calendar dates and from UTC seconds without a file.
 */
#include "core/date_taken.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/core/photo_samples.h"

namespace tavorin {
namespace {

using namespace samples;

// Summer time in central Europe: videos record UTC, shown two hours on.
std::int64_t TwoHoursAhead(std::int64_t) { return 7200; }

// Gives "none" where the reader finds no date, so one string comparison covers success and failure
// alike.
std::string DateOf(const Bytes& file) {
  MemorySource source(file);
  const std::optional<LocalTime> date = ReadDateTaken(source, TwoHoursAhead);
  return date ? FormatLocalTime(*date) : "none";
}

// The file cut `extra` bytes after the first occurrence of `text`.
Bytes CutAfter(const Bytes& file, std::string_view text, std::ptrdiff_t extra) {
  // The text must occur in the file: if it does not, the search gives the end, and adding to that
  // is undefined.
  const auto at = std::search(file.begin(), file.end(), text.begin(), text.end());
  // The count runs from the first character of the match, not from its end. "2026:07" with 3 keeps
  // "202"; "IHDR" with 21 keeps the type (4), the data (13) and the checksum (4), which is the
  // whole first chunk of a PNG.
  return Bytes(file.begin(), at + extra);
}

// Takes the TIFF by value, so the caller's copy stays intact for the other rows. The count is
// written high byte first, which suits only a big-endian TIFF.
Bytes WithExifCountOf(Bytes tiff, std::uint16_t count) {
  // The Exif directory follows the first one: three entries, and the two
  // strings longer than 4 bytes that MakeTiff puts there.
  const std::size_t exifAt = 8 + 2 + 3 * 12 + 4 + 13 + 20;
  tiff[exifAt] = static_cast<std::uint8_t>(count >> 8);
  tiff[exifAt + 1] = static_cast<std::uint8_t>(count);
  return tiff;
}

// The Exif item begins with the offset of its TIFF header.
Bytes WithHeifExifOffset(Bytes heif, std::uint32_t offset) {
  // The length is given because the literal begins with zero bytes; without it the view would end
  // at once.
  const std::string_view prefix("\0\0\0\6Exif", 8);
  const auto at = std::search(heif.begin(), heif.end(), prefix.begin(), prefix.end());
  // Overwrites just the four bytes before "Exif", high byte first: 4000 is 0x0FA0 and becomes 00
  // 00 0F A0.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(offset >> (24 - 8 * i));
  return heif;
}

TEST(ReadDateTaken, Corpus) {
  const Bytes bigEndian = MakeTiff({});
  const Bytes littleEndian = MakeTiff({.little = true});
  struct Row {
    const char* name;
    Bytes file;
    // Movie headers count seconds from 1904. 3866717703 less 2082844800 is 1783872903 since 1970,
    // or 16:15:03 UTC, and two hours on that is 18:15:03. The cr3 rows use a value six seconds
    // later, so that 18:15:03 shows the Exif date was taken and 18:15:09 the movie header.
    std::string expected;
  } rows[] = {
      {"empty file", {}, "none"},
      {"text file", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, "none"},
      {"jpeg without exif", MakeJpeg(std::nullopt), "none"},
      {"jpeg, big-endian exif", MakeJpeg(bigEndian), "2026-07-12 18:15:03"},
      {"jpeg, little-endian exif", MakeJpeg(littleEndian), "2026-07-12 18:15:03"},
      {"jpeg, sub-seconds", MakeJpeg(MakeTiff({.subSeconds = "25"})), "2026-07-12 18:15:03.250"},
      {"jpeg, sub-seconds of six digits",
       MakeJpeg(MakeTiff({.little = true, .subSeconds = "123456"})), "2026-07-12 18:15:03.123"},
      {"jpeg, sub-seconds padded with spaces", MakeJpeg(MakeTiff({.subSeconds = " 7  "})),
       "2026-07-12 18:15:03.700"},
      {"jpeg, maker note pointing outside the file",
       MakeJpeg(MakeTiff({.little = true, .makerNoteOffset = 0xFFFFFF00u})), "2026-07-12 18:15:03"},
      {"jpeg, exif directory pointing outside the file",
       MakeJpeg(MakeTiff({.exifDirectoryOffset = 0x7FFFFFF0u})), "none"},
      {"jpeg, exif directory pointing at the first one",
       MakeJpeg(MakeTiff({.exifDirectoryOffset = 8})), "none"},
      {"jpeg, exif directory claiming 65535 entries", MakeJpeg(WithExifCountOf(bigEndian, 0xFFFF)),
       "2026-07-12 18:15:03"},
      {"jpeg truncated inside the date", CutAfter(MakeJpeg(bigEndian), "2026:07", 3), "none"},
      {"jpeg truncated inside the exif directory",
       CutAfter(MakeJpeg(bigEndian), "2030:01:01 00:00:00", 30), "none"},
      {"jpeg, date of zeros", MakeJpeg(MakeTiff({.date = "0000:00:00 00:00:00"})), "none"},
      {"jpeg, blank date", MakeJpeg(MakeTiff({.date = "    :  :     :  :  "})), "none"},
      {"jpeg, 30 February", MakeJpeg(MakeTiff({.date = "2026:02:30 10:00:00"})), "none"},
      {"jpeg, date with dashes", MakeJpeg(MakeTiff({.date = "2026-07-12 18:15:03"})),
       "2026-07-12 18:15:03"},
      {"jpeg, date too short", MakeJpeg(MakeTiff({.date = "2026:07:12 18:15"})), "none"},
      {"jpeg, exif after a large colour profile", MakeJpeg(bigEndian, 60000),
       "2026-07-12 18:15:03"},
      {"tiff, big-endian", bigEndian, "2026-07-12 18:15:03"},
      {"tiff, little-endian (DNG, CR2, NEF, ARW)", littleEndian, "2026-07-12 18:15:03"},
      {"raw with the date in the first directory",
       MakeTiff({.little = true, .dateInFirstDirectory = true}), "2026-07-12 18:15:03"},
      {"olympus raw", MakeTiff({.little = true, .magic = "RO"}), "2026-07-12 18:15:03"},
      {"tiff of another kind", MakeTiff({.little = true, .magic = "XY"}), "none"},
      {"png, eXIf", MakePng(bigEndian), "2026-07-12 18:15:03"},
      {"png, eXIf after the image data", MakePng(littleEndian, false), "2026-07-12 18:15:03"},
      {"png, eXIf with a jpeg-style prefix",
       MakePng(Concat({Bytes{'E', 'x', 'i', 'f', 0, 0}, bigEndian})), "2026-07-12 18:15:03"},
      {"png without exif", CutAfter(MakePng(bigEndian), "IHDR", 21), "none"},
      {"webp, EXIF after an odd-sized image chunk", MakeWebp(littleEndian), "2026-07-12 18:15:03"},
      {"heic, phone layout", MakeHeif(MakeTiff({.subSeconds = "04"})), "2026-07-12 18:15:03.040"},
      {"heic, exif far into the media data", MakeHeif(bigEndian, {.tiles = 48, .tileBytes = 8000}),
       "2026-07-12 18:15:03"},
      {"heic, exif in the item data box", MakeHeif(littleEndian, {.exifInIdat = true}),
       "2026-07-12 18:15:03"},
      {"heic, exif header offset past the item", WithHeifExifOffset(MakeHeif(bigEndian), 4000),
       "none"},
      {"avif", MakeHeif(littleEndian, {.brand = "avif", .tiles = 0}), "2026-07-12 18:15:03"},
      {"heic truncated before the exif item",
       CutAfter(MakeHeif(bigEndian, {.tiles = 48, .tileBytes = 8000}), "mdat", 1000), "none"},
      {"cr3",
       MakeCr3(MakeTiff({.little = true, .date = ""}),
               MakeTiff({.little = true, .dateInFirstDirectory = true}), 3866717709u),
       "2026-07-12 18:15:03"},
      {"cr3 without exif date falls back to the movie header",
       MakeCr3(MakeTiff({.date = ""}), MakeTiff({.date = ""}), 3866717709u), "2026-07-12 18:15:09"},
      {"mp4, mvhd version 0 after the media data", MakeMovie({.created = 3866717703u}),
       "2026-07-12 18:15:03"},
      {"mp4, mvhd version 1, large media data box",
       MakeMovie({.version = 1, .created = 3866717703u, .largeMdat = true}), "2026-07-12 18:15:03"},
      {"mov without ftyp, movie first",
       MakeMovie({.brand = "", .created = 3866717703u, .moovFirst = true}), "2026-07-12 18:15:03"},
      {"3gp", MakeMovie({.brand = "3gp4", .created = 3866717703u}), "2026-07-12 18:15:03"},
      {"video with zero creation time", MakeMovie({.created = 0}), "none"},
      {"video, version 1 time beyond year 9999",
       MakeMovie({.version = 1, .created = 0x7FFFFFFFFFFFFFFFu}), "none"},
      {"video truncated inside the media data",
       CutAfter(MakeMovie({.created = 3866717703u}), "mdat", 100), "none"},
  };
  for (const Row& row : rows) {
    // The rows share one assertion, so the name tells which sample failed.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DateOf(row.file), row.expected);
  }
}

TEST(ReadDateTaken, SubSecondsOrderTwoBurstShots) {
  // "08" is 80 ms and "5" is 500 ms: as numbers they would sort the other way.
  const Bytes first = MakeJpeg(MakeTiff({.subSeconds = "08"}));
  const Bytes second = MakeJpeg(MakeTiff({.subSeconds = "5"}));
  MemorySource firstSource(first), secondSource(second);
  const auto a = ReadDateTaken(firstSource, TwoHoursAhead);
  const auto b = ReadDateTaken(secondSource, TwoHoursAhead);
  // Both are dereferenced below, so a missing date must end the test here.
  ASSERT_TRUE(a && b);
  EXPECT_LT(*a, *b);
  // 500 ms less 80 ms; the rest of the two dates is equal.
  EXPECT_EQ(b->milliseconds - a->milliseconds, 420);
}

// A file with `head` at its start and `tail` at `tailAt`, zeros between,
// that counts what the reader asks of it.
class CountingSource final : public ByteSource {
 public:
  // A tailAt below the head's size is raised to it, so the default of 0 puts the tail right behind
  // the head and the two never overlap.
  CountingSource(Bytes head, Bytes tail = {}, std::uint64_t tailAt = 0)
      : head_(std::move(head)),
        tail_(std::move(tail)),
        tailAt_(std::max<std::uint64_t>(tailAt, head_.size())) {}
  std::uint64_t Size() const override { return tailAt_ + tail_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    ++reads;
    // Counts what was asked for, even where the file ends sooner, so a request for a large block
    // shows at its full size.
    bytesRead += out.size();
    // The inner min keeps the subtraction from wrapping when the offset lies past the end. In a
    // file of 100 bytes, 16 bytes at 90 give 10, and at 120 give 0.
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(out.size(), Size() - std::min(offset, Size())));
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t at = offset + i;
      // The gap is answered with zeros and never stored, so a file of 4 GiB costs only the memory
      // of its two ends.
      out[i] = at < head_.size() ? head_[at] : at >= tailAt_ ? tail_[at - tailAt_] : 0;
    }
    return n;
  }
  int reads = 0;
  std::size_t bytesRead = 0;

 private:
  // The order matters: members are initialised as declared, and tailAt_ is computed from the size
  // of head_.
  Bytes head_, tail_;
  std::uint64_t tailAt_;
};

TEST(ReadDateTaken, ReadsLittleOfAHugeFile) {
  // A 4 GiB video with its movie box at the end: box headers lead to it.
  Writer movie;
  movie.Append(MakeFtyp("isom"));
  // A box size of 1 means that the real size follows the type as 64 bits, which a box of 4 GiB
  // needs.
  movie.U32(1);
  movie.Text("mdat");
  movie.U64(std::uint64_t{4} << 30);
  // The 64-bit size includes the 16 bytes of header already written, so they are taken off to get
  // back to the start of mdat. The movie box then lies exactly where mdat ends.
  const std::uint64_t moovAt = movie.Size() - 16 + (std::uint64_t{4} << 30);
  CountingSource video(movie.Data(), MakeBox("moov", MakeMovieHeader(0, 3866717703u)), moovAt);
  const auto date = ReadDateTaken(video, TwoHoursAhead);
  EXPECT_EQ(date ? FormatLocalTime(*date) : "none", "2026-07-12 18:15:03");
  EXPECT_LE(video.reads, 3);

  // A PNG of 10,000 chunks before its Exif: the reader gives up in time.
  Writer png;
  png.Text("\x89PNG\r\n\x1a\n");
  for (int i = 0; i < 10000; ++i) PngChunk(png, "IDAT", Bytes(100, 1));
  PngChunk(png, "eXIf", MakeTiff({}));
  CountingSource chunks(png.Data());
  // The Exif chunk is there, but behind too many others: the reader must report no date rather
  // than go past its limits.
  EXPECT_FALSE(ReadDateTaken(chunks, TwoHoursAhead));
  EXPECT_LE(chunks.bytesRead, DateReadLimits().totalBytes);
  EXPECT_LE(chunks.reads, DateReadLimits().reads);
}

TEST(ReadDateTaken, ReadsAPhotoInOneCall) {
  // One byte at 6,000,000 makes the file as long as a real photo, though the date lies in its
  // head.
  CountingSource photo(MakeJpeg(MakeTiff({.subSeconds = "25"})), Bytes(1, 0), 6'000'000);
  EXPECT_TRUE(ReadDateTaken(photo, TwoHoursAhead));
  EXPECT_EQ(photo.reads, 1);
  // The single request is for exactly headBytes, so the date came out of the first block.
  EXPECT_EQ(photo.bytesRead, DateReadLimits().headBytes);
}

TEST(LocalTime, CivilDatesAndTheirText) {
  struct Row {
    const char* name;
    // 1969-12-31 23:59:59.999 lies one millisecond before 1970, so its text is right only if
    // negative times round down. 2100 divides by 100 but not by 400 and has no 29 February, unlike
    // 2024.
    int year, month, day, hour, minute, second, millisecond;
    std::string expected;
  } rows[] = {
      {"epoch", 1970, 1, 1, 0, 0, 0, 0, "1970-01-01 00:00:00"},
      {"before the epoch", 1969, 12, 31, 23, 59, 59, 999, "1969-12-31 23:59:59.999"},
      {"leap day", 2024, 2, 29, 12, 0, 0, 5, "2024-02-29 12:00:00.005"},
      {"no leap day in 2100", 2100, 2, 29, 0, 0, 0, 0, "none"},
      {"first year", 1, 1, 1, 0, 0, 0, 0, "0001-01-01 00:00:00"},
      {"last second", 9999, 12, 31, 23, 59, 59, 999, "9999-12-31 23:59:59.999"},
      {"year zero", 0, 1, 1, 0, 0, 0, 0, "none"},
      {"month 13", 2026, 13, 1, 0, 0, 0, 0, "none"},
      {"hour 24", 2026, 1, 1, 24, 0, 0, 0, "none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto time = LocalTimeFromCivil(row.year, row.month, row.day, row.hour, row.minute,
                                         row.second, row.millisecond);
    EXPECT_EQ(time ? FormatLocalTime(*time) : "none", row.expected);
  }
}

TEST(LocalTime, FromUtcAddsTheOffsetOfThatInstant) {
  // 2026-01-15 12:00 and 2026-07-15 12:00 UTC, in a zone with summer time.
  const UtcOffset centralEurope = [](std::int64_t t) -> std::int64_t {
    // Summer time runs from 01:00 UTC on 29 March up to, but not including, 01:00 UTC on 25
    // October.
    return t >= 1774746000 && t < 1792890000 ? 7200 : 3600;
  };
  // January gets one hour and July two, so an offset fixed for the whole year would fail one of
  // the two checks.
  EXPECT_EQ(FormatLocalTime(LocalTimeFromUtc(1768478400, 0, centralEurope)), "2026-01-15 13:00:00");
  EXPECT_EQ(FormatLocalTime(LocalTimeFromUtc(1784116800, 250, centralEurope)),
            "2026-07-15 14:00:00.250");
}

}  // namespace
}  // namespace tavorin
