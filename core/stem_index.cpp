#include "core/stem_index.h"

#include <cstring>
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

// A slot is 16 bytes; with a number after it, 32.
constexpr std::size_t kPlainShift = 4;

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

StemIndex::StemIndex(TableMemory& memory, bool keepsNumbers)
    : memory_(memory),
      shift_(keepsNumbers ? kPlainShift + 1 : kPlainShift),
      table_(Allocate(kInitialSlots)),
      capacity_(kInitialSlots) {}

StemIndex::~StemIndex() { memory_.Give(table_, capacity_ << shift_); }

char* StemIndex::Allocate(std::size_t count) const {
  // Zeroed bytes are empty slots: a slot is used once its key is not 0.
  void* at = memory_.Take(count << shift_);
  if (at == nullptr) throw std::bad_alloc();
  return static_cast<char*>(at);
}

void StemIndex::Add(std::string_view name, std::uint64_t number) {
  ForEachKey(name, [this](const Key& key) { Bump(key, +1); });
  const std::size_t i = Bump(ExactKeyOf(name), +1);
  if (shift_ == kPlainShift) return;
  NumberAt(i) = At(i).count == 1 ? number : kSharedNumber;
}

void StemIndex::Remove(std::string_view name) {
  // A name's number goes with its count: one added again is given its own.
  ForEachKey(name, [this](const Key& key) { Bump(key, -1); });
  Bump(ExactKeyOf(name), -1);
}

std::uint64_t StemIndex::NumberOf(std::string_view name) const {
  if (shift_ == kPlainShift) return 0;
  const std::size_t i = Find(ExactKeyOf(name));
  const std::uint64_t number = NumberAt(i);
  return At(i).Used() && At(i).count == 1 && number != kSharedNumber ? number : 0;
}

void StemIndex::ForgetNumber(std::string_view name) {
  if (shift_ == kPlainShift) return;
  std::uint64_t& number = NumberAt(Find(ExactKeyOf(name)));
  if (number != kSharedNumber) number = 0;
}

bool StemIndex::HasName(std::string_view name) const {
  const Slot& slot = At(Find(ExactKeyOf(name)));
  return slot.Used() && slot.count > 0;
}

bool StemIndex::Contains(std::string_view stem) const {
  const Slot& slot = At(Find(KeyOf(stem)));
  return slot.Used() && slot.count > 0;
}

std::size_t StemIndex::Find(const Key& key) const {
  const std::size_t mask = capacity_ - 1;
  std::size_t i = static_cast<std::size_t>(key.a) & mask;
  while (At(i).Used() && !At(i).Holds(key)) i = (i + 1) & mask;
  return i;
}

std::size_t StemIndex::Bump(const Key& key, int delta) {
  std::size_t i = Find(key);
  if (!At(i).Used()) {
    if (delta < 0) return capacity_;
    // Zero-count slots are counted too: they lengthen chains just the same,
    // and a table full of them would leave Find no empty slot to stop at.
    if ((used_ + 1) * 10 > capacity_ * 7) {
      std::size_t live = 0;
      for (std::size_t j = 0; j < capacity_; ++j) live += At(j).Used() && At(j).count > 0;
      Rebuild(live + 1);
      i = Find(key);
    }
    At(i).a = key.a;
    At(i).b = key.b;
    ++used_;
  }
  Slot& slot = At(i);
  if (delta > 0) {
    ++slot.count;
  } else if (slot.count > 0) {
    --slot.count;
  }
  return i;
}

void StemIndex::Rebuild(std::size_t liveKeys) {
  std::size_t capacity = kInitialSlots;
  while (capacity * 4 < liveKeys * 10) capacity *= 2;  // at most 40% full
  char* const old = table_;
  const std::size_t oldCapacity = capacity_;
  table_ = Allocate(capacity);
  capacity_ = capacity;
  used_ = 0;
  for (std::size_t i = 0; i < oldCapacity; ++i) {
    const char* const from = old + (i << shift_);
    const Slot& s = *reinterpret_cast<const Slot*>(from);
    if (!s.Used() || s.count == 0) continue;
    std::memcpy(table_ + (Find({s.a, s.b}) << shift_), from, std::size_t{1} << shift_);
    ++used_;
  }
  memory_.Give(old, oldCapacity << shift_);
}

}  // namespace tavorin
