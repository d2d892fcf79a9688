#pragma once

#include <linux/io_uring.h>

namespace tavorin {

// One io_uring, set up and mapped with the raw system calls: its submission
// and completion queues are memory shared with the kernel. Where io_uring
// is refused (a container's seccomp filter, the kernel.io_uring_disabled
// setting, an old kernel) Open fails and the caller does without.
class IoRing {
 public:
  IoRing() = default;
  ~IoRing();
  IoRing(const IoRing&) = delete;
  IoRing& operator=(const IoRing&) = delete;

  // Room for `entries` submissions at once and `completions` completions
  // between two readings; false when io_uring cannot be had.
  bool Open(unsigned entries, unsigned completions);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Prepared and not yet handed over.
  unsigned Prepared() const { return prepared_; }

  // A cleared submission for the caller to fill in, not yet handed to the
  // kernel; nullptr when the queue is full.
  io_uring_sqe* Prepare();
  // Hands the prepared submissions to the kernel and waits until `wait`
  // completions are there; false when the kernel refused them.
  bool Submit(unsigned wait = 0);
  // Asks the kernel for completions it had no room for.
  void Flush();

  // The oldest completion not yet read, or nullptr; without a system call.
  const io_uring_cqe* Peek() const;
  void Pop();
  // Completions did not fit and wait in the kernel until Flush.
  bool Overflowed() const;

 private:
  int fd_ = -1;
  unsigned prepared_ = 0;
  void* sqRing_ = nullptr;
  unsigned long sqRingSize_ = 0;
  void* cqRing_ = nullptr;  // the same mapping as sqRing_ where the kernel maps both at once
  unsigned long cqRingSize_ = 0;
  io_uring_sqe* sqes_ = nullptr;
  unsigned long sqesSize_ = 0;
  unsigned sqEntries_ = 0;
  unsigned* sqHead_ = nullptr;
  unsigned* sqTail_ = nullptr;
  unsigned* sqMask_ = nullptr;
  unsigned* sqArray_ = nullptr;
  unsigned* sqFlags_ = nullptr;
  unsigned* cqHead_ = nullptr;
  unsigned* cqTail_ = nullptr;
  unsigned* cqMask_ = nullptr;
  io_uring_cqe* cqes_ = nullptr;
};

}  // namespace tavorin
