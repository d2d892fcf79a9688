#include "core/stem_index.h"

#include <new>

#include "core/ascii.h"

namespace tavorin {

namespace {

constexpr std::size_t kInitialSlots = 1024;

class KeyHasher {
 public:
  KeyHasher() = default;
  // A second family of keys, for whole names taken byte for byte, that can
  // share the table with the folded ones without ever meeting them.
  explicit KeyHasher(std::uint64_t seed) : a_(kSeedA ^ seed), b_(kSeedB + seed) {}

  void Feed(unsigned char c) {
    a_ = (a_ ^ c) * 0x100000001b3ull;           // FNV-1a
    b_ = (b_ + c + 1) * 0x9e3779b97f4a7c15ull;  // multiplicative
    b_ ^= b_ >> 29;
    ++length_;
  }
  StemIndex::Key Current() const {
    const std::uint64_t a = Mix(a_ ^ length_);
    return {a == 0 ? 1 : a, static_cast<std::uint32_t>(Mix(b_ + length_) >> 32)};
  }

 private:
  static std::uint64_t Mix(std::uint64_t x) {  // splitmix64 finaliser
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  }
  static constexpr std::uint64_t kSeedA = 0xcbf29ce484222325ull;
  static constexpr std::uint64_t kSeedB = 0x2545f4914f6cdd1dull;
  std::uint64_t a_ = kSeedA;
  std::uint64_t b_ = kSeedB;
  std::uint64_t length_ = 0;
};

constexpr std::uint64_t kExactSeed = 0x6a09e667f3bcc909ull;

// The number of a whole name that shares its key with another: neither's
// is known.
constexpr std::uint64_t kSharedNumber = ~std::uint64_t{0};

StemIndex::Key ExactKeyOf(std::string_view name) {
  KeyHasher hasher(kExactSeed);
  for (char c : name) hasher.Feed(static_cast<unsigned char>(c));
  return hasher.Current();
}

StemIndex::Key KeyOf(std::string_view name) {
  KeyHasher hasher;
  for (char c : name) hasher.Feed(static_cast<unsigned char>(AsciiLower(c)));
  return hasher.Current();
}

// Each key under which a name answers a "stem.*" probe: the whole name, and
// every part of it before a dot. One pass, since each prefix's key is the
// hasher's state on the way.
template <typename Fn>
void ForEachKey(std::string_view name, Fn&& fn) {
  KeyHasher hasher;
  for (char c : name) {
    if (c == '.') fn(hasher.Current());
    hasher.Feed(static_cast<unsigned char>(AsciiLower(c)));
  }
  fn(hasher.Current());
}

}  // namespace

StemIndex::StemIndex(TableMemory& memory)
    : memory_(memory), slots_(Allocate(memory, kInitialSlots)), capacity_(kInitialSlots) {}

StemIndex::~StemIndex() {
  memory_.Give(slots_, capacity_ * sizeof(Slot));
  if (numbers_ != nullptr) memory_.Give(numbers_, capacity_ * sizeof(std::uint64_t));
}

StemIndex::Slot* StemIndex::Allocate(TableMemory& memory, std::size_t count) {
  // Zeroed bytes are empty slots: a slot is used once its key is not 0.
  void* at = memory.Take(count * sizeof(Slot));
  if (at == nullptr) throw std::bad_alloc();
  return static_cast<Slot*>(at);
}

std::uint64_t* StemIndex::AllocateNumbers(TableMemory& memory, std::size_t count) {
  // Zeroed: no number known.
  void* at = memory.Take(count * sizeof(std::uint64_t));
  if (at == nullptr) throw std::bad_alloc();
  return static_cast<std::uint64_t*>(at);
}

void StemIndex::Add(std::string_view name, std::uint64_t number) {
  ForEachKey(name, [this](const Key& key) { Bump(key, +1); });
  const Slot* slot = Bump(ExactKeyOf(name), +1);
  if (numbers_ == nullptr) {
    if (number == 0) return;
    numbers_ = AllocateNumbers(memory_, capacity_);
  }
  numbers_[slot - slots_] = slot->count == 1 ? number : kSharedNumber;
}

void StemIndex::Remove(std::string_view name) {
  // A name's number goes with its count: one added again is given its own.
  ForEachKey(name, [this](const Key& key) { Bump(key, -1); });
  Bump(ExactKeyOf(name), -1);
}

std::uint64_t StemIndex::NumberOf(std::string_view name) const {
  if (numbers_ == nullptr) return 0;
  const std::size_t i = Find(ExactKeyOf(name));
  const std::uint64_t number = numbers_[i];
  return slots_[i].Used() && slots_[i].count == 1 && number != kSharedNumber ? number : 0;
}

void StemIndex::ForgetNumber(std::string_view name) {
  if (numbers_ == nullptr) return;
  std::uint64_t& number = numbers_[Find(ExactKeyOf(name))];
  if (number != kSharedNumber) number = 0;
}

bool StemIndex::HasName(std::string_view name) const {
  const Slot& slot = slots_[Find(ExactKeyOf(name))];
  return slot.Used() && slot.count > 0;
}

bool StemIndex::Contains(std::string_view stem) const {
  const Slot& slot = slots_[Find(KeyOf(stem))];
  return slot.Used() && slot.count > 0;
}

std::size_t StemIndex::Find(const Key& key) const {
  const std::size_t mask = capacity_ - 1;
  std::size_t i = static_cast<std::size_t>(key.a) & mask;
  while (slots_[i].Used() && !slots_[i].Holds(key)) i = (i + 1) & mask;
  return i;
}

StemIndex::Slot* StemIndex::Bump(const Key& key, int delta) {
  Slot* slot = &slots_[Find(key)];
  if (!slot->Used()) {
    if (delta < 0) return nullptr;
    // Zero-count slots are counted too: they lengthen chains just the same,
    // and a table full of them would leave Find no empty slot to stop at.
    if ((used_ + 1) * 10 > capacity_ * 7) {
      std::size_t live = 0;
      for (std::size_t i = 0; i < capacity_; ++i) live += slots_[i].Used() && slots_[i].count > 0;
      Rebuild(live + 1);
      slot = &slots_[Find(key)];
    }
    slot->a = key.a;
    slot->b = key.b;
    ++used_;
  }
  if (delta > 0) {
    ++slot->count;
  } else if (slot->count > 0) {
    --slot->count;
  }
  return slot;
}

void StemIndex::Rebuild(std::size_t liveKeys) {
  std::size_t capacity = kInitialSlots;
  while (capacity * 4 < liveKeys * 10) capacity *= 2;  // at most 40% full
  Slot* const old = slots_;
  std::uint64_t* const oldNumbers = numbers_;
  const std::size_t oldCapacity = capacity_;
  slots_ = Allocate(memory_, capacity);
  numbers_ = oldNumbers != nullptr ? AllocateNumbers(memory_, capacity) : nullptr;
  capacity_ = capacity;
  used_ = 0;
  for (std::size_t i = 0; i < oldCapacity; ++i) {
    const Slot& s = old[i];
    if (!s.Used() || s.count == 0) continue;
    const std::size_t at = Find({s.a, s.b});
    slots_[at] = s;
    if (oldNumbers != nullptr) numbers_[at] = oldNumbers[i];
    ++used_;
  }
  memory_.Give(old, oldCapacity * sizeof(Slot));
  if (oldNumbers != nullptr) memory_.Give(oldNumbers, oldCapacity * sizeof(std::uint64_t));
}

}  // namespace tavorin
