/*
 * Reads when a file was modified and, on request, when its picture was taken. Read uses the
 * attributes alone if no date taken is wanted, the file does not open or it is not a disk file;
 * otherwise one handle serves both dates. File times become Unix milliseconds, and Win32UtcOffset
 * supplies the zone offset for both kinds of date. A date that cannot be read stays as FileDates
 * initializes it.
 */
#include "platform/win32/file_dates_win32.h"

#include <algorithm>

#include "platform/win32/win32_api.h"

namespace tavorin {

namespace {

// 1970-01-01 in FILETIME's 100-nanosecond ticks since 1601-01-01.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000;
constexpr std::int64_t kTicksPerSecond = 10000000;

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 |
                                   time.dwLowDateTime);
}

// Rounds down where C++ rounds toward zero, which matters before 1970: -1 millisecond gives second
// -1, leaving ModifiedOf a remainder of 999 instead of a negative one.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Milliseconds are cut, not rounded, as the Linux program cuts nanoseconds.
ModifiedTime ModifiedOf(const FILETIME& time) {
  const std::int64_t milliseconds = FloorDivide(Ticks(time) - kUnixEpochTicks, 10000);
  const std::int64_t seconds = FloorDivide(milliseconds, 1000);
  return {milliseconds, LocalTimeFromUtc(seconds, static_cast<int>(milliseconds - seconds * 1000),
                                         Win32UtcOffset)};
}

// The modification time without opening the file.
void ReadModified(const std::string& path, FileDates& dates) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    dates.modified = ModifiedOf(data.ftLastWriteTime);
}

// Borrows the handle: Read opens and closes it, so a source must not be used after that.
class HandleSource final : public ByteSource {
 public:
  HandleSource(HANDLE file, std::uint64_t size) : file_(file), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  // Each read names its offset, so no seek goes before it.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const std::uint64_t at = offset + done;
      // The handle is opened without FILE_FLAG_OVERLAPPED, so ReadFile still waits for the data
      // and takes just the offset from here.
      OVERLAPPED where = {};
      where.Offset = static_cast<DWORD>(at);
      where.OffsetHigh = static_cast<DWORD>(at >> 32);
      // ReadFile counts in a DWORD, so larger requests go in pieces of at most 1 GiB.
      const auto want = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
      DWORD got = 0;
      // An error or the end of the file ends the loop, and the caller sees a short count.
      if (!ReadFile(file_, out.data() + done, want, &got, &where) || got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  HANDLE file_;
  std::uint64_t size_;
};

}  // namespace

std::int64_t Win32UtcOffset(std::int64_t unixSeconds) {
  // FILETIME spans 1601 to 30828; outside it no zone rules apply.
  constexpr std::int64_t kEarliest = -kUnixEpochTicks / kTicksPerSecond;
  constexpr std::int64_t kLatest = 900000000000;  // about the year 30490
  if (unixSeconds < kEarliest || unixSeconds > kLatest) return 0;
  // The range check keeps this from overflowing: at kLatest the sum is about 9.12e18, below the
  // 64-bit limit of about 9.22e18.
  const std::int64_t ticks = unixSeconds * kTicksPerSecond + kUnixEpochTicks;
  FILETIME utcTime = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc = {}, local = {};
  FILETIME localTime = {};
  if (!FileTimeToSystemTime(&utcTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      !SystemTimeToFileTime(&local, &localTime))
    return 0;
  // Both values are whole seconds in ticks; one hour ahead of UTC gives 36000000000 / 10000000 =
  // 3600.
  return (Ticks(localTime) - ticks) / kTicksPerSecond;
}

FileDates Win32FileDateReader::Read(const std::string& path, bool wantTaken) {
  FileDates dates;
  if (!wantTaken) {
    ReadModified(path, dates);
    return dates;
  }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A file that may not be read still has a modification time.
    ReadModified(path, dates);
    return dates;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  // Reading from a pipe or console could wait for input without end.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    ReadModified(path, dates);
    return dates;
  }
  if (GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    dates.modified = ModifiedOf(info.ftLastWriteTime);
    HandleSource source(file,
                        static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    dates.taken = ReadDateTaken(source, Win32UtcOffset);
  }
  CloseHandle(file);
  return dates;
}

}  // namespace tavorin
