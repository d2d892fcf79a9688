#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "platform/posix/io_ring_posix.h"

namespace tavorin {

// The stamps of files a batch is about to move, asked of the kernel ahead
// of time. io_uring hands each statx to a kernel worker, which answers
// while the batch renames the files before it: the journal's question about
// each file then costs the batch's thread no system call of its own.
//
// An answer is as old as the question. The batch's own moves are told here
// and drop what they make stale; a file that another process puts in place
// of one asked about meanwhile makes the journal hold the first file's
// stamp, which the undo then finds is not the file there, and leaves alone.
class StampPrefetch {
 public:
  StampPrefetch();
  ~StampPrefetch();
  StampPrefetch(const StampPrefetch&) = delete;
  StampPrefetch& operator=(const StampPrefetch&) = delete;

  // False where io_uring is refused; Ask then asks nothing.
  bool Start();
  // Waits for the answers still owed: the kernel writes them into this
  // object, and looks the folder up by its handle only when it answers.
  void Settle();
  // Settles and lets the ring go.
  void Stop();
  bool On() const { return ring_.IsOpen(); }

  // Starts finding out which file `name` in the folder `dir` is; `path` is
  // how Take will name it. A hint: when there is no room it is dropped.
  void Ask(int dir, std::string_view path, std::string_view name);
  // The stamp asked for `path`, waiting for it when the kernel has not
  // answered yet; nothing when it was not asked, was dropped, or failed.
  // Questions asked before it and not taken are dropped: the batch moves
  // its files in the order it asks about them.
  std::optional<FileStamp> Take(std::string_view path);
  // The batch's own move took the file away from `path` or put one there.
  void Forget(std::string_view path);

 private:
  enum class State : std::uint8_t { Free, Asked, Answered };
  struct Slot {
    State state = State::Free;
    bool wanted = false;  // still in order_; else freed when answered
    int result = 0;
    std::uint64_t hash = 0;
    std::string path;
    std::string name;  // the kernel reads it until it answers
    struct statx answer {};
  };
  static constexpr unsigned kSlots = 128;
  // Asked ones are handed to the kernel in groups: one system call each.
  static constexpr unsigned kGroup = 16;

  // Takes the answers that are there; with `wait`, hands over what is
  // prepared and waits for one first. False when the kernel would not.
  bool Collect(bool wait);
  void Drop(unsigned slot);
  void Release(unsigned slot);

  IoRing ring_;
  std::array<Slot, kSlots> slots_;
  std::vector<unsigned> free_;
  std::deque<unsigned> order_;  // wanted, oldest first
  unsigned asked_ = 0;          // in the kernel's hands
};

}  // namespace tavorin
