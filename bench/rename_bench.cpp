// The batch against the least any rename tool must do per file: one lstat
// and one no-replace rename. Both run in this process, on the same kind of
// folder, so the ratio holds whatever the machine.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_util.h"
#include "core/file_list.h"
#include "core/rename_batch.h"
#include "core/sequence_numbers.h"
#include "platform/posix/file_system_posix.h"

namespace tavorin::bench {
namespace {

void Baseline(const std::vector<std::string>& paths, const std::string& dir) {
  std::string target;
  std::int32_t number = 1;
  for (const std::string& path : paths) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) std::_Exit(4);
    target = dir + "/" + kCommonName + FormatNumber(number++, kWidth, false) + ".jpg";
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
      std::_Exit(5);
  }
}

// The list is filled before the clock starts, as the user's choice is
// before the rename command; the batch's own work is all that is timed.
std::function<void()> PrepareBatch(const std::vector<std::string>& paths) {
  auto list = std::make_shared<FileList>();
  list->Assign(paths);
  return [list] {
    PosixFileSystem fs;
    SilentPrompter prompter;
    RenameOptions options;
    options.width = kWidth;
    options.lowercaseExtension = true;
    options.separator = '/';
    RenameAll(*list, fs, prompter, kCommonName, 1, options);
  };
}

std::vector<std::string> ExpectedNames(const std::string& dir, int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i)
    names.push_back(dir + "/" + kCommonName + FormatNumber(i, kWidth, false) + ".jpg");
  return names;
}

struct Row {
  Measurement first, second, baseline;
};

Row MeasureOnce(int n) {
  Row row;
  // Baseline and batch each get a fresh folder of the same shape.
  const std::string baseDir = MakeScratchDir("baseline");
  const std::vector<std::string> basePaths = MakeRandomFiles(baseDir, n, 7);
  row.baseline = InChild([&] { return [&] { Baseline(basePaths, baseDir); }; });
  RemoveTree(baseDir);

  const std::string dir = MakeScratchDir("batch");
  const std::vector<std::string> paths = MakeRandomFiles(dir, n, 11);
  row.first = InChild([&] { return PrepareBatch(paths); });
  // The second batch runs over the list the first one produced.
  const std::vector<std::string> produced = ExpectedNames(dir, n);
  struct stat st {};
  if (::lstat(produced.back().c_str(), &st) != 0) {
    std::fprintf(stderr, "first batch did not produce %s\n", produced.back().c_str());
    std::exit(1);
  }
  row.second = InChild([&] { return PrepareBatch(produced); });
  RemoveTree(dir);
  return row;
}

// The fastest of a few rounds: a shared machine only ever adds time.
Row Measure(int n, int rounds) {
  Row best = MeasureOnce(n);
  for (int i = 1; i < rounds; ++i) {
    const Row row = MeasureOnce(n);
    if (row.baseline.seconds < best.baseline.seconds) best.baseline = row.baseline;
    if (row.first.seconds < best.first.seconds) best.first = row.first;
    if (row.second.seconds < best.second.seconds) best.second = row.second;
  }
  return best;
}

}  // namespace
}  // namespace tavorin::bench

int main(int argc, char** argv) {
  using namespace tavorin::bench;
  std::vector<int> sizes = {10000, 100000};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  }
  std::printf("folder: %s, best of 7 rounds up to 20,000 files, 3 above\n", ScratchBase().c_str());
  std::printf("%8s  %-13s %9s %11s %7s %10s\n", "files", "run", "batch s", "baseline s",
              "ratio", "peak MiB");
  std::vector<Row> rows;
  for (int n : sizes) {
    const Row row = Measure(n, n <= 20000 ? 7 : 3);
    rows.push_back(row);
    for (const auto& [label, m] : {std::pair{"first batch", row.first},
                                   std::pair{"second batch", row.second}}) {
      std::printf("%8d  %-13s %9.3f %11.3f %7.2f %10.1f\n", n, label, m.seconds,
                  row.baseline.seconds, m.seconds / row.baseline.seconds,
                  static_cast<double>(m.peakKiB) / 1024.0);
    }
  }
  if (rows.size() == 2) {
    std::printf("growth %d -> %d files: first batch %.2fx, baseline %.2fx\n", sizes[0],
                sizes[1], rows[1].first.seconds / rows[0].first.seconds,
                rows[1].baseline.seconds / rows[0].baseline.seconds);
  }
  return 0;
}
