// Dates of real files under Windows: the same date reader as everywhere,
// fed through a file handle, and the modification time.

#include "platform/win32/file_dates_win32.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/photo_samples.h"
#include "tests/win32/win32_sandbox.h"

namespace tavorin::testing {
namespace {

std::string Bytes(const samples::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// 2026-07-12 06:00:00.250 UTC.
constexpr std::int64_t kModifiedMilliseconds = 1783836000250;

void SetModified(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::int64_t ticks = kModifiedMilliseconds * 10000 + 116444736000000000;
  const FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
}

// The local clock is whatever zone this machine is in: the modification
// time is described by its instant, and its local reading checked apart.
std::string Describe(const FileDates& dates) {
  return "taken " + (dates.taken ? FormatLocalTime(*dates.taken) : "none") + ", modified " +
         (dates.modified ? std::to_string(dates.modified->utcMilliseconds) : "none");
}

TEST(Win32FileDateReader, Table) {
  Win32Sandbox box;
  samples::TiffLayout layout;
  layout.subSeconds = "5";
  const std::string photo = Bytes(samples::MakeJpeg(samples::MakeTiff(layout)));
  box.MakeFile("photo.jpg", photo);
  box.MakeFile("held.jpg", photo);
  box.MakeFile("locked.jpg", photo);
  box.MakeFile("plain.txt", "hi");
  box.MakeDirectory("folder.jpg");
  for (const char* name : {"photo.jpg", "held.jpg", "locked.jpg", "plain.txt", "folder.jpg"})
    SetModified(box.Path(name));
  // Another program writing to one file and keeping everyone out of another.
  HANDLE writer = CreateFileA(box.Path("held.jpg").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  HANDLE exclusive = CreateFileA(box.Path("locked.jpg").c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);

  struct Row {
    const char* name;
    std::string path;
    bool wantTaken;
    std::string expected;
  } rows[] = {
      {"photo", "photo.jpg", true, "taken 2026-07-12 18:15:03.500, modified 1783836000250"},
      {"photo, modification time only", "photo.jpg", false, "taken none, modified 1783836000250"},
      {"a file another program is writing", "held.jpg", true,
       "taken 2026-07-12 18:15:03.500, modified 1783836000250"},
      {"a file no one else may open keeps its modification time", "locked.jpg", true,
       "taken none, modified 1783836000250"},
      {"a file without a date taken", "plain.txt", true, "taken none, modified 1783836000250"},
      {"a folder has no dates", "folder.jpg", true, "taken none, modified none"},
      {"a vanished file has no dates", "gone.jpg", true, "taken none, modified none"},
      {"a device is not read", "NUL", true, "taken none, modified none"},
  };
  Win32FileDateReader reader;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = row.path == "NUL" ? row.path : box.Path(row.path);
    const FileDates dates = reader.Read(path, row.wantTaken);
    EXPECT_EQ(Describe(dates), row.expected);
    if (dates.modified) {
      EXPECT_EQ(dates.modified->local, LocalTimeFromUtc(1783836000, 250, Win32UtcOffset));
    }
  }
  CloseHandle(writer);
  CloseHandle(exclusive);
}

// Every sample of the shared corpus gives the date it gives from memory:
// reads at offsets through the handle are the reads the reader asked for.
TEST(Win32FileDateReader, ReadsTheCorpusAsFromMemory) {
  Win32Sandbox box;
  Win32FileDateReader reader;
  for (const auto& [name, bytes] : samples::SeedFiles()) {
    SCOPED_TRACE(name);
    box.MakeFile(name, Bytes(bytes));
    MemorySource memory(bytes);
    const std::optional<LocalTime> expected = ReadDateTaken(memory, Win32UtcOffset);
    EXPECT_EQ(reader.Read(box.Path(name), true).taken, expected);
  }
}

TEST(Win32UtcOffset, IsWhatTheZoneRulesSayAndNothingOutsideFileTimes) {
  // However the zone is set, an offset is a whole number of quarter hours
  // within a day.
  const std::int64_t summer = Win32UtcOffset(1784116800);  // 2026-07-15 12:00 UTC
  EXPECT_EQ(summer % 900, 0);
  EXPECT_LT(summer < 0 ? -summer : summer, 86400);
  EXPECT_EQ(Win32UtcOffset(-20000000000), 0) << "before 1601";
  EXPECT_EQ(Win32UtcOffset(std::int64_t{1} << 50), 0) << "after 30828";
}

}  // namespace
}  // namespace tavorin::testing
