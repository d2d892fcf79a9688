// The batch through the Windows file system against the least any Windows
// rename tool must do per file: one GetFileAttributesA and one MoveFileA.
// Both run in this process, on folders of the same shape, so the ratio holds
// whatever the machine (or Wine) costs per call.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/scratch_win32.h"
#include "core/file_list.h"
#include "core/rename_batch.h"
#include "core/sequence_numbers.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/win32_api.h"

namespace tavorin::bench {
namespace {

std::string Target(const std::string& dir, int number) {
  return dir + "\\" + kCommonName + FormatNumber(number, kWidth, false) + ".jpg";
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Baseline(const std::vector<std::string>& paths, const std::string& dir) {
  int number = 1;
  for (const std::string& path : paths) {
    if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) std::_Exit(4);
    if (!::MoveFileA(path.c_str(), Target(dir, number++).c_str())) std::_Exit(5);
  }
}

void Batch(const std::vector<std::string>& paths) {
  FileList list;
  list.Assign(paths);
  Win32FileSystem fs;
  SilentPrompter prompter;
  RenameOptions options;
  options.width = kWidth;
  options.lowercaseExtension = true;
  options.separator = '\\';
  RenameAll(list, fs, prompter, kCommonName, 1, options);
}

struct Row {
  double first = 0, second = 0, baseline = 0;
};

Row MeasureOnce(int n) {
  Row row;
  const std::string baseDir = MakeScratchDir("baseline");
  const std::vector<std::string> basePaths = MakeRandomFiles(baseDir, n, 7);
  row.baseline = Seconds([&] { Baseline(basePaths, baseDir); });
  RemoveTree(baseDir);

  const std::string dir = MakeScratchDir("batch");
  const std::vector<std::string> paths = MakeRandomFiles(dir, n, 11);
  row.first = Seconds([&] { Batch(paths); });
  // The second batch runs over the names the first one produced: every
  // probe then finds its stem taken.
  std::vector<std::string> produced;
  for (int i = 1; i <= n; ++i) produced.push_back(Target(dir, i));
  if (::GetFileAttributesA(produced.back().c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "first batch did not produce %s\n", produced.back().c_str());
    std::exit(1);
  }
  row.second = Seconds([&] { Batch(produced); });
  RemoveTree(dir);
  return row;
}

// The fastest of a few rounds: a shared machine only ever adds time.
Row Measure(int n, int rounds) {
  Row best = MeasureOnce(n);
  for (int i = 1; i < rounds; ++i) {
    const Row row = MeasureOnce(n);
    if (row.baseline < best.baseline) best.baseline = row.baseline;
    if (row.first < best.first) best.first = row.first;
    if (row.second < best.second) best.second = row.second;
  }
  return best;
}

}  // namespace
}  // namespace tavorin::bench

int main(int argc, char** argv) {
  using namespace tavorin::bench;
  // rename_bench_win32 [--rounds=R] [files...]
  std::vector<int> sizes;
  int rounds = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rounds=", 0) == 0)
      rounds = std::atoi(arg.c_str() + 9);
    else
      sizes.push_back(std::atoi(arg.c_str()));
  }
  if (sizes.empty()) sizes = {2000, 20000};
  std::printf("best of %d rounds\n", rounds);
  std::printf("%8s  %-13s %9s %11s %7s\n", "files", "run", "batch s", "baseline s", "ratio");
  for (int n : sizes) {
    const Row row = Measure(n, rounds);
    std::printf("%8d  %-13s %9.3f %11.3f %7.2f\n", n, "first batch", row.first, row.baseline,
                row.first / row.baseline);
    std::printf("%8d  %-13s %9.3f %11.3f %7.2f\n", n, "second batch", row.second, row.baseline,
                row.second / row.baseline);
    std::fflush(stdout);
  }
  return 0;
}
