/*
 * Drives an io_uring through its shared-memory queues. After Open, callers fill entries from
 * Prepare, hand them over together with Submit, then loop Peek and Pop over the completions,
 * calling Flush when Overflowed reports some held back. The queue indices run freely as unsigned
 * counters and are masked only to pick a slot. Nothing locks, so calls on one ring must not
 * overlap between threads.
 */
#include "platform/posix/io_ring_posix.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavorin {

namespace {

int Setup(unsigned entries, io_uring_params& params) {
  return static_cast<int>(::syscall(__NR_io_uring_setup, entries, &params));
}

int Enter(int ring, unsigned submit, unsigned wait, unsigned flags) {
  return static_cast<int>(::syscall(__NR_io_uring_enter, ring, submit, wait, flags, nullptr, 0));
}

// Acquire pairs with the kernel's release store: entries written before an index moved are visible
// once the new index is read.
unsigned LoadAcquire(const unsigned* at) { return __atomic_load_n(at, __ATOMIC_ACQUIRE); }
void StoreRelease(unsigned* at, unsigned value) { __atomic_store_n(at, value, __ATOMIC_RELEASE); }

template <typename T>
T* At(void* base, unsigned offset) {
  return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

void* MapRing(int ring, unsigned long size, long long offset) {
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, offset);
  return at == MAP_FAILED ? nullptr : at;
}

}  // namespace

IoRing::~IoRing() { Close(); }

bool IoRing::Open(unsigned entries, unsigned completions) {
  Close();
  io_uring_params params{};
  params.flags = IORING_SETUP_CQSIZE;
  params.cq_entries = completions;
  const int ring = Setup(entries, params);
  if (ring < 0) return false;
  // Stored before mapping so that Close can release a half-opened ring.
  fd_ = ring;
  sqRingSize_ = params.sq_off.array + params.sq_entries * sizeof(unsigned);
  cqRingSize_ = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
  const bool single = (params.features & IORING_FEAT_SINGLE_MMAP) != 0;
  // One mapping then serves both queues and must span the larger: 400 and 900 bytes give 900.
  if (single && cqRingSize_ > sqRingSize_) sqRingSize_ = cqRingSize_;
  sqRing_ = MapRing(ring, sqRingSize_, IORING_OFF_SQ_RING);
  cqRing_ = single ? sqRing_ : MapRing(ring, cqRingSize_, IORING_OFF_CQ_RING);
  sqesSize_ = params.sq_entries * sizeof(io_uring_sqe);
  sqes_ = static_cast<io_uring_sqe*>(MapRing(ring, sqesSize_, IORING_OFF_SQES));
  if (sqRing_ == nullptr || cqRing_ == nullptr || sqes_ == nullptr) {
    Close();
    return false;
  }
  sqEntries_ = params.sq_entries;
  sqHead_ = At<unsigned>(sqRing_, params.sq_off.head);
  sqTail_ = At<unsigned>(sqRing_, params.sq_off.tail);
  sqMask_ = At<unsigned>(sqRing_, params.sq_off.ring_mask);
  sqArray_ = At<unsigned>(sqRing_, params.sq_off.array);
  sqFlags_ = At<unsigned>(sqRing_, params.sq_off.flags);
  cqHead_ = At<unsigned>(cqRing_, params.cq_off.head);
  cqTail_ = At<unsigned>(cqRing_, params.cq_off.tail);
  cqMask_ = At<unsigned>(cqRing_, params.cq_off.ring_mask);
  cqes_ = At<io_uring_cqe>(cqRing_, params.cq_off.cqes);
  prepared_ = 0;
  return true;
}

void IoRing::Close() {
  if (sqes_ != nullptr) ::munmap(sqes_, sqesSize_);
  // With a shared mapping both pointers are equal, and it must be unmapped only once.
  if (cqRing_ != nullptr && cqRing_ != sqRing_) ::munmap(cqRing_, cqRingSize_);
  if (sqRing_ != nullptr) ::munmap(sqRing_, sqRingSize_);
  if (fd_ >= 0) ::close(fd_);
  sqes_ = nullptr;
  cqRing_ = sqRing_ = nullptr;
  fd_ = -1;
  prepared_ = 0;
}

io_uring_sqe* IoRing::Prepare() {
  if (fd_ < 0) return nullptr;
  const unsigned tail = *sqTail_ + prepared_;
  // Unsigned subtraction stays right across wraparound: tail 2 minus head 4294967294 is 4 entries
  // in use.
  if (tail - LoadAcquire(sqHead_) >= sqEntries_) return nullptr;
  const unsigned index = tail & *sqMask_;
  io_uring_sqe* sqe = &sqes_[index];
  std::memset(sqe, 0, sizeof *sqe);
  sqArray_[index] = index;
  ++prepared_;
  return sqe;
}

bool IoRing::Submit(unsigned wait) {
  if (fd_ < 0) return false;
  const unsigned count = prepared_;
  prepared_ = 0;
  // The release store publishes the filled entries, so their contents must be complete before
  // Submit is called.
  if (count > 0) StoreRelease(sqTail_, *sqTail_ + count);
  int done = 0;
  do {
    // Once the submissions are taken a retry only waits.
    done = Enter(fd_, count, wait, wait > 0 ? IORING_ENTER_GETEVENTS : 0);
  } while (done < 0 && errno == EINTR && count == 0);
  // A partial take counts as failure too: 3 of 8 gives false.
  return done >= 0 && static_cast<unsigned>(done) == count;
}

void IoRing::Flush() {
  if (fd_ >= 0) Enter(fd_, 0, 0, IORING_ENTER_GETEVENTS);
}

const io_uring_cqe* IoRing::Peek() const {
  if (fd_ < 0) return nullptr;
  const unsigned head = *cqHead_;
  return head == LoadAcquire(cqTail_) ? nullptr : &cqes_[head & *cqMask_];
}

// Gives the slot back to the kernel, which may overwrite it, so use or copy the completion first.
// Call it only after Peek returned one.
void IoRing::Pop() { StoreRelease(cqHead_, *cqHead_ + 1); }

bool IoRing::Overflowed() const {
  return fd_ >= 0 && (__atomic_load_n(sqFlags_, __ATOMIC_ACQUIRE) & IORING_SQ_CQ_OVERFLOW) != 0;
}

}  // namespace tavorin
