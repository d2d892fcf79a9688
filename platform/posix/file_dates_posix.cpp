/*
 * Reads a file's dates from its status and, when the date taken is wanted, from its contents. The
 * contents are reached through one descriptor, which Read opens, lends to the byte source and
 * closes itself. Folders and failures raise no error: their dates stay as FileDates starts them.
 */
#include "platform/posix/file_dates_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace tavorin {

namespace {

class DescriptorSource final : public ByteSource {
 public:
  DescriptorSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  // pread may deliver less than asked, so it is repeated until the buffer is full. A short count
  // means the end of the file or an error, without saying which.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n =
          ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

ModifiedTime ModifiedOf(const struct stat& st) {
  const auto milliseconds = static_cast<int>(st.st_mtim.tv_nsec / 1000000);
  // Nanoseconds count forward even before 1970: -1 s and 500000000 ns give -1000 + 500 = -500 ms.
  return {static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + milliseconds,
          LocalTimeFromUtc(st.st_mtim.tv_sec, milliseconds, PosixUtcOffset)};
}

}  // namespace

std::int64_t PosixUtcOffset(std::int64_t unixSeconds) {
  const auto t = static_cast<time_t>(unixSeconds);
  struct tm local {};
  if (::localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

FileDates PosixFileDateReader::Read(const std::string& path, bool wantTaken) {
  FileDates dates;
  struct stat st {};
  if (!wantTaken) {
    if (::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) dates.modified = ModifiedOf(st);
    return dates;
  }
  // The kind of file is checked only after opening, so O_NONBLOCK keeps a pipe without a writer
  // from blocking here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A file that may not be read still has a modification time.
    if (::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) dates.modified = ModifiedOf(st);
    return dates;
  }
  if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) {
    dates.modified = ModifiedOf(st);
    if (S_ISREG(st.st_mode)) {
      DescriptorSource source(fd, static_cast<std::uint64_t>(st.st_size));
      dates.taken = ReadDateTaken(source, PosixUtcOffset);
    }
  }
  ::close(fd);
  return dates;
}

}  // namespace tavorin
