/*
 * Pins down the order that CompareNaturalNames gives file names and checks that NaturalNameLess
 * can drive a sort. A table fixes single pairs in both directions, a small folder is sorted from
 * end to end, and random names are tried in pairs and triples for the laws a sort relies on.
 */
#include "core/natural_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tavorin {
namespace {

// Reduces a result to -1, 0 or 1, so the tests depend on its direction and not on its size.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareNaturalNames, Table) {
  struct Row {
    const char* name;
    std::string a, b;
    // Negative when a sorts first; 0 means the two names tie, even if their bytes differ.
    int expected;
  } rows[] = {
      {"numbers by value", "IMG_2.jpg", "IMG_10.jpg", -1},
      {"ASCII case does not count", "img_2.jpg", "IMG_2.JPG", 0},
      {"letters fold", "a", "B", -1},
      {"more leading zeros first", "IMG_02", "IMG_2", -1},
      {"zeros only", "00", "0", -1},
      {"zeros matter only when all else is equal", "a01b2", "a1b1", 1},
      {"the first difference in zeros decides", "a01b1", "a1b01", -1},
      {"a prefix first", "x", "x1", -1},
      {"digits before an underscore, as bytes", "x1", "x_", -1},
      {"a space before digits, as bytes", "x 1", "x1", -1},
      {"numbers longer than any integer", "f99999999999999999999999", "f100000000000000000000000",
       -1},
      {"equal long numbers", "f100000000000000000000001", "f100000000000000000000001", 0},
      {"bytes above 127 are unsigned", "z", "\xC3\xA9", -1},
      {"a folder's number counts too", "/p/2/IMG_9.jpg", "/p/10/IMG_1.jpg", -1},
      {"empty", "", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Sign(CompareNaturalNames(row.a, row.b)), row.expected);
    // Swapping the arguments must flip the sign, so a row with -1 also demands 1 the other way
    // round; 0 stays 0.
    EXPECT_EQ(Sign(CompareNaturalNames(row.b, row.a)), -row.expected);
  }
}

TEST(CompareNaturalNames, SortsACameraFolder) {
  std::vector<std::string> names = {"IMG_10.jpg", "img_1.jpg", "IMG_2.jpg",  "IMG_002.jpg",
                                    "IMG_20.jpg", "IMG_.jpg",  "IMG_02.jpg", "IMG_100.jpg"};
  std::stable_sort(names.begin(), names.end(), NaturalNameLess);
  // "." is a byte below the digits.
  EXPECT_THAT(names,
              ::testing::ElementsAre("IMG_.jpg", "img_1.jpg", "IMG_002.jpg", "IMG_02.jpg",
                                     "IMG_2.jpg", "IMG_10.jpg", "IMG_20.jpg", "IMG_100.jpg"));
}

// A sort is only sound on a strict weak order; names from a small alphabet
// hit every mix of digits, zeros, case and punctuation.
TEST(CompareNaturalNames, IsAStrictWeakOrder) {
  // The fixed seed repeats the same names on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(5);
  // "0" is listed twice, so it is drawn 2 times in 9 and runs of leading zeros are common.
  const std::string alphabet = "00123aA_.";
  std::vector<std::string> names(200);
  for (std::string& name : names) {
    const int length = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int i = 0; i < length; ++i)
      name += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
  }
  for (const std::string& a : names) {
    ASSERT_EQ(CompareNaturalNames(a, a), 0) << a;
    for (const std::string& b : names) {
      ASSERT_EQ(Sign(CompareNaturalNames(a, b)), -Sign(CompareNaturalNames(b, a))) << a << " " << b;
      // Only a <= b <= c goes on to the last check, where a <= c must follow. Ties are let through
      // on purpose: together with the sign check above, this covers both "less" and "equal" being
      // transitive.
      if (CompareNaturalNames(a, b) > 0) continue;
      for (const std::string& c : names) {
        if (CompareNaturalNames(b, c) > 0) continue;
        ASSERT_LE(CompareNaturalNames(a, c), 0) << a << " " << b << " " << c;
      }
    }
  }
}

}  // namespace
}  // namespace tavorin
