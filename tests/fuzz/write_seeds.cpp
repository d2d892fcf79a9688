// Writes the sample photos and videos into a folder, one file each, as the
// fuzz target's seeds:   write_seeds FOLDER

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/core/photo_samples.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seeds FOLDER\n");
    return 2;
  }
  for (const auto& [name, bytes] : tavorin::samples::SeedFiles()) {
    // The fuzz target reads the limits from the first byte: 0 keeps the
    // program's own.
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out.put('\0');
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
  }
  return 0;
}
