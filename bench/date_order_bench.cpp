// Ordering a drop of photos by the date they were taken, against listing
// the same folder sorted by name: both in this process, on the same folder
// on disk, so the ratio holds whatever the machine.
//
//   date_order_bench [--disk DIR] [N]
//
// N small JPEG files (20,000 unless given) with dates in their Exif, in a
// folder under DIR (/var/tmp unless given; it must not be tmpfs). Warm
// rows read files the page cache already holds; cold rows drop the caches
// first, which needs root and a writable /proc/sys/vm/drop_caches.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "core/ascii.h"
#include "core/file_order.h"
#include "platform/posix/file_dates_posix.h"
#include "tests/core/photo_samples.h"

namespace tavorin::bench {
namespace {

constexpr long kTmpfsMagic = 0x01021994;

bool IsTmpfs(const std::string& path) {
  struct statfs fs {};
  return ::statfs(path.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kTmpfsMagic;
}

// Camera-named JPEG files of about 4 KiB, shot over two weeks in random
// order of name, each with its date and sub-seconds in the Exif block.
std::vector<std::string> MakePhotos(const std::string& dir, int n) {
  PhotoNames names(3);
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> day(1, 14), hour(0, 23), sixty(0, 59), hundred(0, 99);
  std::vector<std::string> paths;
  while (static_cast<int>(paths.size()) < n) {
    samples::TiffLayout layout;
    char date[32];
    std::snprintf(date, sizeof date, "2026:07:%02d %02d:%02d:%02d", day(rng), hour(rng), sixty(rng),
                  sixty(rng));
    layout.date = date;
    layout.subSeconds = std::to_string(hundred(rng));
    samples::Bytes bytes = samples::MakeJpeg(samples::MakeTiff(layout));
    bytes.insert(bytes.end() - 2, 4096 - std::min<std::size_t>(bytes.size(), 4096), 0x5A);
    std::string path = dir + "/" + names.Next();
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) continue;  // a rare duplicate name
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::perror("write");
      std::exit(1);
    }
    ::close(fd);
    paths.push_back(std::move(path));
  }
  return paths;
}

// The baseline: what listing the folder sorted by name costs.
std::vector<std::string> ListSortedByName(const std::string& dir) {
  std::vector<std::string> paths;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) std::exit(4);
  while (const dirent* entry = ::readdir(d)) {
    if (entry->d_name[0] == '.') continue;
    paths.push_back(dir + "/" + entry->d_name);
  }
  ::closedir(d);
  std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    return LessIgnoreAsciiCase(a, b);
  });
  return paths;
}

// The least any reader of dates in files must do per file: open it, make
// sure it is a regular file, read its head, close it. No parsing, no order.
void ReadHeadsOnly(const std::vector<std::string>& paths) {
  std::vector<char> head(DateReadLimits().headBytes);
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) std::exit(6);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) std::exit(7);
    if (::pread(fd, head.data(), std::min(head.size(), static_cast<std::size_t>(st.st_size)), 0) <=
        0)
      std::exit(8);
    ::close(fd);
  }
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(int rounds, const std::function<void()>& work) {
  double best = Seconds(work);
  for (int i = 1; i < rounds; ++i) best = std::min(best, Seconds(work));
  return best;
}

bool DropCaches(std::string& why) {
  ::sync();
  FILE* f = std::fopen("/proc/sys/vm/drop_caches", "w");
  if (f == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  const bool ok = std::fputs("3\n", f) >= 0;
  if (std::fclose(f) != 0 || !ok) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace
}  // namespace tavorin::bench

int main(int argc, char** argv) {
  using namespace tavorin;
  using namespace tavorin::bench;
  std::string disk = "/var/tmp";
  int n = 20000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--disk") == 0 && i + 1 < argc) {
      disk = argv[++i];
    } else {
      n = std::atoi(argv[i]);
    }
  }
  if (IsTmpfs(disk)) {
    std::printf("%s is tmpfs: name a disk folder with --disk DIR\n", disk.c_str());
    return 2;
  }
  std::string dir = disk + "/tavorin-bench-dates-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  std::vector<std::string> drop = MakePhotos(dir, n);
  // A drop arrives in no useful order.
  std::shuffle(drop.begin(), drop.end(), std::mt19937(23));

  PosixFileDateReader reader;
  std::size_t taken = 0;
  auto byDateTaken = [&] {
    const std::vector<DatedFile> files = OrderFiles(drop, SortKey::DateTaken, reader);
    taken = static_cast<std::size_t>(std::count_if(
        files.begin(), files.end(), [](const auto& f) { return f.source == DateSource::Taken; }));
  };
  auto byDateModified = [&] { (void)OrderFiles(drop, SortKey::DateModified, reader); };
  auto byNaturalName = [&] { (void)OrderFiles(drop, SortKey::NaturalName, reader); };
  auto listByName = [&] {
    if (ListSortedByName(dir).size() != drop.size()) std::exit(5);
  };

  std::printf("%d JPEG files of 4 KiB on %s; warm: best of 5 rounds\n", n, disk.c_str());
  std::printf(
      "baseline: list the folder (readdir) and sort the names; floor: open, fstat, read the\n"
      "head and close each file, the least a reader of dates can do\n");
  std::printf("%-6s %-34s %9s %11s %7s %7s %8s\n", "cache", "run", "s", "baseline s", "ratio",
              "target", "/floor");
  const double warmBaseline = Best(5, listByName);
  const double warmFloor = Best(5, [&] { ReadHeadsOnly(drop); });
  const double warmTaken = Best(5, byDateTaken);
  if (taken != drop.size()) {
    std::printf("only %zu of %zu files had their date read\n", taken, drop.size());
    return 1;
  }
  const double warmModified = Best(5, byDateModified);
  const double warmNatural = Best(5, byNaturalName);
  for (const auto& [run, s, target] :
       {std::tuple{"floor", warmFloor, ""}, std::tuple{"order by date taken", warmTaken, "3.00"},
        std::tuple{"order by date modified", warmModified, ""},
        std::tuple{"order by name with numbers", warmNatural, ""}})
    std::printf("%-6s %-34s %9.4f %11.4f %7.2f %7s %8.2f\n", "warm", run, s, warmBaseline,
                s / warmBaseline, target, s / warmFloor);
  // What one system call costs here bounds what the rows above can reach.
  auto nullCalls = [&] {
    for (int i = 0; i < n; ++i) (void)::getppid();
  };
  const double nullCall = Best(5, nullCalls) / n;
  std::printf("%-6s per file: date taken %.2f us, floor %.2f us; one system call %.2f us\n", "warm",
              warmTaken / n * 1e6, warmFloor / n * 1e6, nullCall * 1e6);

  std::string why;
  if (!DropCaches(why)) {
    std::printf("cold: cannot drop the page cache (/proc/sys/vm/drop_caches: %s); no cold rows\n",
                why.c_str());
  } else {
    const double coldBaseline = Seconds(listByName);
    DropCaches(why);
    const double coldFloor = Seconds([&] { ReadHeadsOnly(drop); });
    DropCaches(why);
    const double coldTaken = Seconds(byDateTaken);
    for (const auto& [run, s] :
         {std::pair{"floor", coldFloor}, std::pair{"order by date taken", coldTaken}})
      std::printf("%-6s %-34s %9.4f %11.4f %7.2f %7s %8.2f\n", "cold", run, s, coldBaseline,
                  s / coldBaseline, "", s / coldFloor);
    std::printf("%-6s per file, date taken: %.1f us (one small read per file)\n", "cold",
                coldTaken / n * 1e6);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
