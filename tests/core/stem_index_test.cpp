#include "core/stem_index.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tavorin {
namespace {

TEST(StemIndex, Table) {
  struct Row {
    const char* name;
    std::vector<std::string> steps;  // "+name" adds, "-name" removes
    std::vector<std::pair<std::string, bool>> probes;
  } rows[] = {
      {"a name answers for each part before a dot",
       {"+a.b.jpg"},
       {{"a.b.jpg", true},
        {"a.b", true},
        {"a", true},
        {"a.b.", false},
        {"a.b.j", false},
        {"b", false},
        {"jpg", false},
        {"a.b.jpg.", false}}},
      {"a bare name", {"+pic1"}, {{"pic1", true}, {"pic", false}, {"pic10", false}}},
      {"dots in a row", {"+a..jpg"}, {{"a", true}, {"a.", true}, {"a..", false}}},
      {"case folds both ways", {"+PIC1.Jpg"}, {{"pic1", true}, {"Pic1.jPG", true}}},
      {"only A to Z fold",
       {"+[1].jpg", "+@x.jpg",
        "+\xC3\x84"
        "1.jpg"},
       {{"[1]", true},
        {"{1}", false},
        {"@X", true},
        {"`x", false},
        {"\xC3\x84"
         "1",
         true},
        {"\xC3\xA4"
         "1",
         false}}},
      {"dots at, before and past the eighth and sixteenth byte",
       {"+ABCDEFGH.IJKLMNO.Q.jpg", "+1234567.9AbCdEf.Z", "+AbcdefghABCDEFGH"},
       {{"abcdefgh", true},
        {"ABCDEFGH.ijklmno", true},
        {"abcdefgh.ijklmno.q", true},
        {"abcdefgh.ijklmno.q.JPG", true},
        {"abcdefg", false},
        {"abcdefgh.", false},
        {"abcdefgh.i", false},
        {"1234567", true},
        {"1234567.9abcdef", true},
        {"1234567.9", false},
        {"1234567.9abcdef.z", true},
        {"abcdefghabcdefgh", true},
        {"abcdefghabcdefg", false}}},
      {"bytes above 127 that end like A to Z do not fold",
       {"+\xC1\xDA\xC1\xDA\xC1\xDA\xC1\xDA\xC1.jpg"},
       {{"\xC1\xDA\xC1\xDA\xC1\xDA\xC1\xDA\xC1", true},
        {"\xE1\xFA\xE1\xFA\xE1\xFA\xE1\xFA\xE1", false}}},
      {"one of two names with the same stem removed",
       {"+pic1.jpg", "+PIC1.png", "-pic1.jpg"},
       {{"pic1", true}, {"pic1.png", true}, {"pic1.jpg", false}}},
      {"the last name removed, under another case",
       {"+a.b.jpg", "-A.B.JPG"},
       {{"a", false}, {"a.b", false}, {"a.b.jpg", false}}},
      {"removed twice stays removed", {"+b.jpg", "-b.jpg", "-b.jpg"}, {{"b", false}}},
      {"added again after removal",
       {"+b.jpg", "-b.jpg", "-b.jpg", "+b.png"},
       {{"b", true}, {"b.png", true}, {"b.jpg", false}}},
      {"a name not held removed", {"+a.jpg", "-b.jpg"}, {{"a", true}, {"b", false}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StemIndex index;
    for (const std::string& step : row.steps) {
      if (step[0] == '+')
        index.Add(step.substr(1));
      else
        index.Remove(step.substr(1));
    }
    for (const auto& [stem, expected] : row.probes)
      EXPECT_EQ(index.Contains(stem), expected) << '"' << stem << '"';
  }
}

// Whole names byte for byte, as news of a change is checked against.
TEST(StemIndex, HoldsWholeNamesExactly) {
  StemIndex index;
  index.Add("Pic1.JPG");
  index.Add("a.b.jpg");
  const std::pair<const char*, bool> rows[] = {
      {"Pic1.JPG", true}, {"pic1.jpg", false}, {"Pic1", false}, {"a.b.jpg", true}, {"a.b", false}};
  for (const auto& [name, held] : rows) EXPECT_EQ(index.HasName(name), held) << name;
  index.Remove("Pic1.JPG");
  EXPECT_FALSE(index.HasName("Pic1.JPG"));
  EXPECT_FALSE(index.Contains("pic1"));
  EXPECT_TRUE(index.HasName("a.b.jpg"));
}

// News of a change can come twice, or of a name spelled otherwise than the
// index holds it: each counts once, and a name not held takes nothing away
// from the names it shares stems with.
TEST(StemIndex, NewsHeardTwiceCountsOnce) {
  StemIndex index;
  index.Add("a.jpg");
  EXPECT_FALSE(index.AddIfAbsent("a.jpg"));
  EXPECT_TRUE(index.AddIfAbsent("b.png"));
  EXPECT_FALSE(index.AddIfAbsent("b.png"));
  EXPECT_FALSE(index.RemoveIfHeld("A.JPG"));
  EXPECT_FALSE(index.RemoveIfHeld("a.jpg.old"));
  EXPECT_TRUE(index.Contains("a"));
  EXPECT_TRUE(index.RemoveIfHeld("a.jpg"));
  EXPECT_FALSE(index.RemoveIfHeld("a.jpg"));
  EXPECT_FALSE(index.Contains("a"));
  index.Remove("b.png");
  EXPECT_FALSE(index.Contains("b"));
}

TEST(StemIndex, KeepsEverythingAsItGrowsAndNamesMove) {
  // What a batch does to a large folder: every camera name leaves, every
  // numbered name arrives, far past the table's first size.
  constexpr int kFiles = 5000;
  StemIndex index;
  for (int i = 0; i < kFiles; ++i) index.Add("IMG_" + std::to_string(i) + ".JPG");
  for (int i = 0; i < kFiles; ++i) {
    index.Remove("IMG_" + std::to_string(i) + ".JPG");
    index.Add("holiday " + std::to_string(i) + ".jpg");
  }
  for (int i = 0; i < kFiles; ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(index.Contains("img_" + std::to_string(i)));
    ASSERT_TRUE(index.Contains("Holiday " + std::to_string(i)));
  }
  EXPECT_FALSE(index.Contains("holiday " + std::to_string(kFiles)));
}

// A file's number stays with its whole name while the name is held, through
// the table's growth, and is never given for a name it may not belong to.
TEST(StemIndex, KeepsANumberWithItsNameAndNoOther) {
  StemIndex index(TableMemory::Heap(), true);
  index.Add("plain.jpg");  // before any number is given
  index.Add("IMG_1.JPG", 41);
  index.Add("IMG_2.JPG", 42);
  index.Add("twice.jpg", 7);
  index.Add("twice.jpg", 8);  // two names under one key: neither's is known
  index.Add("forgotten.jpg", 9);
  EXPECT_FALSE(index.AddIfAbsent("forgotten.jpg"));  // another file took the name
  index.Add("gone.jpg", 10);
  index.Remove("gone.jpg");
  index.Add("back.jpg", 11);
  index.Remove("back.jpg");
  index.Add("back.jpg");  // a name back without a number has none
  for (int i = 0; i < 5000; ++i) index.Add("filler " + std::to_string(i) + ".jpg");
  const std::pair<const char*, std::uint64_t> rows[] = {
      {"IMG_1.JPG", 41}, {"IMG_2.JPG", 42},    {"img_1.jpg", 0}, {"IMG_1", 0},    {"plain.jpg", 0},
      {"twice.jpg", 0},  {"forgotten.jpg", 0}, {"gone.jpg", 0},  {"back.jpg", 0}, {"never.jpg", 0},
  };
  for (const auto& [name, number] : rows) EXPECT_EQ(index.NumberOf(name), number) << name;

  StemIndex withoutNumbers;
  withoutNumbers.Add("IMG_1.JPG", 41);
  EXPECT_EQ(withoutNumbers.NumberOf("IMG_1.JPG"), 0u);
  EXPECT_TRUE(withoutNumbers.HasName("IMG_1.JPG"));
}

// A name that leaves moves later names of its probe chain back; every name
// left must still be found, with its own number, in a table as full as it
// gets before it grows and chains that wrap past its end.
TEST(StemIndex, EveryNameIsFoundAfterItsNeighboursLeave) {
  constexpr int kHeld = 1400;  // 68% of the 2,048 slots the table grows to
  StemIndex index(TableMemory::Heap(), true);
  std::vector<int> held;
  std::vector<int> gone;
  int next = 0;
  const auto name = [](int n) { return "n" + std::to_string(n); };
  for (; next < kHeld; ++next) {
    index.Add(name(next), static_cast<std::uint64_t>(next) + 1);
    held.push_back(next);
  }
  std::mt19937 random(19);
  for (int round = 1; round <= 20000; ++round) {
    const std::size_t leaving = random() % held.size();
    index.Remove(name(held[leaving]));
    gone.push_back(held[leaving]);
    held[leaving] = next;
    index.Add(name(next), static_cast<std::uint64_t>(next) + 1);
    ++next;
    if (round % 1000 != 0) continue;
    SCOPED_TRACE(round);
    for (const int n : held) {
      ASSERT_TRUE(index.HasName(name(n))) << n;
      ASSERT_TRUE(index.Contains(name(n))) << n;
      ASSERT_EQ(index.NumberOf(name(n)), static_cast<std::uint64_t>(n) + 1) << n;
    }
    for (std::size_t i = gone.size() - 1000; i < gone.size(); ++i) {
      ASSERT_FALSE(index.HasName(name(gone[i]))) << gone[i];
      ASSERT_FALSE(index.Contains(name(gone[i]))) << gone[i];
    }
  }
}

TEST(StemIndex, NamesComingAndGoingNeverFillTheTable) {
  // Few names held at once, many passing through: the table must neither
  // grow with them nor leave a probe without an end.
  StemIndex index;
  index.Add("kept.jpg");
  for (int i = 0; i < 20000; ++i) {
    // Appended, not "n" + std::to_string(i): GCC 12 at -O3 warns falsely
    // (-Wrestrict) about the insert at the front that operator+ inlines.
    std::string name = "n";
    name += std::to_string(i);
    name += ".jpg";
    index.Add(name);
    index.Remove(name);
  }
  EXPECT_TRUE(index.Contains("kept"));
  EXPECT_FALSE(index.Contains("n19999"));
  EXPECT_FALSE(index.Contains("missing"));
}

}  // namespace
}  // namespace tavorin
