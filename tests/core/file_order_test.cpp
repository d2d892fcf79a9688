/*
 * Sorts paths by date or by name over files held in memory and compares the outcome as text. A
 * test fills the reader's map, Paths makes the list to be sorted from its keys, OrderFiles asks
 * the reader for dates where the sort key needs them, and Lines writes out each path with its date
 * and where the date came from. The reader runs the real ReadDateTaken on sample bytes, so
 * parsing, fallback and sorting are checked together.
 */
#include "core/file_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "tests/core/photo_samples.h"

namespace tavorin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace samples;

// Central Europe in 2026: summer time from 29 March to 25 October.
std::int64_t CentralEurope(std::int64_t t) {
  // The first second of summer time is included and its end is not: at 1792890000, 01:00 UTC, the
  // offset is 3600 again.
  return t >= 1774746000 && t < 1792890000 ? 7200 : 3600;
}

// Files in memory: their bytes, read by the real date reader, and their
// modification times.
class MemoryDateReader final : public FileDateReader {
 public:
  struct File {
    Bytes content;
    std::int64_t modifiedUtc;  // seconds since 1970
  };
  // A map, so Paths lists the files by path, whatever order a test writes them in.
  std::map<std::string, File> files;
  std::vector<std::string> reads;

  FileDates Read(const std::string& path, bool wantTaken) override {
    // Noted before the lookup, so a request for a missing file counts as well, and an empty list
    // proves that Read was not called.
    reads.push_back(path);
    FileDates dates;
    const auto it = files.find(path);
    // A missing file yields neither date, which the tests expect to come out as "no date".
    if (it == files.end()) return dates;
    const File& file = it->second;
    // The instant in milliseconds and the local clock are both kept, since the two can sort
    // differently when the clocks go back.
    dates.modified =
        ModifiedTime{file.modifiedUtc * 1000, LocalTimeFromUtc(file.modifiedUtc, 0, CentralEurope)};
    if (wantTaken) {
      MemorySource source(file.content);
      dates.taken = ReadDateTaken(source, CentralEurope);
    }
    return dates;
  }
};

// Sub-seconds are digits after the point, so "5" shows as .500 and "08" as .080; left empty, the
// text has no fraction.
Bytes Photo(std::string date, std::string subSeconds = "") {
  return MakeJpeg(MakeTiff({.date = std::move(date), .subSeconds = std::move(subSeconds)}));
}

std::vector<std::string> Lines(const std::vector<DatedFile>& files) {
  std::vector<std::string> lines;
  for (const DatedFile& f : files) {
    const char* source = f.source == DateSource::Taken      ? "taken"
                         : f.source == DateSource::Modified ? "modified"
                                                            : "no date";
    lines.push_back(f.path + " | " + source +
                    (f.source == DateSource::None ? "" : " " + FormatLocalTime(f.date)));
  }
  return lines;
}

// The extra paths are those the reader does not hold, such as a file that is gone; they go to the
// end of the list.
std::vector<std::string> Paths(const MemoryDateReader& reader, std::vector<std::string> extra) {
  std::vector<std::string> paths;
  for (const auto& [path, file] : reader.files) paths.push_back(path);
  paths.insert(paths.end(), extra.begin(), extra.end());
  return paths;
}

TEST(OrderFiles, MixedCamerasComeOutInShootingOrder) {
  MemoryDateReader reader;
  const std::int64_t july12 = 1783836000;  // 06:00 UTC
  constexpr std::int64_t kHour = 3600;
  // The video's 3866691600 counts from 1904 and is 09:00 UTC, so it sorts as 11:00 local among
  // photos dated by their own clocks. Modification times are set to disagree with the dates taken,
  // so a sort by the wrong date would show.
  reader.files = {
      {"/trip/notes.txt", {Bytes{'h', 'i', '\n'}, july12}},
      {"/trip/VID_20260712_110000.mp4",
       {MakeMovie({.created = 3866691600u}), july12 + 9 * kHour}},  // 09:00 UTC
      {"/trip/DSC00017.jpeg", {Photo("2026:07:12 09:30:00"), july12 + 10 * kHour}},
      {"/trip/IMG_2041.JPG", {Photo("2026:07:12 10:00:00"), july12 + 5 * kHour}},
      {"/trip/copy of IMG_2041.JPG", {Photo("2026:07:12 10:00:00"), july12 + 20 * kHour}},
      {"/trip/IMG_2043.JPG", {Photo("2026:07:12 10:00:00", "5"), july12}},
      {"/trip/IMG_2042.JPG", {Photo("2026:07:12 10:00:00", "08"), july12}},
      {"/trip/IMG_0005.HEIC", {MakeHeif(MakeTiff({.date = "2026:07:12 12:00:00"})), july12}},
      {"/trip/PXL_20260712_181503.jpg", {Photo("2026:07:12 18:15:03"), july12}},
      {"/trip/unset clock.jpg", {Photo("0000:00:00 00:00:00"), july12 + 3600}},
  };
  const auto ordered = OrderFiles(Paths(reader, {"/trip/gone.jpg"}), SortKey::DateTaken, reader);
  // The two shots of 10:00:00 without a fraction tie and go by name regardless of case, "copy"
  // before "IMG". A file without any date comes last.
  EXPECT_THAT(Lines(ordered),
              ElementsAre("/trip/notes.txt | modified 2026-07-12 08:00:00",
                          "/trip/unset clock.jpg | modified 2026-07-12 09:00:00",
                          "/trip/DSC00017.jpeg | taken 2026-07-12 09:30:00",
                          "/trip/copy of IMG_2041.JPG | taken 2026-07-12 10:00:00",
                          "/trip/IMG_2041.JPG | taken 2026-07-12 10:00:00",
                          "/trip/IMG_2042.JPG | taken 2026-07-12 10:00:00.080",
                          "/trip/IMG_2043.JPG | taken 2026-07-12 10:00:00.500",
                          "/trip/VID_20260712_110000.mp4 | taken 2026-07-12 11:00:00",
                          "/trip/IMG_0005.HEIC | taken 2026-07-12 12:00:00",
                          "/trip/PXL_20260712_181503.jpg | taken 2026-07-12 18:15:03",
                          "/trip/gone.jpg | no date"));
}

TEST(OrderFiles, DateModifiedFollowsTheInstantAcrossTheClockChange) {
  // On 25 October the clocks go back from 03:00 to 02:00: "early" was
  // changed at 02:45 summer time, "late" 45 minutes later at 02:30.
  MemoryDateReader reader;
  // 1792889100 is 00:45 UTC and still gets two hours; 1792891800 is 01:30 UTC and gets one. Both
  // contents are empty, so no date taken can be found.
  reader.files = {{"/d/late", {{}, 1792891800}}, {"/d/early", {{}, 1792889100}}};
  EXPECT_THAT(Lines(OrderFiles(Paths(reader, {}), SortKey::DateModified, reader)),
              ElementsAre("/d/early | modified 2026-10-25 02:45:00",
                          "/d/late | modified 2026-10-25 02:30:00"));
  // Date taken falls back to the local clock, the one photos are dated by.
  EXPECT_THAT(Lines(OrderFiles(Paths(reader, {}), SortKey::DateTaken, reader)),
              ElementsAre("/d/late | modified 2026-10-25 02:30:00",
                          "/d/early | modified 2026-10-25 02:45:00"));
}

TEST(OrderFiles, NameKeysReadNoFile) {
  MemoryDateReader reader;
  // img_2.jpg and IMG_2.jpg differ only in case and come out as given. By name IMG_10 precedes
  // them, as "1" sorts before "2"; in natural order 10 follows 2.
  const std::vector<std::string> paths = {"IMG_10.jpg", "img_2.jpg", "IMG_1.jpg", "IMG_2.jpg"};
  EXPECT_THAT(Lines(OrderFiles(paths, SortKey::Name, reader)),
              ElementsAre("IMG_1.jpg | no date", "IMG_10.jpg | no date", "img_2.jpg | no date",
                          "IMG_2.jpg | no date"));
  EXPECT_THAT(Lines(OrderFiles(paths, SortKey::NaturalName, reader)),
              ElementsAre("IMG_1.jpg | no date", "img_2.jpg | no date", "IMG_2.jpg | no date",
                          "IMG_10.jpg | no date"));
  EXPECT_THAT(reader.reads, IsEmpty());
}

TEST(OrderFiles, EqualDatesFollowTheGivenNameOrder) {
  MemoryDateReader reader;
  reader.files = {{"b", {Photo("2026:07:12 10:00:00"), 0}},
                  {"a", {Photo("2026:07:12 10:00:00"), 0}},
                  {"c", {Photo("2026:07:12 09:00:00"), 0}}};
  // With a and b equal in date, b before a can come neither from the given order nor from the
  // usual name order, only from this comparison.
  const NameLess backwards = [](const std::string& x, const std::string& y) { return y < x; };
  EXPECT_THAT(Lines(OrderFiles({"a", "b", "c"}, SortKey::DateTaken, reader, backwards)),
              ElementsAre("c | taken 2026-07-12 09:00:00", "b | taken 2026-07-12 10:00:00",
                          "a | taken 2026-07-12 10:00:00"));
}

}  // namespace
}  // namespace tavorin
