#pragma once

// The "stem.*" question as every file system must answer it, whatever it
// is built on: checked on the fake, the Linux disk and the Windows disk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavorin::testing {

struct StemProbeRow {
  const char* name;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::string stem;
  bool expected;
};

inline std::vector<StemProbeRow> CommonStemProbeRows() {
  return {
      {"bare stem", {"pic1"}, {}, "pic1", true},
      {"stem with extension", {"pic1.jpg"}, {}, "pic1", true},
      {"case folded both ways", {"PIC1.Jpg"}, {}, "Pic1", true},
      {"two extensions", {"pic1.tar.gz"}, {}, "pic1", true},
      {"longer name is no match", {"pic1x.jpg", "pic10.jpg"}, {}, "pic1", false},
      {"shorter name is no match", {"pic.jpg"}, {}, "pic1", false},
      {"a folder does not count", {}, {"pic1", "pic1.d"}, "pic1", false},
      {"a folder named like the stem does not hide a file",
       {"pic1.jpg"},
       {"pic1", "pic1.d"},
       "pic1",
       true},
      {"question mark is no wildcard", {"pX1.jpg"}, {}, "p?1", false},
      {"star is no wildcard", {"pX1.jpg"}, {}, "p*", false},
      {"angle bracket is no wildcard", {"pX1.jpg"}, {}, "p<", false},
      {"dotted stem", {"a.b01.jpg"}, {}, "a.b01", true},
      {"dotted stem against its prefix", {"a.jpg"}, {}, "a.b01", false},
      // Windows itself would match "ä" to "Ä"; the program folds A to Z only.
      {"non-ASCII letters are not folded",
       {"\xC3\x84"
        "1.jpg"},
       {},
       "\xC3\xA4"
       "1",
       false},
      {"non-ASCII letters match themselves",
       {"\xC3\x84"
        "1.jpg"},
       {},
       "\xC3\x84"
       "1",
       true},
      {"names outside any legacy code page",
       {"\xE5\x86\x99\xE7\x9C\x9F"
        "1.jpg"},
       {},
       "\xE5\x86\x99\xE7\x9C\x9F"
       "1",
       true},
      {"another folder's file does not count", {"sub/pic1.jpg"}, {"sub"}, "pic1", false},
  };
}

// Asks each row's question outside a batch and inside one, where a backend
// may answer from an index instead of the disk.
template <typename SandboxT>
void CheckStemProbes(const std::vector<StemProbeRow>& rows) {
  for (const StemProbeRow& row : rows) {
    SCOPED_TRACE(row.name);
    SandboxT box;
    for (const auto& d : row.folders) box.MakeDirectory(d);
    for (const auto& f : row.files) box.MakeFile(f, "");
    EXPECT_EQ(box.Fs().StemExists(box.Path(row.stem)), row.expected) << "outside a batch";
    box.Fs().BeginBatch();
    EXPECT_EQ(box.Fs().StemExists(box.Path(row.stem)), row.expected) << "in a batch";
    box.Fs().EndBatch();
  }
}

}  // namespace tavorin::testing
