// What Windows shows of the program without starting it: the version sheet
// of the file's properties and the icon at every size Explorer draws.
// The test programs carry the program's own resources.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/resource_ids.h"
#include "platform/win32/win32_api.h"
#include "tavorin_version.h"

namespace tavorin::testing {
namespace {

// Reads one string from the sheet's table 040904E4. The pointer it gets refers into the block, so
// the text is copied out. A name that isn't there gives "<missing>", which shows up in the failed
// comparison.
std::string VersionValue(const std::vector<char>& block, const char* name) {
  char* value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
  if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
      value == nullptr)
    return "<missing>";
  // The length counts the closing null: "1.4" comes back as 4 and yields three characters. The
  // test for 0 keeps the unsigned subtraction from wrapping.
  return std::string(value, length > 0 ? length - 1 : 0);
}

TEST(Resources, VersionSheetSaysTheVersionAndTheCopyright) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof(self));
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(self, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(self, 0, size, block.data()));
  EXPECT_EQ(VersionValue(block, "FileVersion"), "1.4");
  EXPECT_EQ(VersionValue(block, "ProductVersion"), "1.4");
  EXPECT_EQ(VersionValue(block, "ProductName"), "Tavorin");
  EXPECT_EQ(VersionValue(block, "LegalCopyright"), TAVORIN_COPYRIGHT);
  // Searching backwards from position 0 can only match at the very start, so this checks a prefix.
  EXPECT_EQ(VersionValue(block, "LegalCopyright").rfind("Copyright (C) ", 0), 0u);

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // The major number sits in the high word and the minor in the low: 1.4 is 0x00010004.
  EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 4u);
}

#pragma pack(push, 2)
// Packing to 2 keeps an entry at 14 bytes, with id at offset 12. Default alignment would pad it to
// 16, and the loop would misread entries after the first.
struct IconGroupEntry {
  BYTE width;  // 0 is 256
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(Resources, ProgramIconComesInEverySizeWindowsDraws) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC group = FindResourceA(self, MAKEINTRESOURCEA(IDI_TAVORIN), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(self, group)));
  ASSERT_NE(data, nullptr);
  // The group starts with three words, the third being the count, so entries begin at byte 6 and
  // the second at 20.
  const WORD count = reinterpret_cast<const WORD*>(data)[2];
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    const auto* entry =
        reinterpret_cast<const IconGroupEntry*>(data + 6 + i * sizeof(IconGroupEntry));
    sizes.push_back(entry->width == 0 ? 256 : entry->width);
    EXPECT_EQ(entry->bitCount, 32) << "alpha at size " << sizes.back();
  }
  // Order counts too: a missing, extra or moved size fails.
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

}  // namespace
}  // namespace tavorin::testing
