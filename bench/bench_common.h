#pragma once

// What every rename benchmark shares, whatever the platform: a prompter
// that must never be needed, the series the files are renamed into, and
// camera-like names to start from.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/prompter.h"

namespace tavorin::bench {

// A benchmark batch must run without a single box; one means a fault.
class SilentPrompter : public Prompter {
 public:
  Button Ask(const MessageArgs& args) override {
    std::fprintf(stderr, "unexpected box: %s\n", args.text.c_str());
    std::_Exit(3);
  }
};

inline constexpr char kCommonName[] = "holiday ";
inline constexpr int kWidth = 5;

// "IMG_" + 12 random letters and digits + ".JPG", as a camera leaves them.
class PhotoNames {
 public:
  explicit PhotoNames(unsigned seed) : rng_(seed) {}
  std::string Next() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, sizeof(kAlphabet) - 2);
    std::string name = "IMG_";
    for (int i = 0; i < 12; ++i) name += kAlphabet[pick(rng_)];
    name += ".JPG";
    return name;
  }

 private:
  std::mt19937 rng_;
};

}  // namespace tavorin::bench
