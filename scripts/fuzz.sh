#!/usr/bin/env bash
# Fuzzes the date reader (the code that reads files strangers send) with
# clang's libFuzzer, AddressSanitizer and UBSan, seeded with the sample
# photos and videos of the tests.
#   scripts/fuzz.sh [SECONDS]    run for SECONDS (25 unless given)
# What it learns stays in build/fuzz/corpus for the next run; a crash leaves
# its input in build/fuzz/ and fails the script.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
seconds=${1:-25}
out=build/fuzz
mkdir -p "$out"

compile=(clang++ -std=c++20 -g -O1 -I"$here")
"${compile[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  core/date_taken.cpp tests/fuzz/date_taken_fuzz.cpp -o "$out/date_taken_fuzz"
"${compile[@]}" tests/fuzz/write_seeds.cpp -o "$out/write_seeds"

rm -rf "$out/seeds"
mkdir -p "$out/seeds" "$out/corpus"
"$out/write_seeds" "$out/seeds"

# Inputs up to 64 KiB: past the first read, so the later reads are fuzzed too.
"$out/date_taken_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/" \
  "$out/corpus" "$out/seeds" 2>&1 | tail -n 15
echo "date reader fuzzed for $seconds s: clean"
