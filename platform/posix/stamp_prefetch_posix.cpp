/*
 * Asks the kernel for file stamps ahead of need through io_uring, keeping each question in one of
 * a fixed set of slots. Ask fills a slot and queues a statx, Collect matches completions to slots
 * by index, and Take hands the answer out. A slot goes from Free to Asked to Answered and back; a
 * question no longer wanted leaves order_ at once, but its slot is reused only after the kernel
 * has answered.
 */
#include "platform/posix/stamp_prefetch_posix.h"

#include <fcntl.h>

#include <algorithm>

#include "core/hash.h"
#include "platform/posix/folder_posix.h"

namespace tavorin {

StampPrefetch::StampPrefetch() {
  free_.reserve(kSlots);
  // Filled downwards, so that slot 0 is at the back and goes out first.
  for (unsigned i = kSlots; i-- > 0;) free_.push_back(i);
}

StampPrefetch::~StampPrefetch() { Stop(); }

bool StampPrefetch::Start() {
  Stop();
  // Every slot's answer fits in the completion queue at once.
  return ring_.Open(kGroup * 2, kSlots);
}

void StampPrefetch::Settle() {
  if (!ring_.IsOpen()) return;
  if (ring_.Prepared() > 0) ring_.Submit();
  while (asked_ > 0)
    if (!Collect(true)) break;
}

void StampPrefetch::Stop() {
  Settle();
  while (!order_.empty()) Drop(order_.front());
  ring_.Close();
}

void StampPrefetch::Ask(int dir, std::string_view path, std::string_view name) {
  if (!ring_.IsOpen() || dir < 0) return;
  if (free_.empty()) Collect(false);
  // The oldest question is the likeliest to have been skipped.
  if (free_.empty() && !order_.empty()) Drop(order_.front());
  // Drop frees a slot only if its answer had come; while the kernel still holds it, the new
  // question is given up instead.
  if (free_.empty()) return;
  io_uring_sqe* sqe = ring_.Prepare();
  if (sqe == nullptr) {
    ring_.Submit();
    sqe = ring_.Prepare();
    if (sqe == nullptr) return;
  }
  const unsigned index = free_.back();
  free_.pop_back();
  Slot& slot = slots_[index];
  slot.state = State::Asked;
  slot.wanted = true;
  slot.hash = Fnv1a64(path);
  slot.path = path;
  slot.name = name;
  sqe->opcode = IORING_OP_STATX;
  sqe->fd = dir;
  // Points into the slot's own copy, which stays put and zero-terminated until the answer comes; a
  // string_view promises neither.
  sqe->addr = reinterpret_cast<std::uint64_t>(slot.name.c_str());
  sqe->len = kStampFields;
  sqe->off = reinterpret_cast<std::uint64_t>(&slot.answer);
  sqe->statx_flags = AT_SYMLINK_NOFOLLOW;
  sqe->user_data = index;
  order_.push_back(index);
  ++asked_;
  // Of 20 questions, 16 go to the kernel together and the last 4 stay prepared until a later
  // group, a waiting Collect or Settle.
  if (ring_.Prepared() >= kGroup) ring_.Submit();
}

std::optional<FileStamp> StampPrefetch::Take(std::string_view path) {
  if (!ring_.IsOpen()) return std::nullopt;
  const std::uint64_t hash = Fnv1a64(path);
  const auto found = std::find_if(order_.begin(), order_.end(), [&](unsigned index) {
    return slots_[index].hash == hash && slots_[index].path == path;
  });
  if (found == order_.end()) return std::nullopt;
  const unsigned index = *found;
  while (order_.front() != index) Drop(order_.front());
  order_.pop_front();
  Slot& slot = slots_[index];
  // Still wanted while it is waited for, so that Collect leaves it here.
  while (slot.state == State::Asked) {
    if (!Collect(true)) {
      // Freed when it comes, if ever.
      slot.wanted = false;
      return std::nullopt;
    }
  }
  slot.wanted = false;
  std::optional<FileStamp> stamp;
  if (slot.result == 0) stamp = StampOf(slot.answer);
  Release(index);
  return stamp;
}

void StampPrefetch::Forget(std::string_view path) {
  if (order_.empty()) return;
  const std::uint64_t hash = Fnv1a64(path);
  // After an erase the next entry has moved to i, so i advances only when nothing was removed; a
  // path asked twice is forgotten twice.
  for (std::size_t i = 0; i < order_.size();) {
    const unsigned index = order_[i];
    if (slots_[index].hash == hash && slots_[index].path == path) {
      order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(i));
      slots_[index].wanted = false;
      if (slots_[index].state == State::Answered) Release(index);
    } else {
      ++i;
    }
  }
}

bool StampPrefetch::Collect(bool wait) {
  if (ring_.Overflowed()) ring_.Flush();
  // A failed Submit does no harm if an answer has arrived meanwhile.
  if (wait && ring_.Peek() == nullptr && !ring_.Submit(1) && ring_.Peek() == nullptr) return false;
  while (const io_uring_cqe* cqe = ring_.Peek()) {
    const auto index = static_cast<unsigned>(cqe->user_data);
    const int result = cqe->res;
    ring_.Pop();
    if (index >= kSlots || slots_[index].state != State::Asked) continue;
    --asked_;
    Slot& slot = slots_[index];
    slot.result = result;
    slot.state = State::Answered;
    // Given up by Drop, Forget or a failed Take while in flight, so nothing else will free it.
    if (!slot.wanted) Release(index);
  }
  return true;
}

void StampPrefetch::Drop(unsigned index) {
  order_.erase(std::find(order_.begin(), order_.end(), index));
  Slot& slot = slots_[index];
  slot.wanted = false;
  if (slot.state == State::Answered) Release(index);
}

void StampPrefetch::Release(unsigned index) {
  slots_[index].state = State::Free;
  free_.push_back(index);
}

}  // namespace tavorin
