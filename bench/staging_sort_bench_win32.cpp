// What sorting a selection as the system's list box does costs, under Wine:
// a sorted drop of N paths through the staging list with the list box's
// order (its locale's comparison, one UTF-16 copy of each path), against the
// same drop sorted by the ASCII folding the program uses elsewhere, in one
// run. Also the growth from 10,000 to 100,000 paths.
// Run: cmake/wine_test_runner.sh build/win64/bench/staging_sort_bench_win32.exe

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/win32/list_box_order_win32.h"
#include "ui/main_form.h"

namespace tavorin::bench {
namespace {

constexpr int kRuns = 3;

std::vector<std::string> Paths(int count) {
  PhotoNames names(static_cast<unsigned>(count));
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) paths.push_back("C:\\Pictures\\Holiday 2024\\" + names.Next());
  return paths;
}

// The best of a few runs of one sorted drop, in seconds.
double SortedDrop(const std::vector<std::string>& paths, const StagingOrder* order) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    StagingList list;
    list.SetOrder(order);
    list.SetSorted(true);
    std::vector<std::string> copy = paths;
    const auto start = std::chrono::steady_clock::now();
    list.AddAll(std::move(copy));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

int Main() {
  const Win32ListBoxOrder listBox;
  std::printf("%10s  %14s  %14s  %7s\n", "paths", "list box s", "ASCII s", "ratio");
  double listBoxAt[2] = {}, asciiAt[2] = {};
  int row = 0;
  for (int count : {10000, 100000}) {
    const std::vector<std::string> paths = Paths(count);
    const double withListBox = SortedDrop(paths, &listBox);
    const double withAscii = SortedDrop(paths, nullptr);
    std::printf("%10d  %14.3f  %14.3f  %6.2fx\n", count, withListBox, withAscii,
                withListBox / withAscii);
    listBoxAt[row] = withListBox;
    asciiAt[row] = withAscii;
    ++row;
  }
  std::printf("growth 10000 -> 100000 paths: list box order %.2fx, ASCII order %.2fx\n",
              listBoxAt[1] / listBoxAt[0], asciiAt[1] / asciiAt[0]);
  return 0;
}

}  // namespace
}  // namespace tavorin::bench

int main() { return tavorin::bench::Main(); }
