#pragma once

#include <cstdint>
#include <string_view>

namespace tavorin {

// FNV-1a: quick and well spread for short keys such as file names, and the
// same on every platform and in every run, so a value may go to disk.
constexpr std::uint32_t Fnv1a32(std::string_view bytes) {
  std::uint32_t hash = 0x811c9dc5u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x01000193u;
  return hash;
}

constexpr std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return hash;
}

}  // namespace tavorin
