#include "platform/posix/news_bell_posix.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace tavorin {

namespace {

int Setup(unsigned entries, io_uring_params& params) {
  return static_cast<int>(::syscall(__NR_io_uring_setup, entries, &params));
}

int Enter(int ring, unsigned submit, unsigned wait, unsigned flags) {
  return static_cast<int>(::syscall(__NR_io_uring_enter, ring, submit, wait, flags, nullptr, 0));
}

int Register(int ring, unsigned opcode, void* argument, unsigned count) {
  return static_cast<int>(::syscall(__NR_io_uring_register, ring, opcode, argument, count));
}

// Named IORING_OP_READ_MULTISHOT by kernel headers from 6.7 on; the build
// may have older ones, and the kernel it runs on says whether it knows it.
constexpr unsigned char kReadMultishot = IORING_OP_SENDMSG_ZC + 1;

bool KnowsOperation(int ring, unsigned char operation) {
  // The probe's operations follow it in the same block.
  constexpr unsigned kOperations = 256;
  alignas(io_uring_probe) unsigned char
      block[sizeof(io_uring_probe) + kOperations * sizeof(io_uring_probe_op)] = {};
  auto* probe = reinterpret_cast<io_uring_probe*>(block);
  const auto* ops = reinterpret_cast<const io_uring_probe_op*>(block + sizeof(io_uring_probe));
  return Register(ring, IORING_REGISTER_PROBE, probe, kOperations) == 0 &&
         probe->last_op >= operation && (ops[operation].flags & IO_URING_OP_SUPPORTED) != 0;
}

unsigned LoadAcquire(const unsigned* at) { return __atomic_load_n(at, __ATOMIC_ACQUIRE); }
void StoreRelease(unsigned* at, unsigned value) { __atomic_store_n(at, value, __ATOMIC_RELEASE); }

template <typename T>
T* At(void* base, unsigned offset) {
  return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

}  // namespace

bool NewsBell::Start(int fd, bool kernelReads) {
  Stop();
  io_uring_params params{};
  // Room for many wake-ups between two clears; more go to the kernel's
  // overflow list, which Rang sees by its flag.
  params.flags = IORING_SETUP_CQSIZE;
  params.cq_entries = kCompletions;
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
  if (kernelReads && StartReading()) return true;
  if (ring_ < 0) return false;
  if (!Arm()) {
    Stop();
    return false;
  }
  return true;
}

void NewsBell::Queue(const io_uring_sqe& sqe) {
  const unsigned tail = *sqTail_;
  const unsigned index = tail & *sqMask_;
  sqes_[index] = sqe;
  sqArray_[index] = index;
  StoreRelease(sqTail_, tail + 1);
}

bool NewsBell::Submit(unsigned count) {
  return Enter(ring_, count, 0, 0) == static_cast<int>(count);
}

bool NewsBell::Arm() {
  io_uring_sqe sqe{};
  sqe.opcode = IORING_OP_POLL_ADD;
  sqe.fd = fd_;
  sqe.poll32_events = POLLIN;
  sqe.len = IORING_POLL_ADD_MULTI;
  sqe.user_data = kPollData;
  Queue(sqe);
  armed_ = Submit(1);
  return armed_;
}

bool NewsBell::StartReading() {
  if (!KnowsOperation(ring_, kReadMultishot)) return false;
  if (buffers_ == nullptr) {
    void* buffers = ::mmap(nullptr, kBuffers * kBufferSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (buffers == MAP_FAILED) return false;
    buffers_ = static_cast<char*>(buffers);
  }
  reading_ = true;
  Resume();
  return reading_;
}

void NewsBell::QueueBuffers() {
  io_uring_sqe sqe{};
  sqe.opcode = IORING_OP_PROVIDE_BUFFERS;
  sqe.fd = static_cast<int>(kBuffers);
  sqe.addr = reinterpret_cast<std::uintptr_t>(buffers_);
  sqe.len = static_cast<unsigned>(kBufferSize);
  sqe.buf_group = kBufferGroup;
  sqe.off = 0;
  sqe.user_data = kBuffersData;
  Queue(sqe);
}

void NewsBell::Resume() {
  // The buffers first: the kernel takes the two in order, and the read
  // starts at once with what is waiting.
  QueueBuffers();
  io_uring_sqe sqe{};
  sqe.opcode = kReadMultishot;
  sqe.fd = fd_;
  sqe.flags = IOSQE_BUFFER_SELECT;
  sqe.buf_group = kBufferGroup;
  sqe.user_data = kReadData;
  Queue(sqe);
  if (!Submit(2)) Stop();
}

void NewsBell::Stop() {
  if (reading_) {
    // The buffers are taken back before the ring goes, whose teardown may
    // come later: once this returns, no read can pick one.
    reading_ = false;
    io_uring_sqe sqe{};
    sqe.opcode = IORING_OP_REMOVE_BUFFERS;
    sqe.fd = static_cast<int>(kBuffers);
    sqe.buf_group = kBufferGroup;
    Queue(sqe);
    Submit(1);
  }
  if (sqes_ != nullptr) ::munmap(sqes_, sqesSize_);
  if (cqRing_ != nullptr && cqRing_ != sqRing_) ::munmap(cqRing_, cqRingSize_);
  if (sqRing_ != nullptr) ::munmap(sqRing_, sqRingSize_);
  if (ring_ >= 0) ::close(ring_);
  sqes_ = nullptr;
  cqRing_ = sqRing_ = nullptr;
  ring_ = -1;
  armed_ = false;
}

NewsBell::~NewsBell() {
  Stop();
  if (buffers_ != nullptr) ::munmap(buffers_, kBuffers * kBufferSize);
}

bool NewsBell::Rang() const {
  if (!On() || !(armed_ || reading_)) return true;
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
