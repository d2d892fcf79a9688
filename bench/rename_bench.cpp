// The batch against the least any rename tool must do per file: open the
// folder once, then one fstatat and one no-replace renameat2 per file, on
// names relative to the folder. Both run in this process, on the same kind
// of folder six levels deep, so the ratio holds whatever the machine.
//
//   rename_bench [--disk DIR] [N ...]
//
// Runs on tmpfs and on a disk folder (the temporary folder when it is not
// tmpfs, or DIR), at 10,000 and 100,000 files unless sizes are given.

#include <fcntl.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_util.h"
#include "core/file_list.h"
#include "core/preview.h"
#include "core/rename_batch.h"
#include "core/sequence_numbers.h"
#include "core/undo_journal.h"
#include "platform/posix/disk_reader_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/journal_storage_posix.h"
#include "tests/posix/claimed_size_shim.h"

namespace tavorin::bench {
namespace {

constexpr long kTmpfsMagic = 0x01021994;

struct Folder {
  std::string root;  // what to remove afterwards
  std::string deep;  // six levels below it, where the files are
};

Folder MakeDeepFolder(const std::string& base, const std::string& tag) {
  Folder folder;
  std::string pattern = base + "/tavorin-bench-" + tag + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  folder.root = pattern;
  folder.deep = pattern + "/Pictures/2026/12/16/camera/DCIM";
  std::filesystem::create_directories(folder.deep);
  return folder;
}

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// With `watched`, also what an exact probe cannot do without: a watch on
// the folder, whose news of every rename the kernel must queue, and one read
// of that news per file. It shows the floor under the batch's ratio.
void Baseline(const std::vector<std::string>& paths, const std::string& dir, bool watched) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) std::_Exit(6);
  int news = -1;
  if (watched) {
    news = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (news < 0 || ::inotify_add_watch(news, dir.c_str(),
                                        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0)
      std::_Exit(7);
  }
  std::vector<char> events(std::size_t{64} * 1024);
  std::string target;
  std::int32_t number = 1;
  for (const std::string& path : paths) {
    if (watched)
      while (::read(news, events.data(), events.size()) > 0) {
      }
    const std::string name = FileName(path);
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) std::_Exit(4);
    target = kCommonName + FormatNumber(number++, kWidth, false) + ".jpg";
    if (::renameat2(fd, name.c_str(), fd, target.c_str(), RENAME_NOREPLACE) != 0) std::_Exit(5);
  }
  if (news >= 0) ::close(news);
  ::close(fd);
}

// The list is filled before the clock starts, as the user's choice is
// before the rename command; the batch's own work is all that is timed.
RenameOptions BenchOptions(int width) {
  RenameOptions options;
  options.width = width;
  options.lowercaseExtension = true;
  options.separator = '/';
  return options;
}

// Called in the measuring child with the parent's vector moved in, so the
// list holds the only copy of the paths, as the program's list would. With a
// journal folder, the batch writes its undo journal there as the program
// does.
// Without news, the file system works as where inotify is used up.
std::function<void()> PrepareBatch(std::vector<std::string> paths, const std::string& commonName,
                                   int width, const std::string& journalFolder = {},
                                   bool news = true) {
  auto list = std::make_shared<FileList>();
  list->Assign(std::move(paths));
  return [list, commonName, width, journalFolder, news] {
    PosixFileSystem fs;
    if (!news) fs.DoWithoutChangeNews();
    SilentPrompter prompter;
    if (journalFolder.empty()) {
      RenameAll(*list, fs, prompter, commonName, 1, BenchOptions(width));
      return;
    }
    PosixJournalStorage storage(journalFolder);
    JournalingFileSystem journaled(fs, storage);
    RenameAll(*list, journaled, prompter, commonName, 1, BenchOptions(width));
    if (!journaled.Undoable()) std::_Exit(8);
  };
}

// The preview of the same batch: it reads the folder and moves nothing.
std::function<void()> PreparePreview(const std::vector<std::string>& paths) {
  return [&paths] {
    PosixFileSystem fs;
    PosixDiskReader reader;
    const Preview preview = PreviewRename(paths, fs, reader, kCommonName, 1, BenchOptions(kWidth));
    if (preview.Tally().renamed != paths.size()) std::_Exit(9);
  };
}

std::vector<std::string> ExpectedNames(const std::string& dir, int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i)
    names.push_back(dir + "/" + kCommonName + FormatNumber(i, kWidth, false) + ".jpg");
  return names;
}

void RequireFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "the batch did not produce %s\n", path.c_str());
    std::exit(1);
  }
}

// A new photo in front of a numbered series: IMG_0001.jpg, then
// pic000001.jpg ... in order, renamed with common name "pic", width 6.
std::vector<std::string> MakeSeriesWithNewFileInFront(const std::string& dir, int n) {
  std::vector<std::string> paths{dir + "/IMG_0001.jpg"};
  for (int i = 1; i < n; ++i) paths.push_back(dir + "/pic" + FormatNumber(i, 6, false) + ".jpg");
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0) std::exit(1);
    ::close(fd);
  }
  return paths;
}

struct Row {
  Measurement first, second, front, baseline, watched, preview, journaled, noNews;
};

Row MeasureOnce(const std::string& base, int n) {
  Row row;
  // Baseline and batch each get a fresh folder of the same shape.
  const Folder baseDir = MakeDeepFolder(base, "baseline");
  std::vector<std::string> basePaths = MakeRandomFiles(baseDir.deep, n, 7);
  row.baseline = InChild([&] { return [&] { Baseline(basePaths, baseDir.deep, false); }; });
  basePaths = {};
  RemoveTree(baseDir.root);
  const Folder watchedDir = MakeDeepFolder(base, "watched");
  std::vector<std::string> watchedPaths = MakeRandomFiles(watchedDir.deep, n, 7);
  row.watched = InChild([&] { return [&] { Baseline(watchedPaths, watchedDir.deep, true); }; });
  watchedPaths = {};
  RemoveTree(watchedDir.root);

  const Folder journaledDir = MakeDeepFolder(base, "journaled");
  std::vector<std::string> journaledPaths = MakeRandomFiles(journaledDir.deep, n, 11);
  row.journaled = InChild([&] {
    return PrepareBatch(std::move(journaledPaths), kCommonName, kWidth, journaledDir.root);
  });
  journaledPaths = {};
  RequireFile(ExpectedNames(journaledDir.deep, n).back());
  RemoveTree(journaledDir.root);

  const Folder noNewsDir = MakeDeepFolder(base, "nonews");
  std::vector<std::string> noNewsPaths = MakeRandomFiles(noNewsDir.deep, n, 11);
  row.noNews =
      InChild([&] { return PrepareBatch(std::move(noNewsPaths), kCommonName, kWidth, {}, false); });
  noNewsPaths = {};
  RequireFile(ExpectedNames(noNewsDir.deep, n).back());
  RemoveTree(noNewsDir.root);

  const Folder dir = MakeDeepFolder(base, "batch");
  std::vector<std::string> paths = MakeRandomFiles(dir.deep, n, 11);
  row.preview = InChild([&] { return PreparePreview(paths); });
  row.first = InChild([&] { return PrepareBatch(std::move(paths), kCommonName, kWidth); });
  paths = {};
  // The second batch runs over the list the first one produced.
  std::vector<std::string> produced = ExpectedNames(dir.deep, n);
  RequireFile(produced.back());
  row.second = InChild([&] { return PrepareBatch(std::move(produced), kCommonName, kWidth); });
  RemoveTree(dir.root);

  const Folder series = MakeDeepFolder(base, "front");
  std::vector<std::string> seriesPaths = MakeSeriesWithNewFileInFront(series.deep, n);
  row.front = InChild([&] { return PrepareBatch(std::move(seriesPaths), "pic", 6); });
  RequireFile(series.deep + "/pic" + FormatNumber(n, 6, false) + ".jpg");
  RemoveTree(series.root);
  return row;
}

// The fastest of a few rounds: a shared machine only ever adds time.
Row Measure(const std::string& base, int n, int rounds) {
  Row best = MeasureOnce(base, n);
  for (int i = 1; i < rounds; ++i) {
    const Row row = MeasureOnce(base, n);
    for (auto [mine, theirs] :
         {std::pair{&best.baseline, &row.baseline}, std::pair{&best.watched, &row.watched},
          std::pair{&best.first, &row.first}, std::pair{&best.second, &row.second},
          std::pair{&best.front, &row.front}, std::pair{&best.preview, &row.preview},
          std::pair{&best.journaled, &row.journaled}, std::pair{&best.noNews, &row.noNews}})
      if (theirs->seconds < mine->seconds) *mine = *theirs;
  }
  return best;
}

Measurement ClaimedFolderBatch(const std::string& base) {
  const Folder dir = MakeDeepFolder(base, "claimed");
  std::vector<std::string> paths = MakeRandomFiles(dir.deep, 2, 13);
  const Measurement m = InChild([&] {
    testing::claimedFolderSize = std::int64_t{1} << 40;
    return PrepareBatch(std::move(paths), kCommonName, kWidth);
  });
  RequireFile(ExpectedNames(dir.deep, 2).back());
  RemoveTree(dir.root);
  return m;
}

// A file system on which every move works, for writing a large journal
// without a million real files.
class EveryMoveWorks : public FileSystem {
 public:
  bool FileExists(const std::string&) override { return true; }
  bool StemExists(const std::string&) override { return false; }
  MoveResult Move(const std::string&, const std::string&) override { return MoveResult::Moved; }
  FileStamp Identify(const std::string&) override {
    return {FileStamp::Kind::Born, 1, ++made_, made_, 0};
  }

 private:
  std::uint64_t made_ = 0;
};

// A window opened after a batch of a million files with long names: it
// reads the journal that batch left (256 MiB) to say what Undo takes back.
struct JournalStartUp {
  Measurement read;
  double mebibytes = 0;
};
JournalStartUp LargeJournalStartUp(const std::string& base) {
  constexpr int kMoves = 1000000;
  std::string state = base + "/tavorin-bench-journal-XXXXXX";
  if (::mkdtemp(state.data()) == nullptr) std::exit(1);
  // Written by a child that then ends, as a window that was closed.
  InChild([&] {
    return [&] {
      EveryMoveWorks fs;
      PosixJournalStorage storage(state);
      JournalingFileSystem journaled(fs, storage);
      journaled.BeginBatch();
      const std::string folder = "/media/user/CARD/DCIM/100CANON/";
      const std::string tail(64, 'x');
      for (int i = 0; i < kMoves; ++i)
        journaled.Move(folder + "holiday " + tail + std::to_string(i) + ".jpg",
                       folder + "pic" + tail + std::to_string(i) + ".jpg");
      journaled.EndBatch();
    };
  });
  JournalStartUp result;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(state))
    if (entry.is_regular_file())
      result.mebibytes += static_cast<double>(entry.file_size()) / (1024.0 * 1024.0);
  result.read = InChild([&] {
    return [&] {
      PosixFileSystem fs;
      PosixJournalStorage storage(state);
      if (!storage.TakeOverLeftBatch() || TidyLeftBatch(fs, storage) != kMoves) std::_Exit(10);
    };
  });
  RemoveTree(state);
  return result;
}

bool IsTmpfs(const std::string& path) {
  struct statfs fs {};
  return ::statfs(path.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kTmpfsMagic;
}

}  // namespace
}  // namespace tavorin::bench

int main(int argc, char** argv) {
  using namespace tavorin::bench;
  std::vector<int> sizes;
  std::string disk = std::filesystem::temp_directory_path().string();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--disk") == 0 && i + 1 < argc) {
      disk = argv[++i];
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {10000, 100000};

  std::vector<std::pair<std::string, std::string>> places;
  if (IsTmpfs("/dev/shm")) places.emplace_back("tmpfs", "/dev/shm");
  if (!IsTmpfs(disk)) {
    places.emplace_back("disk", disk);
  } else {
    std::printf("(%s is tmpfs: no disk rows; name a disk folder with --disk DIR)\n", disk.c_str());
  }

  const Measurement claimed = ClaimedFolderBatch(places.front().second);
  std::printf("2 files in a folder claiming 1 TiB: %.3f s, peak %.1f MiB (target < 10)\n",
              claimed.seconds, static_cast<double>(claimed.peakKiB) / 1024.0);

  const JournalStartUp journal = LargeJournalStartUp(places.front().second);
  std::printf(
      "a window opened after a batch of 1,000,000 files reads its %.0f MiB journal in pieces: "
      "%.3f s, peak %.1f MiB\n",
      journal.mebibytes, journal.read.seconds, static_cast<double>(journal.read.peakKiB) / 1024.0);

  std::printf("files six folders deep; best of 7 rounds up to 20,000 files, 3 above\n");
  std::printf(
      "baseline: open the folder, then fstatat + renameat2 per file; watched: the same\n"
      "with an inotify watch on the folder and one read of its news per file\n");
  std::printf("%-6s %8s  %-18s %9s %11s %7s %8s %9s %10s %8s\n", "place", "files", "run", "batch s",
              "baseline s", "ratio", "target", "peak MiB", "watched s", "ratio");
  for (const auto& [label, base] : places) {
    std::vector<Row> rows;
    for (int n : sizes) {
      const Row row = Measure(base, n, n <= 20000 ? 7 : 3);
      rows.push_back(row);
      for (const auto& [run, m, target] : {std::tuple{"first batch", row.first, "1.15"},
                                           std::tuple{"second batch", row.second, "0.50"},
                                           std::tuple{"new file in front", row.front, "1.30"}}) {
        std::printf("%-6s %8d  %-18s %9.3f %11.3f %7.2f %8s %9.1f %10.3f %8.2f\n", label.c_str(), n,
                    run, m.seconds, row.baseline.seconds, m.seconds / row.baseline.seconds, target,
                    static_cast<double>(m.peakKiB) / 1024.0, row.watched.seconds,
                    m.seconds / row.watched.seconds);
      }
      const double firstRatio = row.first.seconds / row.baseline.seconds;
      std::printf(
          "%-6s %8d  preview %.3f s, %.2fx the first batch (target 1.20), peak %.1f MiB "
          "(target < 100)\n",
          label.c_str(), n, row.preview.seconds, row.preview.seconds / row.first.seconds,
          static_cast<double>(row.preview.peakKiB) / 1024.0);
      std::printf(
          "%-6s %8d  first batch with undo journal %.3f s, ratio %.2f (target %.2f: "
          "first batch %.2f + 0.15)\n",
          label.c_str(), n, row.journaled.seconds, row.journaled.seconds / row.baseline.seconds,
          firstRatio + 0.15, firstRatio);
      std::printf(
          "%-6s %8d  first batch without inotify %.3f s, %.2fx the same batch with it (target 3), "
          "peak %.1f MiB\n",
          label.c_str(), n, row.noNews.seconds, row.noNews.seconds / row.first.seconds,
          static_cast<double>(row.noNews.peakKiB) / 1024.0);
    }
    if (rows.size() == 2) {
      std::printf("%-6s growth %d -> %d files: first batch %.2fx (target 11), baseline %.2fx\n",
                  label.c_str(), sizes[0], sizes[1], rows[1].first.seconds / rows[0].first.seconds,
                  rows[1].baseline.seconds / rows[0].baseline.seconds);
    }
  }
  return 0;
}
