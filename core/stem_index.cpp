#include "core/stem_index.h"

#include <bit>
#include <cstring>
#include <new>

#include "core/hash.h"

namespace tavorin {

namespace {

constexpr std::size_t kInitialSlots = 1024;

static_assert(std::endian::native == std::endian::little,
              "a name's bytes are taken eight at a time, the first the lowest");

constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

// Folds "A"-"Z" in eight bytes at once, as AsciiLower does one at a time:
// bytes above 127 stay as they are.
constexpr std::uint64_t LowerWord(std::uint64_t word) {
  const std::uint64_t seven = word & kLow7;
  const std::uint64_t fromA = seven + 0x3f3f3f3f3f3f3f3full;  // 0x80 - 'A'
  const std::uint64_t pastZ = seven + 0x2525252525252525ull;  // 0x80 - 'Z' - 1
  return word | ((fromA & ~pastZ & ~word & kHigh) >> 2);
}

// The high bit of each byte of `word` that is a dot.
constexpr std::uint64_t DotBytes(std::uint64_t word) {
  const std::uint64_t zeroed = word ^ 0x2e2e2e2e2e2e2e2eull;
  return ~(((zeroed & kLow7) + kLow7) | zeroed | kLow7);
}

// Keys of folded names, eight bytes a step. The key of a prefix is the
// state after its whole words, with the rest of it as a last word and its
// length: each stem's key comes from the same pass over the name.
class KeyHasher {
 public:
  void Feed(std::uint64_t word) { state_.Feed(word); }
  StemIndex::Key KeyWith(std::uint64_t rest, std::size_t length) const {
    WordHash last = state_;
    last.Feed(rest);
    const std::uint64_t a = Mix64(last.a ^ length);
    return {a == 0 ? 1 : a, static_cast<std::uint32_t>(Mix64(last.b + length) >> 32)};
  }

 private:
  WordHash state_;
};

// Each key under which a name answers a "stem.*" probe: the whole name, and
// every part of it before a dot, "A"-"Z" folded.
template <typename Fn>
void ForEachKey(std::string_view name, Fn&& fn) {
  KeyHasher hasher;
  for (std::size_t at = 0;; at += 8) {
    const std::size_t left = name.size() - at;
    std::uint64_t word = 0;
    if (left >= 8) {
      std::memcpy(&word, name.data() + at, 8);
    } else {
      std::memcpy(&word, name.data() + at, left);  // the rest reads as zeros, never dots
    }
    word = LowerWord(word);
    for (std::uint64_t dots = DotBytes(word); dots != 0; dots &= dots - 1) {
      const int before = std::countr_zero(dots) / 8;  // bytes of the word before the dot
      fn(hasher.KeyWith(word & ((std::uint64_t{1} << (8 * before)) - 1),
                        at + static_cast<std::size_t>(before)));
    }
    if (left < 8) {
      fn(hasher.KeyWith(word, name.size()));
      return;
    }
    hasher.Feed(word);
    if (left == 8) {
      fn(hasher.KeyWith(0, name.size()));
      return;
    }
  }
}

// The number of a whole name that shares its key with another: neither's
// is known.
constexpr std::uint64_t kSharedNumber = ~std::uint64_t{0};

// A whole name taken byte for byte has no stems to key on the way, so it is
// hashed eight bytes at a time.
StemIndex::Key ExactKeyOf(std::string_view name) {
  const WordHash hash = HashWords(name);
  return {hash.a == 0 ? 1 : hash.a, static_cast<std::uint32_t>(hash.b >> 32)};
}

StemIndex::Key KeyOf(std::string_view name) {
  StemIndex::Key key;
  ForEachKey(name, [&key](const StemIndex::Key& each) { key = each; });
  return key;
}

}  // namespace

StemIndex::StemIndex(TableMemory& memory, bool keepsNumbers)
    : folded_(memory, false), exact_(memory, keepsNumbers) {}

StemIndex::~StemIndex() = default;

void StemIndex::Add(std::string_view name, std::uint64_t number) {
  ForEachKey(name, [this](const Key& key) { folded_.Raise(key); });
  const std::size_t i = exact_.Raise(ExactKeyOf(name));
  if (!exact_.KeepsNumbers()) return;
  exact_.NumberAt(i) = exact_.At(i).count == 1 ? number : kSharedNumber;
}

void StemIndex::Remove(std::string_view name) {
  // A name's number goes with its count: one added again is given its own.
  ForEachKey(name, [this](const Key& key) { folded_.Lower(key); });
  exact_.Lower(ExactKeyOf(name));
}

bool StemIndex::AddIfAbsent(std::string_view name) {
  const Key key = ExactKeyOf(name);
  const std::size_t i = exact_.Find(key);
  if (exact_.At(i).Used()) {
    if (exact_.KeepsNumbers() && exact_.NumberAt(i) != kSharedNumber) exact_.NumberAt(i) = 0;
    return false;
  }
  ForEachKey(name, [this](const Key& folded) { folded_.Raise(folded); });
  exact_.Raise(key);
  return true;
}

bool StemIndex::RemoveIfHeld(std::string_view name) {
  const std::size_t i = exact_.Find(ExactKeyOf(name));
  if (!exact_.At(i).Used()) return false;
  ForEachKey(name, [this](const Key& key) { folded_.Lower(key); });
  exact_.Lower(i);
  return true;
}

std::uint64_t StemIndex::NumberOf(std::string_view name) const {
  if (!exact_.KeepsNumbers()) return 0;
  const std::size_t i = exact_.Find(ExactKeyOf(name));
  const std::uint64_t number = exact_.NumberAt(i);
  return exact_.At(i).Used() && exact_.At(i).count == 1 && number != kSharedNumber ? number : 0;
}

bool StemIndex::HasName(std::string_view name) const {
  const Slot& slot = exact_.At(exact_.Find(ExactKeyOf(name)));
  return slot.Used() && slot.count > 0;
}

bool StemIndex::Contains(std::string_view stem) const {
  const Slot& slot = folded_.At(folded_.Find(KeyOf(stem)));
  return slot.Used() && slot.count > 0;
}

StemIndex::Table::Table(TableMemory& memory, bool keepsNumbers)
    : memory_(memory),
      shift_(keepsNumbers ? kPlainShift + 1 : kPlainShift),
      slots_(Allocate(kInitialSlots)),
      capacity_(kInitialSlots) {}

StemIndex::Table::~Table() { memory_.Give(slots_, capacity_ << shift_); }

char* StemIndex::Table::Allocate(std::size_t count) const {
  // Zeroed bytes are empty slots: a slot is used once its key is not 0.
  void* at = memory_.Take(count << shift_);
  if (at == nullptr) throw std::bad_alloc();
  return static_cast<char*>(at);
}

std::size_t StemIndex::Table::Find(const Key& key) const {
  const std::size_t mask = capacity_ - 1;
  std::size_t i = static_cast<std::size_t>(key.a) & mask;
  while (At(i).Used() && !At(i).Holds(key)) i = (i + 1) & mask;
  return i;
}

std::size_t StemIndex::Table::Raise(const Key& key) {
  std::size_t i = Find(key);
  if (!At(i).Used()) {
    if ((used_ + 1) * 10 > capacity_ * 7) {
      Rebuild(used_ + 1);
      i = Find(key);
    }
    At(i).a = key.a;
    At(i).b = key.b;
    ++used_;
  }
  ++At(i).count;
  return i;
}

void StemIndex::Table::Lower(const Key& key) {
  const std::size_t i = Find(key);
  if (At(i).Used()) Lower(i);
}

void StemIndex::Table::Lower(std::size_t i) {
  if (--At(i).count == 0) Erase(i);
}

void StemIndex::Table::Erase(std::size_t i) {
  // Every key after the hole, up to the next empty slot, that would be
  // probed for at or before the hole moves into it: each chain stays
  // unbroken without a marker left behind. A batch removes a name for each
  // it adds, and markers would fill the table and lengthen every search
  // until it was rebuilt.
  const std::size_t mask = capacity_ - 1;
  const std::size_t size = std::size_t{1} << shift_;
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & mask; At(j).Used(); j = (j + 1) & mask) {
    const std::size_t home = static_cast<std::size_t>(At(j).a) & mask;
    if (((j - home) & mask) < ((j - hole) & mask)) continue;
    std::memcpy(slots_ + (hole << shift_), slots_ + (j << shift_), size);
    hole = j;
  }
  std::memset(slots_ + (hole << shift_), 0, size);
  --used_;
}

void StemIndex::Table::Rebuild(std::size_t liveKeys) {
  std::size_t capacity = kInitialSlots;
  while (capacity * 4 < liveKeys * 10) capacity *= 2;  // at most 40% full
  char* const old = slots_;
  const std::size_t oldCapacity = capacity_;
  slots_ = Allocate(capacity);
  capacity_ = capacity;
  used_ = 0;
  for (std::size_t i = 0; i < oldCapacity; ++i) {
    const char* const from = old + (i << shift_);
    const Slot& s = *reinterpret_cast<const Slot*>(from);
    if (!s.Used()) continue;
    std::memcpy(slots_ + (Find({s.a, s.b}) << shift_), from, std::size_t{1} << shift_);
    ++used_;
  }
  memory_.Give(old, oldCapacity << shift_);
}

}  // namespace tavorin
