/*
 * Pins down how a sequence number becomes text for a file name and how text becomes a number
 * again. NumberToLetters and LettersToNumber convert between an int32 and base 26 with A as zero,
 * FormatNumber pads digits or letters to a minimum width, and LenientStrToInt reads decimal or
 * $-hex with a fallback. The tables fix the edge cases, and one more test checks the round trip
 * through letters.
 */
#include "core/sequence_numbers.h"

#include <gtest/gtest.h>

#include <climits>

namespace tavorin {
namespace {

// Negative numbers have negative digits: -27 is -1*26 - 1, and each -1 is the character before A,
// hence "@@". INT32_MIN has no positive int32 counterpart, so it cannot simply be negated first.
TEST(NumberToLetters, Table) {
  struct Row {
    const char* name;
    std::int32_t n;
    std::string expected;
  } rows[] = {
      {"zero is A", 0, "A"},
      {"one", 1, "B"},
      {"last single letter", 25, "Z"},
      {"first two letters", 26, "BA"},
      {"27", 27, "BB"},
      {"largest two letters", 675, "ZZ"},
      {"first three letters", 676, "BAA"},
      {"minus one is the character before A", -1, "@"},
      {"minus 27 is two such characters", -27, "@@"},
      {"int max", INT32_MAX, "GYTISYX"},
      {"int min does not overflow", INT32_MIN, ";).9/))"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NumberToLetters(row.n), row.expected);
  }
}

// Each byte counts as its unsigned value minus 65, so "ba" is 33*26 + 32 = 890 and "\xC4" is 196 -
// 65 = 131.
TEST(LettersToNumber, Table) {
  struct Row {
    const char* name;
    std::string text;
    std::int32_t expected;
  } rows[] = {
      {"empty", "", 0},
      {"BA", "BA", 26},
      {"padding does not change the value", "AABA", 26},
      {"AAB", "AAB", 1},
      {"lower case is not folded", "b", 33},
      {"typed lower-case ba", "ba", 890},
      {"a digit counts negative", "1", -16},
      {"byte above 127 is unsigned", "\xC4", 131},
      {"long text wraps like a 32-bit register", "ZZZZZZZZZZZZ", 1729826815},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LettersToNumber(row.text), row.expected);
  }
}

// The values sit on both sides of each new letter, 25 to 26 and 675 to 676, and at the top of the
// range.
TEST(LettersToNumber, InvertsNumberToLetters) {
  for (std::int32_t n : {0, 1, 25, 26, 675, 676, 123456, INT32_MAX})
    EXPECT_EQ(LettersToNumber(NumberToLetters(n)), n) << n;
}

// Padding goes in front of the finished text, sign included: -5 is already two characters, so
// width 3 adds one zero and gives "0-5".
TEST(FormatNumber, Table) {
  struct Row {
    const char* name;
    std::int32_t n;
    int width;
    bool letters;
    std::string expected;
  } rows[] = {
      {"width 2 pads", 1, 2, false, "01"},
      {"width 2 exact", 10, 2, false, "10"},
      {"longer than width is kept", 123, 2, false, "123"},
      {"six digits at width 5", 100000, 5, false, "100000"},
      {"negative pads in front of the sign", -5, 3, false, "0-5"},
      {"negative at width 2", -3, 2, false, "-3"},
      {"letters width 3", 1, 3, true, "AAB"},
      {"letters 26 width 3", 26, 3, true, "ABA"},
      {"letters zero width 1", 0, 1, true, "A"},
      {"letters zero width 4", 0, 4, true, "AAAA"},
      {"width 1 digits", 7, 1, false, "7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FormatNumber(row.n, row.width, row.letters), row.expected);
  }
}

// The fallback is 1, so a row expecting 1 is a rejected text. Eight hex digits may fill all 32
// bits, making "$FFFFFFFF" -1, while decimals stop at 2147483647 on either side of zero.
TEST(LenientStrToInt, Table) {
  struct Row {
    const char* name;
    std::string text;
    std::int32_t expected;
  } rows[] = {
      {"leading blank", " 12", 12},
      {"hex", "$1F", 31},
      {"hex lower case", "$ff", 255},
      {"hex eight digits", "$FFFFFFFF", -1},
      {"hex nine digits", "$100000000", 1},
      {"hex without digits", "$", 1},
      {"no 0x form", "0x10", 1},
      {"trailing letter", "12a", 1},
      {"trailing blank", "12 ", 1},
      {"empty", "", 1},
      {"blanks only", "   ", 1},
      {"plus sign", "+7", 7},
      {"minus sign", "-3", -3},
      {"sign alone", "-", 1},
      {"largest", "2147483647", 2147483647},
      {"smallest accepted", "-2147483647", -2147483647},
      {"int min is out of range", "-2147483648", 1},
      {"too large", "2147483648", 1},
      {"far too large", "99999999999999999999", 1},
      {"blank after sign", "- 3", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LenientStrToInt(row.text, 1), row.expected);
  }
  // A different fallback shows that the caller's value comes back, not a fixed 1.
  EXPECT_EQ(LenientStrToInt("abc", 2), 2);
}

}  // namespace
}  // namespace tavorin
