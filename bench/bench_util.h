#pragma once

// Shared scaffolding of the benchmarks: scratch folders with many files,
// child processes so each measurement has its own peak memory, and timing.

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"

namespace tavorin::bench {

// tmpfs where there is one, so the disk does not drown what is measured.
inline std::string ScratchBase() {
  if (std::filesystem::is_directory("/dev/shm")) return "/dev/shm";
  return std::filesystem::temp_directory_path().string();
}

inline std::string MakeScratchDir(const std::string& tag) {
  std::string pattern = ScratchBase() + "/tavorin-bench-" + tag + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

// n empty files with random 12-letter names; returns their full paths in
// creation order.
inline std::vector<std::string> MakeRandomFiles(const std::string& dir, int n, unsigned seed) {
  PhotoNames names(seed);
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(n));
  while (static_cast<int>(paths.size()) < n) {
    const std::string name = names.Next();
    std::string path = dir;
    path += '/';
    path += name;
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0) continue;  // a rare duplicate name
    ::close(fd);
    paths.push_back(std::move(path));
  }
  return paths;
}

struct Measurement {
  double seconds = 0;
  long peakKiB = 0;  // of the child that did the work
};

// Runs `prepare` and then, timed, what it returns, in a child process, and
// reports the time and the child's peak memory; a child keeps one
// measurement's memory from bleeding into the next.
inline Measurement InChild(const std::function<std::function<void()>()>& prepare) {
  // What the parent freed would otherwise stay resident and count in the
  // child's peak.
  ::malloc_trim(0);
  int fds[2];
  if (::pipe(fds) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::function<void()> work = prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    Measurement m{std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
    if (::write(fds[1], &m, sizeof m) != sizeof m) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  Measurement m;
  if (::read(fds[0], &m, sizeof m) != sizeof m) {
    std::fprintf(stderr, "benchmark child failed\n");
    std::exit(1);
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return m;
}

inline void RemoveTree(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace tavorin::bench
