// The preview against the real batch on real folders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/preview.h"
#include "platform/posix/disk_reader_posix.h"
#include "tests/core/preview_agreement_cases.h"
#include "tests/posix/disk_sandbox.h"

namespace tavorin::testing {
namespace {

using ::testing::ElementsAre;

// The width stays at its default, which pads numbers with a zero, so tests that expect names such
// as pic1.jpg set it to 1 themselves.
RenameOptions PosixOptions() {
  RenameOptions options;
  options.separator = '/';
  return options;
}

TEST(PreviewOnDisk, AgreesWithTheBatchFileForFileAndBoxForBox) {
  PosixFileSystem previewDisk;
  PosixDiskReader reader;
  CheckPreviewAgreesWithBatch<DiskSandbox>(previewDisk, reader, 300);
}

// The rows' words, for the cases users ask about.
TEST(PreviewOnDisk, ExplainsEveryNumber) {
  DiskSandbox box;
  box.MakeFile("pic2.txt", "outsider");
  box.MakeFile("a.jpg", "a");
  box.MakeFile("pic3.jpg", "already");
  box.MakeFile("x.jpg", "x");
  box.MakeFile("pic5.jpg", "owner");
  box.MakeDirectory("pic6.png");
  box.MakeFile("y.png", "y");
  PosixFileSystem disk;
  PosixDiskReader reader;
  RenameOptions options = PosixOptions();
  options.width = 1;
  // The numbers run like this: a.jpg takes 1; b.jpg was never made and uses up no number; 2 is
  // held by pic2.txt, which is not in the list; pic3.jpg is already in place; x.jpg takes 4; 5
  // belongs to pic5.jpg, which is last in the list and so moves up ahead of y.png; y.png gets 6
  // and meets the folder.
  const Preview preview =
      PreviewRename({box.Path("a.jpg"), box.Path("b.jpg"), box.Path("pic3.jpg"), box.Path("x.jpg"),
                     box.Path("y.png"), box.Path("pic5.jpg")},
                    disk, reader, "pic", 1, options);
  std::vector<std::string> rows;
  // Cutting Root().size() + 1 characters drops the sandbox's path and the slash after it. An empty
  // newPath must be left out of that, since substr throws when it starts past the end.
  for (const PreviewRow& row : preview.rows)
    rows.push_back(row.number + " | " + row.path.substr(box.Root().size() + 1) + " | " +
                   (row.newPath.empty() ? "" : row.newPath.substr(box.Root().size() + 1)) + " | " +
                   row.note);
  // Six entries give seven rows, because a skipped number has a row of its own that names the file
  // holding it. A folder in the way is treated differently from a file: its number is not skipped,
  // the rename is predicted to fail.
  EXPECT_THAT(
      rows,
      ElementsAre("1 | a.jpg | pic1.jpg | renamed", " | b.jpg |  | not found: you will be asked",
                  "2 | pic2.txt |  | number 2 skipped: pic2.txt already carries it",
                  "3 | pic3.jpg |  | already named pic3.jpg", "4 | x.jpg | pic4.jpg | renamed",
                  "5 | pic5.jpg |  | pic5.jpg moved up: it already carries number 5",
                  "6 | y.png | pic6.png | cannot be renamed: a folder named "
                  "\"pic6.png\" is in the way"));
  // The preview has moved nothing. The folder pic6.png is missing here because Files lists files
  // only.
  EXPECT_EQ(box.Files(""), (Names{"a.jpg", "pic2.txt", "pic3.jpg", "pic5.jpg", "x.jpg", "y.png"}));
  const Preview::Counts counts = preview.Tally();
  // Only a.jpg and x.jpg count; files that already carry their number do not.
  EXPECT_EQ(counts.renamed, 2u);
  EXPECT_EQ(counts.skipped, 1u);
}

// A file the preview moves away frees its old name for a later number,
// and a file that shares the old name's stem still takes the number.
TEST(PreviewOnDisk, SeesNamesFreedByEarlierMoves) {
  DiskSandbox box;
  for (const char* name : {"x.jpg", "pic5.jpg", "pic4.jpg", "pic4.txt", "z.jpg", "w.jpg"})
    box.MakeFile(name, name);
  // x.jpg takes 1, pic5.jpg becomes pic2.jpg and pic4.jpg becomes pic3.jpg. Both old names are
  // then free, but pic4.txt still holds the stem pic4, so z.jpg goes on to 5, the number pic5.jpg
  // gave up, and w.jpg gets 6.
  const std::vector<std::string> entries = {box.Path("x.jpg"), box.Path("pic5.jpg"),
                                            box.Path("pic4.jpg"), box.Path("z.jpg"),
                                            box.Path("w.jpg")};
  PosixFileSystem disk;
  PosixDiskReader reader;
  RenameOptions options = PosixOptions();
  options.width = 1;
  const Preview preview = PreviewRename(entries, disk, reader, "pic", 1, options);
  std::vector<std::string> notes;
  for (const PreviewRow& row : preview.rows) notes.push_back(row.number + " " + row.note);
  EXPECT_THAT(notes, ElementsAre("1 renamed", "2 renamed", "3 renamed",
                                 "4 number 4 skipped: pic4.txt already carries it", "5 renamed",
                                 "6 renamed"));
  FileList list;
  list.Assign(entries);
  ScriptedPrompter prompter;
  // The batch runs on the same folder, so it has to come after the preview, which needs the files
  // under their old names.
  RenameAll(list, box.Fs(), prompter, "pic", 1, options);
  EXPECT_EQ(preview.finalList, list.Entries());
}

// Names Windows refuses are plain names here: neither the preview nor the
// batch holds them back.
TEST(PreviewOnDisk, TakesNamesOnlyWindowsRefuses) {
  const struct {
    const char* row;
    const char* entry;
    const char* commonName;
    // With letters on, the number is counted from 'A' in ASCII: 13 gives 'N' (65 + 13 = 78), which
    // makes CON, and -19 gives '.' (65 - 19 = 46), which makes "x.".
    std::int32_t start;
    bool letters;
    const char* newName;
  } rows[] = {
      {"a pipe", "a.txt", "bad|name", 1, false, "bad|name1.txt"},
      {"a device name", "a.txt", "CO", 13, true, "CON.txt"},
      {"a dot at the end", "a", "x", -19, true, "x."},
      {"a colon", "a.txt", "a:b", 1, false, "a:b1.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row);
    DiskSandbox box;
    box.MakeFile(row.entry, "content");
    PosixFileSystem disk;
    PosixDiskReader reader;
    RenameOptions options = PosixOptions();
    options.width = 1;
    options.letters = row.letters;
    const Preview preview =
        PreviewRename({box.Path(row.entry)}, disk, reader, row.commonName, row.start, options);
    ASSERT_EQ(preview.rows.size(), 1u);
    EXPECT_EQ(preview.rows[0].note, "renamed");
    FileList list;
    list.Assign({box.Path(row.entry)});
    ScriptedPrompter prompter;
    RenameAll(list, box.Fs(), prompter, row.commonName, row.start, options);
    EXPECT_EQ(box.Files(""), Names{row.newName});
    EXPECT_EQ(preview.finalList, list.Entries());
  }
}

// The preview reads folders through handles as the batch does, so a folder
// deeper than PATH_MAX is no reason to predict a failure.
TEST(PreviewOnDisk, ReachesPastPathMaxAsTheBatchDoes) {
  DiskSandbox box;
  int dir = -1;
  const std::string deep = MakeDeepFolder(box.Root(), dir);
  ASSERT_GE(dir, 0);
  // The files are made through the folder's handle, because a path longer than PATH_MAX is refused
  // by the system when passed whole.
  for (const char* name : {"a.jpg", "b.jpg", "pic2.txt"}) ASSERT_TRUE(MakeFileAt(dir, name, name));
  ::close(dir);
  const std::vector<std::string> entries = {deep + "/a.jpg", deep + "/b.jpg"};
  PosixFileSystem disk;
  PosixDiskReader reader;
  RenameOptions options = PosixOptions();
  options.width = 1;
  const Preview preview = PreviewRename(entries, disk, reader, "pic", 1, options);
  std::vector<std::string> notes;
  for (const PreviewRow& row : preview.rows) notes.push_back(row.number + " " + row.note);
  // The skipped number 2 shows that the folder was really listed: without its entries pic2.txt
  // would go unnoticed.
  EXPECT_THAT(notes, ElementsAre("1 renamed", "2 number 2 skipped: pic2.txt already carries it",
                                 "3 renamed"));
  RemoveDeepFolder(box.Root());
}

}  // namespace
}  // namespace tavorin::testing
