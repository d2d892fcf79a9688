// Dates of real files: the date reader on disk, the modification time, and
// the files that must be passed over without reading.

#include "platform/posix/file_dates_posix.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "tests/core/photo_samples.h"
#include "tests/posix/disk_sandbox.h"

namespace tavorin::testing {
namespace {

// Central European time by a rule, so no zone database is needed.
class CentralEuropeanTime : public ::testing::Test {
 protected:
  // The rule in TZ gives UTC+1, and UTC+2 from the last Sunday of March to the last Sunday of
  // October. The C library takes up a changed TZ for certain only at tzset, so it must follow each
  // setenv.
  void SetUp() override {
    // Kept as an optional because an unset TZ and an empty one mean different things to the C
    // library.
    if (const char* tz = ::getenv("TZ")) saved_ = tz;
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
  }
  // Puts the process back as it was, since the environment outlives the fixture and later tests
  // share it.
  void TearDown() override {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

using PosixUtcOffsetTest = CentralEuropeanTime;
using PosixFileDateReaderTest = CentralEuropeanTime;

// The two dates need different answers, so an offset taken from the current date or held fixed
// would fail one of them.
TEST_F(PosixUtcOffsetTest, FollowsSummerTimeOfThatDate) {
  EXPECT_EQ(PosixUtcOffset(1768478400), 3600);  // 2026-01-15 12:00 UTC
  EXPECT_EQ(PosixUtcOffset(1784116800), 7200);  // 2026-07-15 12:00 UTC
}

// The stream is a temporary, flushed and closed at the end of the statement. SetModified therefore
// has to come after Write, or the write would set the time anew.
void Write(const std::string& path, const samples::Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// 2026-07-12 06:00:00.250 UTC: 08:00:00.250 on the clocks.
void SetModified(const std::string& path) {
  // The first entry is the access time, the second the modification time. 250000000 ns are 250 ms,
  // so the reader should report 1783836000 * 1000 + 250 = 1783836000250.
  const timespec times[2] = {{1783836000, 250000000}, {1783836000, 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Puts local time and raw UTC milliseconds into one string, so a single comparison catches an
// error in either.
std::string Describe(const FileDates& dates) {
  return "taken " + (dates.taken ? FormatLocalTime(*dates.taken) : "none") + ", modified " +
         (dates.modified ? FormatLocalTime(dates.modified->local) + " (" +
                               std::to_string(dates.modified->utcMilliseconds) + ")"
                         : "none");
}

TEST_F(PosixFileDateReaderTest, Table) {
  DiskSandbox disk;
  const std::string root = disk.Root();
  samples::TiffLayout layout;
  // The digits are a decimal fraction: "5" is half a second and must come out as .500, not .005.
  layout.subSeconds = "5";
  Write(root + "/photo.jpg", samples::MakeJpeg(samples::MakeTiff(layout)));
  SetModified(root + "/photo.jpg");
  Write(root + "/plain.txt", {'h', 'i'});
  SetModified(root + "/plain.txt");
  // The target is relative to the link's own folder. The link itself is as new as this run, so the
  // 2026-07-12 time expected below can only come from the photo.
  ASSERT_EQ(::symlink("photo.jpg", (root + "/link.jpg").c_str()), 0);
  ASSERT_EQ(::mkfifo((root + "/pipe.jpg").c_str(), 0644), 0);
  ::mkdir((root + "/folder.jpg").c_str(), 0755);

  struct Row {
    const char* name;
    std::string path;
    bool wantTaken;
    std::string expected;
  } rows[] = {
      {"photo", "photo.jpg", true,
       "taken 2026-07-12 18:15:03.500, modified 2026-07-12 08:00:00.250 (1783836000250)"},
      {"photo, modification time only", "photo.jpg", false,
       "taken none, modified 2026-07-12 08:00:00.250 (1783836000250)"},
      {"a file without a date taken", "plain.txt", true,
       "taken none, modified 2026-07-12 08:00:00.250 (1783836000250)"},
      {"a link is followed", "link.jpg", true,
       "taken 2026-07-12 18:15:03.500, modified 2026-07-12 08:00:00.250 (1783836000250)"},
      {"a folder has no dates", "folder.jpg", true, "taken none, modified none"},
      {"a vanished file has no dates", "gone.jpg", true, "taken none, modified none"},
  };
  PosixFileDateReader reader;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Describe(reader.Read(root + "/" + row.path, row.wantTaken)), row.expected);
  }

  // No writer will ever open the pipe: reading it must not wait for one.
  ::alarm(20);
  // If the read blocks, SIGALRM ends the program after 20 seconds instead of letting the run hang.
  // The pipe has no row in the table because its modification time is the moment it was made.
  const FileDates pipe = reader.Read(root + "/pipe.jpg", true);
  ::alarm(0);
  EXPECT_FALSE(pipe.taken);
  EXPECT_TRUE(pipe.modified);
}

TEST_F(PosixFileDateReaderTest, AFileThatMayNotBeReadKeepsItsModificationTime) {
  // Mode 0 does not stop root from opening the file, so the case cannot be set up.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  DiskSandbox disk;
  const std::string path = disk.Root() + "/locked.jpg";
  Write(path, samples::MakeJpeg(samples::MakeTiff({})));
  SetModified(path);
  ::chmod(path.c_str(), 0);
  // Opening the file fails, but its modification time needs no read permission on the file itself,
  // so only the date taken is lost.
  EXPECT_EQ(Describe(PosixFileDateReader().Read(path, true)),
            "taken none, modified 2026-07-12 08:00:00.250 (1783836000250)");
}

}  // namespace
}  // namespace tavorin::testing
