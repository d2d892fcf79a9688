// The preview against the real batch on real folders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "core/preview.h"
#include "core/sequence_numbers.h"
#include "platform/posix/disk_reader_posix.h"
#include "tests/core/rename_batch_cases.h"
#include "tests/posix/disk_sandbox.h"

namespace tavorin::testing {
namespace {

using ::testing::ElementsAre;

// Every box as one line, so a difference shows which box and how.
std::vector<std::string> Lines(const std::vector<MessageArgs>& boxes) {
  std::vector<std::string> lines;
  for (const MessageArgs& box : boxes) {
    std::string line =
        std::to_string(static_cast<int>(box.type)) + " " + box.title + " | " + box.text + " |";
    for (Button b : box.buttons) line += " " + std::string(ButtonCaption(b));
    line += " default " + std::string(ButtonCaption(box.defaultButton));
    lines.push_back(line);
  }
  return lines;
}

// Every file under the folder, by relative path, with its content.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_directory()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    files[entry.path().string().substr(root.size())] = content.str();
  }
  return files;
}

// Records the moves that happened.
class MoveLog : public InterposingFileSystem {
 public:
  using InterposingFileSystem::InterposingFileSystem;
  MoveResult Move(const std::string& from, const std::string& to) override {
    const MoveResult result = InterposingFileSystem::Move(from, to);
    if (result == MoveResult::Moved) moves.emplace_back(from, to);
    return result;
  }
  std::vector<std::pair<std::string, std::string>> moves;
};

RenameOptions PosixOptions() {
  RenameOptions options;
  options.separator = '/';
  return options;
}

struct Scenario {
  std::vector<std::string> list;
  std::string commonName;
  std::int32_t start = 1;
  RenameOptions options = PosixOptions();
};

// A random folder with what makes a batch interesting: files already named,
// owners of numbers later in the list, numbers taken by files outside the
// list, a folder in the way, vanished and repeated entries, entries from
// another folder, names with odd bytes.
Scenario RandomScenario(std::mt19937& random, DiskSandbox& box) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Scenario s;
  const char* names[] = {"pic", "", "Trip ", "a.b", "\xFF\xFE "};
  s.commonName = names[pick(5)];
  s.options.width = 1 + pick(3);
  s.options.letters = pick(4) == 0;
  s.options.lowercaseExtension = pick(2) == 0;
  const std::int32_t starts[] = {1, 0, 7, -2, 2147483646};
  s.start = starts[pick(5)];
  box.MakeDirectory("d");
  box.MakeDirectory("e");
  const char* extensions[] = {".jpg", ".JPG", ".txt", "", ".tar.gz"};
  auto numbered = [&](int number) {
    return s.commonName +
           FormatNumber(static_cast<std::int32_t>(static_cast<std::uint32_t>(s.start) +
                                                  static_cast<std::uint32_t>(number)),
                        s.options.width, s.options.letters) +
           extensions[pick(5)];
  };
  int made = 0;
  const int count = 1 + pick(12);
  for (int i = 0; i < count; ++i) {
    std::string rel;
    switch (pick(9)) {
      case 0:  // already carries some number of the batch
      case 1: rel = "d/" + numbered(pick(count + 3)); break;
      case 2: rel = "e/f" + std::to_string(i) + extensions[pick(5)]; break;
      case 3: rel = "d/odd \n" + std::to_string(i) + "\x80.JPG"; break;
      case 4:  // vanished
        s.list.push_back(box.Path("d/gone" + std::to_string(i) + ".jpg"));
        continue;
      case 5:  // the same file twice
        if (!s.list.empty()) {
          s.list.push_back(s.list[static_cast<std::size_t>(pick(static_cast<int>(s.list.size())))]);
          continue;
        }
        [[fallthrough]];
      default: rel = "d/x" + std::to_string(i) + extensions[pick(5)]; break;
    }
    if (std::filesystem::exists(box.Path(rel))) continue;
    box.MakeFile(rel, "content " + std::to_string(made++));
    s.list.push_back(box.Path(rel));
  }
  // Outsiders, and folders named like a new name.
  for (int i = pick(4); i > 0; --i) {
    const std::string rel = "d/" + numbered(pick(count + 2));
    if (!std::filesystem::exists(box.Path(rel))) box.MakeFile(rel, "outsider");
  }
  if (pick(3) == 0) {
    const std::string rel = "d/" + numbered(pick(count));
    if (!std::filesystem::exists(box.Path(rel))) box.MakeDirectory(rel);
  }
  std::shuffle(s.list.begin(), s.list.end(), random);
  // The target folder is that of the first entry.
  if (!s.list.empty() && s.list[0].find("/e/") != std::string::npos && pick(2) == 0)
    std::swap(s.list[0], s.list.back());
  return s;
}

TEST(PreviewOnDisk, AgreesWithTheBatchFileForFileAndBoxForBox) {
  PosixDiskReader reader;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    DiskSandbox box;
    const Scenario s = RandomScenario(random, box);
    if (s.list.empty()) continue;

    PosixFileSystem previewDisk;
    const Preview preview =
        PreviewRename(s.list, previewDisk, reader, s.commonName, s.start, s.options);
    const auto before = Snapshot(box.Root());
    // The preview touches nothing.
    ASSERT_EQ(Snapshot(box.Root()), before);

    FileList list;
    list.Assign(s.list);
    ScriptedPrompter prompter;  // every box answered by its default button
    MoveLog log(box.Fs());
    RenameAll(list, log, prompter, s.commonName, s.start, s.options);

    EXPECT_EQ(preview.finalList, list.Entries());
    EXPECT_EQ(Lines(preview.boxes), Lines(prompter.Shown()));
    // Each move the preview shows as a row is one the batch made.
    std::vector<std::pair<std::string, std::string>> rowMoves;
    std::size_t entryRows = 0;
    for (const PreviewRow& row : preview.rows) {
      if (row.kind == PreviewRow::Kind::Rename) rowMoves.emplace_back(row.path, row.newPath);
      if (row.kind != PreviewRow::Kind::Skipped) ++entryRows;
      if (row.kind == PreviewRow::Kind::Skipped) {
        EXPECT_NE(row.note.find(" skipped: "), std::string::npos);
      }
    }
    EXPECT_EQ(rowMoves, log.moves);
    EXPECT_EQ(entryRows, s.list.size());  // one row per entry

    // The disk ends as the preview's moves say.
    auto expected = before;
    for (const auto& [from, to] : rowMoves) {
      auto node = expected.extract(from.substr(box.Root().size()));
      ASSERT_FALSE(node.empty());
      node.key() = to.substr(box.Root().size());
      expected.insert(std::move(node));
    }
    EXPECT_EQ(Snapshot(box.Root()), expected);
    if (::testing::Test::HasFailure()) break;
  }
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
  const Preview preview =
      PreviewRename({box.Path("a.jpg"), box.Path("b.jpg"), box.Path("pic3.jpg"), box.Path("x.jpg"),
                     box.Path("y.png"), box.Path("pic5.jpg")},
                    disk, reader, "pic", 1, options);
  std::vector<std::string> rows;
  for (const PreviewRow& row : preview.rows)
    rows.push_back(row.number + " | " + row.path.substr(box.Root().size() + 1) + " | " +
                   (row.newPath.empty() ? "" : row.newPath.substr(box.Root().size() + 1)) + " | " +
                   row.note);
  EXPECT_THAT(
      rows,
      ElementsAre("1 | a.jpg | pic1.jpg | renamed", " | b.jpg |  | not found: you will be asked",
                  "2 | pic2.txt |  | number 2 skipped: pic2.txt already carries it",
                  "3 | pic3.jpg |  | already named pic3.jpg", "4 | x.jpg | pic4.jpg | renamed",
                  "5 | pic5.jpg |  | pic5.jpg moved up: it already carries number 5",
                  "6 | y.png | pic6.png | cannot be renamed: a folder named "
                  "\"pic6.png\" is in the way"));
  EXPECT_EQ(box.Files(""), (Names{"a.jpg", "pic2.txt", "pic3.jpg", "pic5.jpg", "x.jpg", "y.png"}));
  const Preview::Counts counts = preview.Tally();
  EXPECT_EQ(counts.renamed, 2u);
  EXPECT_EQ(counts.skipped, 1u);
}

// A file the preview moves away frees its old name for a later number,
// and a file that shares the old name's stem still takes the number.
TEST(PreviewOnDisk, SeesNamesFreedByEarlierMoves) {
  DiskSandbox box;
  for (const char* name : {"x.jpg", "pic5.jpg", "pic4.jpg", "pic4.txt", "z.jpg", "w.jpg"})
    box.MakeFile(name, name);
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
  RenameAll(list, box.Fs(), prompter, "pic", 1, options);
  EXPECT_EQ(preview.finalList, list.Entries());
}

// The preview reads folders through handles as the batch does, so a folder
// deeper than PATH_MAX is no reason to predict a failure.
TEST(PreviewOnDisk, ReachesPastPathMaxAsTheBatchDoes) {
  DiskSandbox box;
  int dir = -1;
  const std::string deep = MakeDeepFolder(box.Root(), dir);
  ASSERT_GE(dir, 0);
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
  EXPECT_THAT(notes, ElementsAre("1 renamed", "2 number 2 skipped: pic2.txt already carries it",
                                 "3 renamed"));
  RemoveDeepFolder(box.Root());
}

}  // namespace
}  // namespace tavorin::testing
