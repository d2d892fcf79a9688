#include "platform/posix/news_bell_posix.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace tavorin {

namespace {

int Setup(unsigned entries, io_uring_params& params) {
  return static_cast<int>(::syscall(__NR_io_uring_setup, entries, &params));
}

int Enter(int ring, unsigned submit, unsigned wait, unsigned flags) {
  return static_cast<int>(::syscall(__NR_io_uring_enter, ring, submit, wait, flags, nullptr, 0));
}

unsigned LoadAcquire(const unsigned* at) { return __atomic_load_n(at, __ATOMIC_ACQUIRE); }
void StoreRelease(unsigned* at, unsigned value) { __atomic_store_n(at, value, __ATOMIC_RELEASE); }

template <typename T>
T* At(void* base, unsigned offset) {
  return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

}  // namespace

NewsBell::~NewsBell() { Stop(); }

bool NewsBell::Start(int fd) {
  Stop();
  io_uring_params params{};
  // Room for many wake-ups between two clears; more go to the kernel's
  // overflow list, which Rang sees by its flag.
  params.flags = IORING_SETUP_CQSIZE;
  params.cq_entries = 64;
  const int ring = Setup(2, params);
  if (ring < 0) return false;
  ring_ = ring;
  sqRingSize_ = params.sq_off.array + params.sq_entries * sizeof(unsigned);
  cqRingSize_ = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
  const bool single = (params.features & IORING_FEAT_SINGLE_MMAP) != 0;
  if (single && cqRingSize_ > sqRingSize_) sqRingSize_ = cqRingSize_;
  sqRing_ = ::mmap(nullptr, sqRingSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring,
                   IORING_OFF_SQ_RING);
  if (sqRing_ == MAP_FAILED) {
    sqRing_ = nullptr;
    Stop();
    return false;
  }
  if (single) {
    cqRing_ = sqRing_;
  } else {
    cqRing_ = ::mmap(nullptr, cqRingSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring,
                     IORING_OFF_CQ_RING);
    if (cqRing_ == MAP_FAILED) {
      cqRing_ = nullptr;
      Stop();
      return false;
    }
  }
  sqesSize_ = params.sq_entries * sizeof(io_uring_sqe);
  void* sqes = ::mmap(nullptr, sqesSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring,
                      IORING_OFF_SQES);
  if (sqes == MAP_FAILED) {
    Stop();
    return false;
  }
  sqes_ = static_cast<io_uring_sqe*>(sqes);
  sqTail_ = At<unsigned>(sqRing_, params.sq_off.tail);
  sqMask_ = At<unsigned>(sqRing_, params.sq_off.ring_mask);
  sqArray_ = At<unsigned>(sqRing_, params.sq_off.array);
  sqFlags_ = At<unsigned>(sqRing_, params.sq_off.flags);
  cqHead_ = At<unsigned>(cqRing_, params.cq_off.head);
  cqTail_ = At<unsigned>(cqRing_, params.cq_off.tail);
  cqMask_ = At<unsigned>(cqRing_, params.cq_off.ring_mask);
  cqes_ = At<io_uring_cqe>(cqRing_, params.cq_off.cqes);
  fd_ = fd;
  owner_ = ::pthread_self();
  if (!Arm()) {
    Stop();
    return false;
  }
  return true;
}

bool NewsBell::Arm() {
  const unsigned tail = *sqTail_;
  const unsigned index = tail & *sqMask_;
  io_uring_sqe& sqe = sqes_[index];
  std::memset(&sqe, 0, sizeof sqe);
  sqe.opcode = IORING_OP_POLL_ADD;
  sqe.fd = fd_;
  sqe.poll32_events = POLLIN;
  sqe.len = IORING_POLL_ADD_MULTI;
  sqe.user_data = 1;
  sqArray_[index] = index;
  StoreRelease(sqTail_, tail + 1);
  armed_ = Enter(ring_, 1, 0, 0) == 1;
  return armed_;
}

void NewsBell::Stop() {
  if (sqes_ != nullptr) ::munmap(sqes_, sqesSize_);
  if (cqRing_ != nullptr && cqRing_ != sqRing_) ::munmap(cqRing_, cqRingSize_);
  if (sqRing_ != nullptr) ::munmap(sqRing_, sqRingSize_);
  if (ring_ >= 0) ::close(ring_);
  sqes_ = nullptr;
  cqRing_ = sqRing_ = nullptr;
  ring_ = -1;
  armed_ = false;
}

bool NewsBell::Rang() const {
  if (!On() || !armed_) return true;
  return LoadAcquire(cqTail_) != *cqHead_ ||
         (__atomic_load_n(sqFlags_, __ATOMIC_ACQUIRE) & IORING_SQ_CQ_OVERFLOW) != 0;
}

void NewsBell::Clear() {
  if (!On()) return;
  // Completions the ring had no room for wait in the kernel until asked.
  if ((__atomic_load_n(sqFlags_, __ATOMIC_ACQUIRE) & IORING_SQ_CQ_OVERFLOW) != 0)
    Enter(ring_, 0, 0, IORING_ENTER_GETEVENTS);
  const unsigned tail = LoadAcquire(cqTail_);
  bool failed = false;
  for (unsigned head = *cqHead_; head != tail; ++head) {
    // Without "more" the poll has ended: it is armed again below, and until
    // then the bell always rings. One that failed (a kernel without
    // multishot polls) would fail again: the bell goes off.
    const io_uring_cqe& cqe = cqes_[head & *cqMask_];
    if ((cqe.flags & IORING_CQE_F_MORE) == 0) armed_ = false;
    if (cqe.res < 0) failed = true;
  }
  StoreRelease(cqHead_, tail);
  if (failed || (!armed_ && !Arm())) Stop();
}

}  // namespace tavorin
