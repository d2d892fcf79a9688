#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavorin {

// FNV-1a: quick and well spread for short keys such as file names, and the
// same on every platform and in every run, so a value may go to disk.
constexpr std::uint32_t Fnv1a32(std::string_view bytes) {
  std::uint32_t hash = 0x811c9dc5u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x01000193u;
  return hash;
}

// The splitmix64 finaliser: every bit of the result depends on every bit
// of `x`.
constexpr std::uint64_t Mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Hands `bytes` to `feed` eight at a time, the last word (always one, empty
// for no bytes) padded with zeros.
template <typename Feed>
void ForEachWord(std::string_view bytes, Feed&& feed) {
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    feed(word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
  feed(tail);
}

// Two independent 64-bit hashes of `bytes`, taken eight bytes a step: for
// names that a batch hashes several times for each file it moves. Values
// may differ between builds, so none goes to disk.
struct WordHash {
  std::uint64_t a = 0xcbf29ce484222325ull;
  std::uint64_t b = 0x2545f4914f6cdd1dull;
  // One step of both, for the next eight bytes.
  void Feed(std::uint64_t word) {
    a = Mix64(a ^ word);
    b = (b + word) * 0x9e3779b97f4a7c15ull;
    b ^= b >> 29;
  }
};
inline WordHash HashWords(std::string_view bytes) {
  WordHash hash;
  hash.a ^= bytes.size();
  hash.b += bytes.size();
  ForEachWord(bytes, [&hash](std::uint64_t word) { hash.Feed(word); });
  return {Mix64(hash.a), Mix64(hash.b)};
}

// One 64-bit hash of `bytes`, eight bytes a step: for telling a name from
// the few it is compared with. Like HashWords, never for disk.
inline std::uint64_t HashWords64(std::string_view bytes) {
  std::uint64_t hash = 0x6a09e667f3bcc909ull ^ bytes.size();
  ForEachWord(bytes, [&hash](std::uint64_t word) { hash = Mix64(hash ^ word); });
  return hash;
}

}  // namespace tavorin
