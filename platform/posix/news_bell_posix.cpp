#include "platform/posix/news_bell_posix.h"

#include <poll.h>

namespace tavorin {

NewsBell::~NewsBell() { Stop(); }

bool NewsBell::Start(int fd) {
  Stop();
  // Room for many wake-ups between two clears; more go to the kernel's
  // overflow list, which Rang sees by its flag.
  if (!ring_.Open(2, 64)) return false;
  fd_ = fd;
  owner_ = ::pthread_self();
  if (!Arm()) {
    Stop();
    return false;
  }
  return true;
}

bool NewsBell::Arm() {
  io_uring_sqe* sqe = ring_.Prepare();
  if (sqe == nullptr) return false;
  sqe->opcode = IORING_OP_POLL_ADD;
  sqe->fd = fd_;
  sqe->poll32_events = POLLIN;
  sqe->len = IORING_POLL_ADD_MULTI;
  sqe->user_data = 1;
  armed_ = ring_.Submit();
  return armed_;
}

void NewsBell::Stop() {
  ring_.Close();
  armed_ = false;
}

bool NewsBell::Rang() const {
  if (!On() || !armed_) return true;
  return ring_.Peek() != nullptr || ring_.Overflowed();
}

void NewsBell::Clear() {
  if (!On()) return;
  // Completions the ring had no room for wait in the kernel until asked.
  if (ring_.Overflowed()) ring_.Flush();
  bool failed = false;
  while (const io_uring_cqe* cqe = ring_.Peek()) {
    // Without "more" the poll has ended: it is armed again below, and until
    // then the bell always rings. One that failed (a kernel without
    // multishot polls) would fail again: the bell goes off.
    if ((cqe->flags & IORING_CQE_F_MORE) == 0) armed_ = false;
    if (cqe->res < 0) failed = true;
    ring_.Pop();
  }
  if (failed || (!armed_ && !Arm())) Stop();
}

}  // namespace tavorin
