#pragma once

#include <linux/io_uring.h>
#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace tavorin {

// Says, without a system call, whether a file descriptor may have become
// readable since the bell was last cleared, and where the kernel can, reads
// it too. Through io_uring the kernel either reads the descriptor into
// buffers shared with this process as soon as it is readable (a multishot
// read, Linux 6.7 on), or posts a completion at each wake-up (a multishot
// poll), and the caller reads. Either is posted by task work that the waker
// queues on this thread, which runs before this thread next returns from
// the kernel (an interrupt sent at once where it is running elsewhere):
// whatever this thread has learnt happened, through any system call, has
// already rung, and been read where the kernel reads.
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

  // Starts watching `fd`, which must be non-blocking and hand over whole
  // records of at most kLargestRecord bytes per read; false when io_uring
  // cannot be had. Without `kernelReads` it only rings, as on a kernel
  // older than 6.7.
  bool Start(int fd, bool kernelReads = true);
  void Stop();
  // On, and asked on the thread that started it: the completions are
  // posted by task work that runs on that thread only, so another thread
  // could ask before they are; there the bell always rings.
  bool On() const { return ring_ >= 0 && ::pthread_equal(owner_, ::pthread_self()) != 0; }
  // Whether there may be news since the last Clear or Deliver.
  bool Rang() const;
  // Forgets the rings so far: call it before reading, so that news that
  // comes during the read rings again.
  void Clear();

  // Whether the kernel reads the news itself; then Deliver takes the place
  // of Clear and the caller's read.
  bool Reads() const { return reading_ && On(); }
  // Hands `hear(data, size)` everything the kernel has read since the last
  // call, in order. True while the kernel goes on reading; false once it
  // has stopped: its buffers were all in use (call Resume, which gives them
  // back and reads on where it stopped, and Deliver again), or a read
  // failed (the bell is off, and the caller reads from here on).
  template <typename Hear>
  bool Deliver(Hear&& hear);
  void Resume();

  // The largest record the watched descriptor hands over: an inotify event
  // with the longest name.
  static constexpr std::size_t kLargestRecord = 16 + 256;

 private:
  // A buffer per wake-up, and a batch's own rename wakes it once: the
  // buffers go back to the kernel, in one system call, once every so many
  // files.
  static constexpr unsigned kBuffers = 256;
  static constexpr std::size_t kBufferSize = 512;
  static_assert(kBufferSize >= kLargestRecord);
  // Each completion of a read holds a buffer, so with room for twice as
  // many none is ever held back by the kernel for want of room.
  static constexpr unsigned kCompletions = 2 * kBuffers;
  static constexpr unsigned short kBufferGroup = 0;
  static constexpr std::uint64_t kPollData = 1;
  static constexpr std::uint64_t kReadData = 2;
  static constexpr std::uint64_t kBuffersData = 3;

  bool Arm();
  bool StartReading();
  void Queue(const io_uring_sqe& sqe);
  bool Submit(unsigned count);
  void QueueBuffers();

  int ring_ = -1;
  int fd_ = -1;
  pthread_t owner_{};
  bool armed_ = false;
  bool reading_ = false;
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
  // What the kernel reads into: kept for the bell's life, so that no read
  // the kernel has yet to finish can land in memory given to anything else.
  char* buffers_ = nullptr;
};

template <typename Hear>
bool NewsBell::Deliver(Hear&& hear) {
  const unsigned tail = __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE);
  bool ended = false;
  bool starved = false;
  bool failed = false;
  for (unsigned head = *cqHead_; head != tail; ++head) {
    const io_uring_cqe& cqe = cqes_[head & *cqMask_];
    if (cqe.user_data != kReadData) {
      if (cqe.res < 0) failed = true;
      continue;
    }
    if ((cqe.flags & IORING_CQE_F_MORE) == 0) ended = true;
    if (cqe.res == -ENOBUFS) {
      starved = true;
    } else if (cqe.res < 0) {
      failed = true;
    } else if (cqe.res > 0) {
      const unsigned buffer = cqe.flags >> IORING_CQE_BUFFER_SHIFT;
      if ((cqe.flags & IORING_CQE_F_BUFFER) == 0 || buffer >= kBuffers) {
        failed = true;
        continue;
      }
      hear(buffers_ + buffer * kBufferSize, static_cast<std::size_t>(cqe.res));
    }
  }
  __atomic_store_n(cqHead_, tail, __ATOMIC_RELEASE);
  // Out of buffers, the kernel has had every one and handed every one
  // back: Resume can give them all again. A read that stopped for any
  // other reason would stop again: the bell goes off, and the caller reads
  // at every question.
  if (failed || (ended && !starved)) {
    Stop();
    return false;
  }
  return !ended;
}

}  // namespace tavorin
