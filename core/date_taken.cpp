#include "core/date_taken.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace tavorin {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to a date of the Gregorian calendar carried back
// before its introduction, as every camera and file system counts.
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const int shiftedMonth = month > 2 ? month - 3 : month + 9;  // March is 0
  const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct Civil {
  std::int64_t year;
  int month, day;
};

constexpr Civil CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The wall clock's range that LocalTime stands for: years 1 to 9999.
constexpr std::int64_t kFirstSecond = DaysFromCivil(1, 1, 1) * kSecondsPerDay;
constexpr std::int64_t kLastSecond = DaysFromCivil(10000, 1, 1) * kSecondsPerDay - 1;

std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint64_t Be64(const std::uint8_t* p) { return std::uint64_t{Be32(p)} << 32 | Be32(p + 4); }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[1] << 8 | p[0]); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

bool Is(const std::uint8_t* p, std::string_view text) {
  return std::memcmp(p, text.data(), text.size()) == 0;
}

// Every read of one file goes through here: the head once, then small
// blocks, never more than the limits in bytes and calls, and never outside
// the file. Offsets come from the file itself, so none is trusted.
class BoundedReader {
 public:
  BoundedReader(ByteSource& source, const DateReadLimits& limits)
      : source_(source), limits_(limits), size_(source.Size()) {}

  std::uint64_t Size() const { return size_; }

  // All `n` bytes at `offset`, or false.
  bool Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) {
    if (n == 0) return true;
    if (offset > size_ || n > size_ - offset || n > kLargestRead) return false;
    if (!headRead_) {
      headRead_ = true;
      Fetch(head_, 0, static_cast<std::size_t>(std::min<std::uint64_t>(limits_.headBytes, size_)));
    }
    if (Copy(head_, 0, offset, n, out) || Copy(block_, blockOffset_, offset, n, out)) return true;
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max(n, limits_.blockBytes), size_ - offset));
    if (!Fetch(block_, offset, want)) return false;
    blockOffset_ = offset;
    return Copy(block_, blockOffset_, offset, n, out);
  }

  std::vector<std::uint8_t> ReadVector(std::uint64_t offset, std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    if (!Read(offset, n, bytes.data())) bytes.clear();
    return bytes;
  }

  static constexpr std::size_t kLargestRead = std::size_t{64} * 1024;

 private:
  bool Fetch(std::vector<std::uint8_t>& into, std::uint64_t offset, std::size_t n) {
    if (reads_ >= limits_.reads || n > limits_.totalBytes - spent_) {
      into.clear();
      return false;
    }
    ++reads_;
    spent_ += n;
    into.resize(n);
    into.resize(source_.ReadAt(offset, into));
    return true;
  }

  static bool Copy(const std::vector<std::uint8_t>& from, std::uint64_t at, std::uint64_t offset,
                   std::size_t n, std::uint8_t* out) {
    if (offset < at || offset - at > from.size() || n > from.size() - (offset - at)) return false;
    std::memcpy(out, from.data() + (offset - at), n);
    return true;
  }

  ByteSource& source_;
  const DateReadLimits limits_;
  std::uint64_t size_;
  bool headRead_ = false;
  std::vector<std::uint8_t> head_, block_;
  std::uint64_t blockOffset_ = 0;
  std::size_t spent_ = 0;
  int reads_ = 0;
};

// "2026:07:12 18:15:03": the digits where EXIF puts them; the separators
// vary between writers and are not checked beyond not being digits. Blank
// or zero dates, which cameras without a set clock write, are no date.
std::optional<LocalTime> ParseExifDate(std::string_view text, std::string_view subSeconds) {
  if (text.size() < 19) return std::nullopt;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto number = [&](std::size_t at, std::size_t length, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
      if (!isDigit(text[i])) return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  for (std::size_t separator : {4u, 7u, 10u, 13u, 16u})
    if (isDigit(text[separator])) return std::nullopt;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || !number(11, 2, hour) ||
      !number(14, 2, minute) || !number(17, 2, second))
    return std::nullopt;
  // The digits of a fraction of a second: "25" is 250 ms.
  int millisecond = 0, digits = 0;
  std::size_t i = 0;
  while (i < subSeconds.size() && subSeconds[i] == ' ') ++i;
  for (; i < subSeconds.size() && isDigit(subSeconds[i]) && digits < 3; ++i, ++digits)
    millisecond = millisecond * 10 + (subSeconds[i] - '0');
  if (digits > 0)
    for (; digits < 3; ++digits) millisecond *= 10;
  return LocalTimeFromCivil(year, month, day, hour, minute, second, millisecond);
}

// A TIFF structure inside the file: the whole file for TIFF and raw
// formats, or the Exif block of a JPEG, HEIF, PNG or WebP. Its offsets count
// from its own start and may not leave it.
class Tiff {
 public:
  Tiff(BoundedReader& reader, std::uint64_t start, std::uint64_t size)
      : reader_(reader), start_(start) {
    size_ = start <= reader.Size() ? std::min(size, reader.Size() - start) : 0;
  }

  std::optional<LocalTime> DateTaken() {
    std::uint8_t header[8];
    if (!Read(0, 8, header)) return std::nullopt;
    if (Is(header, "II")) {
      little_ = true;
    } else if (!Is(header, "MM")) {
      return std::nullopt;
    }
    // 42 for TIFF and most raw formats; Olympus and Panasonic raw files
    // mark theirs differently but lay them out the same.
    const std::uint16_t magic = U16(header + 2);
    if (magic != 42 && magic != 0x4F52 && magic != 0x5352 && magic != 0x55) return std::nullopt;
    const std::uint32_t first = U32(header + 4);
    const Found inFirst = ScanDirectory(first);
    // The Exif directory is where the date belongs; some raw formats keep
    // it in the first directory.
    if (inFirst.exifDirectory && *inFirst.exifDirectory != first) {
      const Found inExif = ScanDirectory(*inFirst.exifDirectory);
      if (inExif.date) return ParseExifDate(*inExif.date, inExif.subSeconds);
    }
    if (inFirst.date) return ParseExifDate(*inFirst.date, inFirst.subSeconds);
    return std::nullopt;
  }

 private:
  static constexpr std::uint16_t kExifDirectoryTag = 0x8769;
  static constexpr std::uint16_t kDateTimeOriginalTag = 0x9003;
  static constexpr std::uint16_t kSubSecTimeOriginalTag = 0x9291;
  // Exif directories hold a few dozen entries; a count beyond this is a
  // corrupt or hostile file, and the entries read stop here.
  static constexpr std::size_t kMostEntries = 512;

  struct Found {
    std::optional<std::string> date;
    std::string subSeconds;
    std::optional<std::uint32_t> exifDirectory;
  };

  bool Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) {
    if (offset > size_ || n > size_ - offset) return false;
    return reader_.Read(start_ + offset, n, out);
  }

  std::uint16_t U16(const std::uint8_t* p) const { return little_ ? Le16(p) : Be16(p); }
  std::uint32_t U32(const std::uint8_t* p) const { return little_ ? Le32(p) : Be32(p); }

  Found ScanDirectory(std::uint32_t offset) {
    Found found;
    std::uint8_t countBytes[2];
    if (!Read(offset, 2, countBytes)) return found;
    // A directory cut short by the end of the file still yields the
    // entries that are there.
    std::size_t count = std::min<std::size_t>(U16(countBytes), kMostEntries);
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, (size_ - offset - 2) / 12));
    std::vector<std::uint8_t> entries(count * 12);
    if (!Read(offset + 2, entries.size(), entries.data())) return found;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* entry = entries.data() + i * 12;
      const std::uint16_t tag = U16(entry);
      if (tag == kExifDirectoryTag) {
        const std::uint16_t type = U16(entry + 2);
        if ((type == 4 || type == 13) && U32(entry + 4) >= 1) found.exifDirectory = U32(entry + 8);
      } else if (tag == kDateTimeOriginalTag) {
        found.date = Text(entry, 19);
      } else if (tag == kSubSecTimeOriginalTag) {
        found.subSeconds = Text(entry, 9).value_or("");
      }
    }
    return found;
  }

  // The first `most` bytes of a text entry (ASCII, or bytes left
  // undefined by writers that mislabel it).
  std::optional<std::string> Text(const std::uint8_t* entry, std::size_t most) {
    const std::uint16_t type = U16(entry + 2);
    if (type != 1 && type != 2 && type != 7) return std::nullopt;
    const std::size_t length = std::min<std::size_t>(U32(entry + 4), most);
    std::string text(length, '\0');
    if (U32(entry + 4) <= 4) {
      std::memcpy(text.data(), entry + 8, length);
    } else if (!Read(U32(entry + 8), length, reinterpret_cast<std::uint8_t*>(text.data()))) {
      return std::nullopt;
    }
    return text;
  }

  BoundedReader& reader_;
  std::uint64_t start_;
  std::uint64_t size_;
  bool little_ = false;
};

// Exif blocks of PNG and WebP are plain TIFF, but some writers put JPEG's
// "Exif\0\0" in front.
std::optional<LocalTime> DateFromExifBlock(BoundedReader& reader, std::uint64_t start,
                                           std::uint64_t size) {
  std::uint8_t prefix[6];
  if (size >= 6 && reader.Read(start, 6, prefix) && Is(prefix, std::string_view("Exif\0\0", 6))) {
    start += 6;
    size -= 6;
  }
  return Tiff(reader, start, size).DateTaken();
}

// Markers, each with its length, up to the image data; the first APP1
// segment that holds Exif answers.
std::optional<LocalTime> DateFromJpeg(BoundedReader& reader) {
  constexpr int kMostSegments = 1024;
  std::uint64_t at = 2;
  for (int step = 0; step < kMostSegments; ++step) {
    std::uint8_t marker[4];
    if (!reader.Read(at, 2, marker) || marker[0] != 0xFF) return std::nullopt;
    if (marker[1] == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const std::uint8_t kind = marker[1];
    if (kind == 0xDA || kind == 0xD9) return std::nullopt;  // image data, or the end
    if (kind == 0x01 || kind == 0xD8 || (kind >= 0xD0 && kind <= 0xD7)) {
      at += 2;  // markers without a length
      continue;
    }
    if (!reader.Read(at + 2, 2, marker + 2)) return std::nullopt;
    const std::uint16_t length = Be16(marker + 2);
    if (length < 2) return std::nullopt;
    std::uint8_t name[6];
    if (kind == 0xE1 && length >= 2 + 6 + 8 && reader.Read(at + 4, 6, name) &&
        Is(name, std::string_view("Exif\0", 5)))
      if (auto date = Tiff(reader, at + 10, length - 8u).DateTaken()) return date;
    at += 2u + length;
  }
  return std::nullopt;
}

std::optional<LocalTime> DateFromPng(BoundedReader& reader) {
  constexpr int kMostChunks = 1024;
  std::uint64_t at = 8;
  for (int step = 0; step < kMostChunks; ++step) {
    std::uint8_t header[8];
    if (!reader.Read(at, 8, header)) return std::nullopt;
    const std::uint32_t length = Be32(header);
    if (length > 0x7FFFFFFFu) return std::nullopt;  // beyond what PNG allows
    if (Is(header + 4, "eXIf")) return DateFromExifBlock(reader, at + 8, length);
    if (Is(header + 4, "IEND")) return std::nullopt;
    at += 12u + length;
  }
  return std::nullopt;
}

std::optional<LocalTime> DateFromWebp(BoundedReader& reader) {
  constexpr int kMostChunks = 1024;
  std::uint8_t riff[8];
  if (!reader.Read(0, 8, riff)) return std::nullopt;
  const std::uint64_t end = std::min(std::uint64_t{8} + Le32(riff + 4), reader.Size());
  std::uint64_t at = 12;
  for (int step = 0; step < kMostChunks && at + 8 <= end; ++step) {
    std::uint8_t header[8];
    if (!reader.Read(at, 8, header)) return std::nullopt;
    const std::uint32_t size = Le32(header + 4);
    if (Is(header, "EXIF"))
      return DateFromExifBlock(reader, at + 8, std::min<std::uint64_t>(size, end - at - 8));
    at += 8u + size + (size & 1u);  // chunks are padded to an even length
  }
  return std::nullopt;
}

// One box of an ISO base media file (MP4, MOV, HEIF, CR3).
struct Box {
  std::array<std::uint8_t, 4> type{};
  std::array<std::uint8_t, 16> uuid{};  // for "uuid" boxes
  std::uint64_t start = 0, data = 0, end = 0;

  bool Is(std::string_view name) const { return std::memcmp(type.data(), name.data(), 4) == 0; }
};

// The box at `at`, cut at `limit` (its parent's end, or the end of a cut-off
// file).
std::optional<Box> ReadBox(BoundedReader& reader, std::uint64_t at, std::uint64_t limit) {
  if (at >= limit || limit - at < 8) return std::nullopt;
  std::uint8_t header[16];
  if (!reader.Read(at, 8, header)) return std::nullopt;
  Box box;
  std::memcpy(box.type.data(), header + 4, 4);
  std::uint64_t size = Be32(header);
  std::uint64_t headerSize = 8;
  if (size == 1) {
    if (limit - at < 16 || !reader.Read(at + 8, 8, header + 8)) return std::nullopt;
    size = Be64(header + 8);
    headerSize = 16;
  } else if (size == 0) {
    size = limit - at;  // up to the end
  }
  if (size < headerSize) return std::nullopt;
  box.start = at;
  box.end = size > limit - at ? limit : at + size;
  box.data = at + headerSize;
  if (box.Is("uuid")) {
    if (box.end - box.data < 16 || !reader.Read(box.data, 16, box.uuid.data())) return std::nullopt;
    box.data += 16;
  }
  if (box.data > box.end) return std::nullopt;
  return box;
}

// The first child named `name` among the first `most` children.
std::optional<Box> FindChild(BoundedReader& reader, std::uint64_t from, std::uint64_t end,
                             std::string_view name, int most) {
  for (int step = 0; step < most; ++step) {
    const std::optional<Box> box = ReadBox(reader, from, end);
    if (!box) return std::nullopt;
    if (box->Is(name)) return box;
    from = box->end;
  }
  return std::nullopt;
}

// Reads numbers of 0, 2, 4 or 8 bytes from a box's body in memory; past the
// end it yields zeros and stays failed.
class Cursor {
 public:
  explicit Cursor(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::uint64_t Take(std::size_t n) {
    if (!ok_ || n > bytes_.size() - at_) {
      ok_ = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value = value << 8 | bytes_[at_ + i];
    at_ += n;
    return value;
  }
  bool Ok() const { return ok_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

std::vector<std::uint8_t> BoxBody(BoundedReader& reader, const Box& box) {
  return reader.ReadVector(box.data, static_cast<std::size_t>(std::min<std::uint64_t>(
                                         box.end - box.data, BoundedReader::kLargestRead)));
}

constexpr int kMostItems = 4096;

// The item id of the first item of type "Exif" in an item information box.
std::optional<std::uint32_t> FindExifItem(BoundedReader& reader, const Box& iinf) {
  std::uint8_t version;
  if (!reader.Read(iinf.data, 1, &version)) return std::nullopt;
  // The entry count is not trusted: the entries are read as boxes.
  std::uint64_t at = iinf.data + 4 + (version == 0 ? 2 : 4);
  for (int step = 0; step < kMostItems; ++step) {
    const std::optional<Box> entry = ReadBox(reader, at, iinf.end);
    if (!entry) return std::nullopt;
    at = entry->end;
    if (!entry->Is("infe")) continue;
    // Versions 0 and 1 name no item type; 2 has a 16-bit item id, 3 a
    // 32-bit one.
    std::uint8_t body[14];
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(entry->end - entry->data, 14));
    if (!reader.Read(entry->data, length, body)) continue;
    if (length >= 12 && body[0] == 2 && Is(body + 8, "Exif")) return Be16(body + 4);
    if (length >= 14 && body[0] == 3 && Is(body + 10, "Exif")) return Be32(body + 4);
  }
  return std::nullopt;
}

struct Extent {
  std::uint64_t start, size;
};

// Where the item's first extent lies in the file, from the item location
// box; only data in the file itself or in the item data box counts.
std::optional<Extent> LocateItem(BoundedReader& reader, const Box& iloc, const Box* idat,
                                 std::uint32_t item) {
  const std::vector<std::uint8_t> body = BoxBody(reader, iloc);
  Cursor in(body);
  const auto version = in.Take(1);
  in.Take(3);
  const auto sizes = in.Take(1), moreSizes = in.Take(1);
  if (!in.Ok() || version > 2) return std::nullopt;
  const auto offsetSize = static_cast<std::size_t>(sizes >> 4),
             lengthSize = static_cast<std::size_t>(sizes & 15),
             baseSize = static_cast<std::size_t>(moreSizes >> 4),
             indexSize = static_cast<std::size_t>(version >= 1 ? moreSizes & 15 : 0);
  for (std::size_t size : {offsetSize, lengthSize, baseSize, indexSize})
    if (size != 0 && size != 4 && size != 8) return std::nullopt;
  const auto count = in.Take(version < 2 ? 2 : 4);
  for (std::uint64_t n = 0; n < count && n < kMostItems && in.Ok(); ++n) {
    const auto id = in.Take(version < 2 ? 2 : 4);
    const auto method = version >= 1 ? in.Take(2) & 15 : 0;
    const auto reference = in.Take(2);
    const auto base = in.Take(baseSize);
    const auto extents = in.Take(2);
    Extent first{0, 0};
    // Extents of no bytes at all are all alike: one is enough.
    const bool emptyExtents = indexSize + offsetSize + lengthSize == 0;
    for (std::uint64_t e = 0; e < extents && in.Ok() && !(emptyExtents && e > 0); ++e) {
      in.Take(indexSize);
      const auto offset = in.Take(offsetSize), length = in.Take(lengthSize);
      if (e == 0) first = {offset, length};
    }
    if (!in.Ok()) return std::nullopt;
    if (id != item) continue;
    if (extents == 0 || reference != 0) return std::nullopt;
    std::uint64_t origin = 0, end = reader.Size();
    if (method == 1) {
      if (idat == nullptr) return std::nullopt;
      origin = idat->data;
      end = idat->end;
    } else if (method != 0) {
      return std::nullopt;
    }
    if (base > end - origin || first.start > end - origin - base) return std::nullopt;
    const std::uint64_t start = origin + base + first.start;
    // A length of zero reaches to the end.
    const std::uint64_t room = end - start;
    return Extent{start, first.size == 0 ? room : std::min(first.size, room)};
  }
  return std::nullopt;
}

constexpr int kMostBoxes = 256;

// HEIF keeps Exif as an item: its type in "iinf", its place in "iloc". The
// item starts with the offset of the TIFF header from the item's data.
std::optional<LocalTime> DateFromHeifMeta(BoundedReader& reader, const Box& meta) {
  std::optional<Box> iinf, iloc, idat;
  std::uint64_t at = meta.data + 4;  // after version and flags
  for (int step = 0; step < kMostBoxes; ++step) {
    const std::optional<Box> box = ReadBox(reader, at, meta.end);
    if (!box) break;
    at = box->end;
    if (box->Is("iinf") && !iinf) iinf = box;
    if (box->Is("iloc") && !iloc) iloc = box;
    if (box->Is("idat") && !idat) idat = box;
  }
  if (!iinf || !iloc) return std::nullopt;
  const std::optional<std::uint32_t> item = FindExifItem(reader, *iinf);
  if (!item) return std::nullopt;
  const std::optional<Extent> extent = LocateItem(reader, *iloc, idat ? &*idat : nullptr, *item);
  std::uint8_t skip[4];
  if (!extent || extent->size < 4 || !reader.Read(extent->start, 4, skip)) return std::nullopt;
  if (Be32(skip) > extent->size - 4) return std::nullopt;
  return Tiff(reader, extent->start + 4 + Be32(skip), extent->size - 4 - Be32(skip)).DateTaken();
}

// Canon's CR3 keeps its Exif directories as TIFF structures in boxes CMT1
// (the first directory) and CMT2 (the Exif directory) of a "uuid" box in
// the movie box.
std::optional<LocalTime> DateFromCanonBoxes(BoundedReader& reader, const Box& moov) {
  static constexpr std::array<std::uint8_t, 16> kCanonUuid = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f,
                                                              0x11, 0xe0, 0x81, 0x11, 0xf4, 0xce,
                                                              0x46, 0x2b, 0x6a, 0x48};
  std::uint64_t at = moov.data;
  for (int step = 0; step < kMostBoxes; ++step) {
    const std::optional<Box> box = ReadBox(reader, at, moov.end);
    if (!box) return std::nullopt;
    at = box->end;
    if (!box->Is("uuid") || box->uuid != kCanonUuid) continue;
    for (std::string_view name : {"CMT2", "CMT1"})
      if (auto cmt = FindChild(reader, box->data, box->end, name, kMostBoxes))
        if (auto date = Tiff(reader, cmt->data, cmt->end - cmt->data).DateTaken()) return date;
    return std::nullopt;
  }
  return std::nullopt;
}

// The movie header's creation time: seconds since 1904-01-01 UTC, 32 bits
// in version 0, 64 in version 1. Zero is what devices without a clock write.
std::optional<LocalTime> DateFromMovieHeader(BoundedReader& reader, const Box& moov,
                                             const UtcOffset& utcOffset) {
  constexpr std::int64_t k1904To1970 = 2082844800;
  const std::optional<Box> mvhd = FindChild(reader, moov.data, moov.end, "mvhd", kMostBoxes);
  std::uint8_t body[12];
  if (!mvhd || mvhd->end - mvhd->data < 12 || !reader.Read(mvhd->data, 12, body))
    return std::nullopt;
  std::uint64_t created = 0;
  if (body[0] == 0) {
    created = Be32(body + 4);
  } else if (body[0] == 1) {
    created = Be64(body + 4);
  } else {
    return std::nullopt;
  }
  // Beyond year 9999 (a day's margin for the zone) is no date either.
  if (created == 0 || created > static_cast<std::uint64_t>(kLastSecond + k1904To1970 - 86400))
    return std::nullopt;
  return LocalTimeFromUtc(static_cast<std::int64_t>(created) - k1904To1970, 0, utcOffset);
}

std::optional<LocalTime> DateFromIsoMedia(BoundedReader& reader, const UtcOffset& utcOffset) {
  std::optional<Box> moov;
  bool metaSeen = false;  // a HEIF file has one
  std::uint64_t at = 0;
  for (int step = 0; step < kMostBoxes && !moov; ++step) {
    const std::optional<Box> box = ReadBox(reader, at, reader.Size());
    if (!box) break;
    at = box->end;
    if (box->Is("meta") && !metaSeen) {
      metaSeen = true;
      if (auto date = DateFromHeifMeta(reader, *box)) return date;
    }
    if (box->Is("moov")) moov = box;
  }
  if (!moov) return std::nullopt;
  if (auto date = DateFromCanonBoxes(reader, *moov)) return date;
  return DateFromMovieHeader(reader, *moov, utcOffset);
}

bool LooksLikeIsoMedia(const std::uint8_t* head) {
  // "ftyp" first, or one of the boxes old QuickTime movies start with.
  for (std::string_view type : {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"})
    if (Is(head + 4, type)) return true;
  return false;
}

}  // namespace

std::optional<LocalTime> LocalTimeFromCivil(int year, int month, int day, int hour, int minute,
                                            int second, int millisecond) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 60 || millisecond < 0 || millisecond > 999)
    return std::nullopt;
  const std::int64_t seconds = DaysFromCivil(year, month, day) * kSecondsPerDay +
                               std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  return LocalTime{seconds * 1000 + millisecond};
}

std::string FormatLocalTime(LocalTime time) {
  const std::int64_t seconds = FloorDiv(time.milliseconds, 1000);
  const auto millisecond = static_cast<int>(time.milliseconds - seconds * 1000);
  const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
  const auto inDay = static_cast<int>(seconds - days * kSecondsPerDay);
  const Civil date = CivilFromDays(days);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(date.year),
                date.month, date.day, inDay / 3600, inDay / 60 % 60, inDay % 60);
  std::string out = text;
  if (millisecond != 0) {
    std::snprintf(text, sizeof text, ".%03d", millisecond);
    out += text;
  }
  return out;
}

LocalTime LocalTimeFromUtc(std::int64_t unixSeconds, int millisecond, const UtcOffset& utcOffset) {
  std::int64_t local = unixSeconds + (utcOffset ? utcOffset(unixSeconds) : 0);
  local = std::clamp(local, kFirstSecond, kLastSecond);
  return LocalTime{local * 1000 + millisecond};
}

std::size_t MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset >= bytes_.size()) return 0;
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), bytes_.size() - offset));
  if (n > 0) std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

std::optional<LocalTime> ReadDateTaken(ByteSource& file, const UtcOffset& utcOffset,
                                       const DateReadLimits& limits) {
  BoundedReader reader(file, limits);
  std::uint8_t head[12] = {};
  if (!reader.Read(0, static_cast<std::size_t>(std::min<std::uint64_t>(12, reader.Size())), head) ||
      reader.Size() < 8)
    return std::nullopt;
  if (head[0] == 0xFF && head[1] == 0xD8) return DateFromJpeg(reader);
  if (Is(head, "II") || Is(head, "MM")) return Tiff(reader, 0, reader.Size()).DateTaken();
  if (Is(head, "\x89PNG\r\n\x1a\n")) return DateFromPng(reader);
  if (reader.Size() >= 12 && Is(head, "RIFF") && Is(head + 8, "WEBP")) return DateFromWebp(reader);
  if (LooksLikeIsoMedia(head)) return DateFromIsoMedia(reader, utcOffset);
  return std::nullopt;
}

}  // namespace tavorin
