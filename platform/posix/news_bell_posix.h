#pragma once

#include <linux/io_uring.h>
#include <pthread.h>

namespace tavorin {

// Says, without a system call, whether a file descriptor may have become
// readable since the bell was last cleared: a multishot poll of it through
// io_uring puts a completion into memory shared with the kernel at each
// wake-up. The completion is posted by task work that the waker queues on
// this thread, which runs before this thread next returns from the kernel
// (an interrupt sent at once where it is running elsewhere): whatever this
// thread has learnt happened, through any system call, has already rung.
//
// Where io_uring is refused (a container's seccomp filter, the
// kernel.io_uring_disabled setting, an old kernel) the bell is off and
// always rings, so the caller reads as it would without one.
class NewsBell {
 public:
  NewsBell() = default;
  ~NewsBell();
  NewsBell(const NewsBell&) = delete;
  NewsBell& operator=(const NewsBell&) = delete;

  // Starts watching `fd`; false when io_uring cannot be had.
  bool Start(int fd);
  void Stop();
  // On, and asked on the thread that started it: the completions are
  // posted by task work that runs on that thread only, so another thread
  // could ask before they are; there the bell always rings.
  bool On() const { return ring_ >= 0 && ::pthread_equal(owner_, ::pthread_self()) != 0; }
  // Whether there may be news since the last Clear.
  bool Rang() const;
  // Forgets the rings so far: call it before reading, so that news that
  // comes during the read rings again.
  void Clear();

 private:
  bool Arm();

  int ring_ = -1;
  int fd_ = -1;
  pthread_t owner_{};
  bool armed_ = false;
  void* sqRing_ = nullptr;
  unsigned long sqRingSize_ = 0;
  void* cqRing_ = nullptr;  // the same mapping as sqRing_ where the kernel maps both at once
  unsigned long cqRingSize_ = 0;
  io_uring_sqe* sqes_ = nullptr;
  unsigned long sqesSize_ = 0;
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
