// The names Windows refuses, against what MoveFileA does with them, and the
// preview and the batch agreeing on them on the real Windows file system.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/windows_names.h"
#include "platform/win32/disk_reader_win32.h"
#include "platform/win32/file_system_win32.h"
#include "tests/core/preview_agreement_cases.h"
#include "tests/win32/win32_sandbox.h"

namespace tavorin::testing {
namespace {

constexpr char kNotAllowed[] = ", which Windows does not allow in a file name";

TEST(WindowsNames, RefusedExactlyWhereMoveFileAFailsOrGivesAnotherName) {
  const struct {
    const char* row;
    std::string name;
    std::string why;
    // Wine keeps files on a Unix file system, where ":" is a plain byte;
    // NTFS would read "a:b" as the stream "b" of the file "a".
    bool wineTakesIt = false;
  } rows[] = {
      {"a plain name", "trip01.jpg", ""},
      {"a space and a dot in front", " .hidden", ""},
      {"DEL is no control character", "a\x7f.txt", ""},
      {"pipe", "bad|name1.txt", "the new name holds \"|\"" + std::string(kNotAllowed)},
      {"less than", "a<b.txt", "the new name holds \"<\"" + std::string(kNotAllowed)},
      {"greater than", "a>b.txt", "the new name holds \">\"" + std::string(kNotAllowed)},
      {"double quote", "a\"b.txt", "the new name holds \"\"\"" + std::string(kNotAllowed)},
      {"question mark", "a?b.txt", "the new name holds \"?\"" + std::string(kNotAllowed)},
      {"star", "a*b.txt", "the new name holds \"*\"" + std::string(kNotAllowed)},
      {"colon", "a:b.txt", "the new name holds \":\"" + std::string(kNotAllowed), true},
      {"slash", "a/b.txt", "the new name holds \"/\"" + std::string(kNotAllowed)},
      {"backslash", "a\\b.txt", "the new name holds \"\\\"" + std::string(kNotAllowed)},
      {"control character 1", "a\x01.txt",
       "the new name holds a control character" + std::string(kNotAllowed)},
      {"tab", "a\tb.txt", "the new name holds a control character" + std::string(kNotAllowed)},
      {"control character 31", "a\x1f.txt",
       "the new name holds a control character" + std::string(kNotAllowed)},
      {"a dot at the end", "x.", "the new name ends in a dot, which Windows does not allow"},
      {"a space at the end", "x.jpg ",
       "the new name ends in a space, which Windows does not allow"},
      {"CON", "CON", "Windows keeps the name \"CON\" for a device"},
      {"con with an extension", "con.txt", "Windows keeps the name \"con\" for a device"},
      {"Nul with two extensions", "Nul.tar.gz", "Windows keeps the name \"Nul\" for a device"},
      {"PRN", "PRN.jpg", "Windows keeps the name \"PRN\" for a device"},
      {"AUX", "AUX", "Windows keeps the name \"AUX\" for a device"},
      {"COM1", "COM1", "Windows keeps the name \"COM1\" for a device"},
      {"com9", "com9.jpg", "Windows keeps the name \"com9\" for a device"},
      {"LPT1", "LPT1.txt", "Windows keeps the name \"LPT1\" for a device"},
      {"LPT9", "lpt9", "Windows keeps the name \"lpt9\" for a device"},
      {"spaces before the extension", "CON .txt", "Windows keeps the name \"CON\" for a device"},
      {"COM0 is no device", "COM0.txt", ""},
      {"COM10 is no device", "COM10.txt", ""},
      {"LPT10 is no device", "LPT10", ""},
      {"a device name inside a longer one", "CONSOLE.txt", ""},
      {"a device name at the end", "xCON.txt", ""},
      // In the temporary folder these make paths longer than MAX_PATH,
      // which Wine's MoveFileA takes and the A functions of Windows do not.
      {"255 letters", std::string(255, 'a'), ""},
      {"256 letters", std::string(256, 'a'), "the new name is too long"},
  };
  Win32Sandbox box;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row);
    EXPECT_EQ(WhyWin32RefusesName(row.name), row.why);

    box.MakeFile("source.txt", "content");
    const BOOL moved =
        MoveFileA(box.Path("source.txt").c_str(), (box.Root() + "\\" + row.name).c_str());
    // A name Windows changes on the way is as good as refused: the file
    // would not have the name the list shows.
    const bool landedAsAsked = moved && box.Files("") == std::vector<std::string>{row.name};
    EXPECT_EQ(landedAsAsked, row.why.empty() || row.wineTakesIt);
    for (const std::string& name : box.Files("")) box.RemoveFile(name);

    // The batch's own file system refuses by the rule, never by chance.
    box.MakeFile("source.txt", "content");
    EXPECT_EQ(box.Fs().Move(box.Path("source.txt"), box.Root() + "\\" + row.name),
              row.why.empty() ? MoveResult::Moved : MoveResult::Failed);
    EXPECT_EQ(box.Files("").size(), 1u);
    for (const std::string& name : box.Files("")) box.RemoveFile(name);
  }
}

TEST(WindowsNames, LengthIsCountedAsTheVolumeCountsIt) {
  // 200 letters of two UTF-8 bytes each are 400 bytes but 200 UTF-16 units
  // where the program's code page is UTF-8.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
  if (GetACP() != CP_UTF8) GTEST_SKIP() << "the code page is " << GetACP() << ", not UTF-8";
  EXPECT_EQ(WhyWin32RefusesName(accented), "");
  EXPECT_EQ(WhyWindowsRefusesName(accented, accented.size()), "the new name is too long");
}

// The preview says "cannot be renamed" with the reason exactly where the
// batch warns, and both leave the disk and the list alike.
TEST(WindowsNames, PreviewRefusesWhatTheBatchFailsToRename) {
  const std::string pipe = "cannot be renamed: the new name holds \"|\"" + std::string(kNotAllowed);
  const std::string colon =
      "cannot be renamed: the new name holds \":\"" + std::string(kNotAllowed);
  const std::string control =
      "cannot be renamed: the new name holds a control character" + std::string(kNotAllowed);
  const std::string tooLong = "cannot be renamed: the new name is too long";
  const struct {
    const char* row;
    const char* entry;
    std::string commonName;
    std::int32_t start;
    bool letters;
    std::vector<std::string> notes;  // for the entry and for b.txt after it
    const char* folder = nullptr;    // made beside them
  } rows[] = {
      {"a pipe in the common name", "a.txt", "bad|name", 1, false, {pipe, pipe}},
      {"a colon in the common name", "a.txt", "a:b", 1, false, {colon, colon}},
      {"a tab in the common name", "a.txt", "a\tb", 1, false, {control, control}},
      {"COM and a digit",
       "a.txt",
       "COM",
       1,
       false,
       {"cannot be renamed: Windows keeps the name \"COM1\" for a device",
        "cannot be renamed: Windows keeps the name \"COM2\" for a device"}},
      {"COM and two digits", "a.txt", "COM", 10, false, {"renamed", "renamed"}},
      {"CO and the letter N",
       "a.txt",
       "co",
       13,
       true,
       {"cannot be renamed: Windows keeps the name \"coN\" for a device", "renamed"}},
      {"a letter number that is a dot, without an extension",
       "a",
       "x",
       -19,
       true,
       {"cannot be renamed: the new name ends in a dot, which Windows does not allow",
        "cannot be renamed: the number \"/\" cannot be part of a file name"}},
      {"too long", "a.txt", std::string(251, 'p'), 1, false, {tooLong, tooLong}},
      {"a folder of that name in other letters",
       "a.txt",
       "pic",
       1,
       false,
       {"cannot be renamed: a folder named \"pic1.txt\" is in the way", "renamed"},
       "PIC1.TXT"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row);
    Win32Sandbox box;
    box.MakeFile(row.entry, "content");
    box.MakeFile("b.txt", "second");
    if (row.folder != nullptr) box.MakeDirectory(row.folder);
    RenameOptions options;
    options.separator = '\\';
    options.width = 1;
    options.letters = row.letters;
    const std::vector<std::string> entries = {box.Path(row.entry), box.Path("b.txt")};
    Win32FileSystem disk;
    Win32DiskReader reader;
    const Preview preview =
        PreviewRename(entries, disk, reader, row.commonName, row.start, options);
    std::vector<std::string> notes;
    for (const PreviewRow& previewRow : preview.rows) notes.push_back(previewRow.note);
    EXPECT_EQ(notes, row.notes);
    const auto before = Snapshot(box);

    FileList list;
    list.Assign(entries);
    ScriptedPrompter prompter;
    MoveLog log(box.Fs());
    RenameAll(list, log, prompter, row.commonName, row.start, options);
    EXPECT_EQ(BoxLines(preview.boxes), BoxLines(prompter.Shown()));
    EXPECT_EQ(preview.finalList, list.Entries());
    std::vector<std::pair<std::string, std::string>> rowMoves;
    for (const PreviewRow& previewRow : preview.rows)
      if (previewRow.kind == PreviewRow::Kind::Rename)
        rowMoves.emplace_back(previewRow.path, previewRow.newPath);
    EXPECT_EQ(rowMoves, log.moves);
    EXPECT_EQ(box.Files("").size(), before.size()) << "nothing lost, nothing doubled";
  }
}

TEST(PreviewOnWindows, AgreesWithTheBatchFileForFileAndBoxForBox) {
  Win32FileSystem previewDisk;
  Win32DiskReader reader;
  CheckPreviewAgreesWithBatch<Win32Sandbox>(previewDisk, reader, 200);
}

}  // namespace
}  // namespace tavorin::testing
