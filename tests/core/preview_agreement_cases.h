#pragma once

// The preview against the real batch on a real disk: random folders are
// previewed, then renamed, and both must end the same way, file for file
// and box for box. Run over the POSIX disk in posix_tests and over the
// Windows one in win32_file_system_tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "core/ascii.h"
#include "core/preview.h"
#include "core/sequence_numbers.h"
#include "core/windows_names.h"
#include "tests/core/rename_batch_cases.h"

namespace tavorin::testing {

// Every box as one line, so a difference shows which box and how.
inline std::vector<std::string> BoxLines(const std::vector<MessageArgs>& boxes) {
  std::vector<std::string> lines;
  for (const MessageArgs& box : boxes) {
    std::string line =
        std::to_string(static_cast<int>(box.type)) + " " + box.title + " | " + box.text + " |";
    for (Button b : box.buttons) {
      line += ' ';
      line += ButtonCaption(b);
    }
    line += " default ";
    line += ButtonCaption(box.defaultButton);
    lines.push_back(line);
  }
  return lines;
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

// The folders a scenario makes; "d/sub" is where a common name with a
// separator in it leads.
inline const char* const kScenarioFolders[] = {"", "d", "e", "d/sub"};

// A path below the sandbox as a key of Snapshot: relative, with "/".
inline std::string SnapshotKey(const Sandbox& box, const std::string& path) {
  std::string key = path.substr(box.Root().size() + 1);
  if (box.Separator() == '\\')
    for (char& c : key)
      if (c == '\\') c = '/';
  return key;
}

// Every file of the scenario's folders by relative path, with its content.
inline std::map<std::string, std::string> Snapshot(Sandbox& box) {
  std::map<std::string, std::string> files;
  for (const std::string folder : kScenarioFolders)
    for (const std::string& name : box.Files(folder)) {
      const std::string rel = folder.empty() ? name : std::string(folder).append("/").append(name);
      files[rel] = box.Read(rel);
    }
  return files;
}

struct PreviewScenario {
  std::vector<std::string> list;
  std::string commonName;
  std::int32_t start = 1;
  RenameOptions options;
};

// A random folder with what makes a batch interesting: files already named,
// owners of numbers later in the list, numbers taken by files outside the
// list, a folder in the way, vanished and repeated entries, entries from
// another folder, names with odd bytes; on Windows also common names that
// Windows refuses or that lead into a subfolder.
inline PreviewScenario RandomPreviewScenario(std::mt19937& random, Sandbox& box) {
  auto pick = [&](std::size_t n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const bool windows = box.Separator() == '\\';
  PreviewScenario s;
  s.options.separator = box.Separator();
  // Names that Windows refuses are left to the rows below on POSIX, where
  // every byte but "/" is allowed.
  const std::vector<std::string> names =
      windows ? std::vector<std::string>{"pic", "",       "Trip ", "bad|name", "CO",
                                         "COM", "sub\\p", "sub/p", "a:b",      "\xC3\x89t\xC3\xA9 "}
              : std::vector<std::string>{"pic", "", "Trip ", "a.b", "\xFF\xFE "};
  s.commonName = names[static_cast<std::size_t>(pick(names.size()))];
  s.options.width = 1 + pick(3);
  s.options.letters = pick(4) == 0;
  s.options.lowercaseExtension = pick(2) == 0;
  // 13 is "N" ("CO" + "N" is a device on Windows), -19 is ".".
  const std::vector<std::int32_t> starts =
      windows ? std::vector<std::int32_t>{1, 0, 7, -2, 2147483646, 13, -19}
              : std::vector<std::int32_t>{1, 0, 7, -2, 2147483646};
  s.start = starts[static_cast<std::size_t>(pick(starts.size()))];
  for (const std::string folder : kScenarioFolders)
    if (!folder.empty()) box.MakeDirectory(folder);
  // What is already made, spelled as the disk compares names.
  std::set<std::string> made;
  const auto taken = [&](const std::string& rel) {
    return !made.insert(windows ? AsciiLowerCopy(rel) : rel).second;
  };
  const char* extensions[] = {".jpg", ".JPG", ".txt", "", ".tar.gz"};
  auto numbered = [&](int number) {
    return s.commonName +
           FormatNumber(static_cast<std::int32_t>(static_cast<std::uint32_t>(s.start) +
                                                  static_cast<std::uint32_t>(number)),
                        s.options.width, s.options.letters) +
           extensions[pick(5)];
  };
  // A made name must be one the disk takes as it is.
  const auto fits = [&](const std::string& rel) {
    const std::string name = rel.substr(rel.find('/') + 1);
    if (name.find('/') != std::string::npos) return false;
    return !windows || WhyWindowsRefusesName(name, name.size()).empty();
  };
  int content = 0;
  const int count = 1 + pick(12);
  for (int i = 0; i < count; ++i) {
    std::string rel;
    switch (pick(9)) {
      case 0:  // already carries some number of the batch
      case 1: rel = "d/" + numbered(pick(static_cast<std::size_t>(count) + 3)); break;
      case 2: rel = "e/f" + std::to_string(i) + extensions[pick(5)]; break;
      case 3:
        rel = windows ? "d/odd \xC3\xA9;~" + std::to_string(i) + ".JPG"
                      : "d/odd \n" + std::to_string(i) + "\x80.JPG";
        break;
      case 4:  // vanished
        s.list.push_back(box.Path("d/gone" + std::to_string(i) + ".jpg"));
        continue;
      case 5:  // the same file twice
        if (!s.list.empty()) {
          s.list.push_back(s.list[static_cast<std::size_t>(pick(s.list.size()))]);
          continue;
        }
        [[fallthrough]];
      default: rel = "d/x" + std::to_string(i) + extensions[pick(5)]; break;
    }
    if (!fits(rel) || taken(rel)) continue;
    box.MakeFile(rel, "content " + std::to_string(content++));
    s.list.push_back(box.Path(rel));
  }
  // Outsiders, and folders named like a new name.
  for (int i = pick(4); i > 0; --i) {
    const std::string rel = "d/" + numbered(pick(static_cast<std::size_t>(count) + 2));
    if (fits(rel) && !taken(rel)) box.MakeFile(rel, "outsider");
  }
  if (pick(3) == 0) {
    const std::string rel = "d/" + numbered(pick(static_cast<std::size_t>(count)));
    if (fits(rel) && !taken(rel)) box.MakeDirectory(rel);
  }
  std::shuffle(s.list.begin(), s.list.end(), random);
  // The target folder is that of the first entry.
  const std::string inE = std::string(1, box.Separator()) + "e" + box.Separator();
  if (!s.list.empty() && s.list[0].find(inE) != std::string::npos && pick(2) == 0)
    std::swap(s.list[0], s.list.back());
  return s;
}

// Previews random folders on `previewDisk` and `reader`, then renames them
// for real through the sandbox's own file system, and compares.
template <typename SandboxT>
void CheckPreviewAgreesWithBatch(FileSystem& previewDisk, DiskReader& reader, unsigned seeds) {
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    SandboxT box;
    const PreviewScenario s = RandomPreviewScenario(random, box);
    if (s.list.empty()) continue;
    SCOPED_TRACE("common name \"" + s.commonName + "\", start " + std::to_string(s.start));

    const auto before = Snapshot(box);
    const Preview preview =
        PreviewRename(s.list, previewDisk, reader, s.commonName, s.start, s.options);
    // The preview touches nothing.
    ASSERT_EQ(Snapshot(box), before);

    FileList list;
    list.Assign(s.list);
    ScriptedPrompter prompter;  // every box answered by its default button
    MoveLog log(box.Fs());
    RenameAll(list, log, prompter, s.commonName, s.start, s.options);

    EXPECT_EQ(preview.finalList, list.Entries());
    EXPECT_EQ(BoxLines(preview.boxes), BoxLines(prompter.Shown()));
    // Each move the preview shows as a row is one the batch made, and each
    // warning the batch gave is a row that says the file cannot be renamed.
    std::vector<std::pair<std::string, std::string>> rowMoves;
    std::size_t entryRows = 0, cannotRename = 0, warnings = 0;
    for (const PreviewRow& row : preview.rows) {
      if (row.kind == PreviewRow::Kind::Rename) rowMoves.emplace_back(row.path, row.newPath);
      if (row.kind != PreviewRow::Kind::Skipped) ++entryRows;
      if (row.kind == PreviewRow::Kind::Skipped) {
        EXPECT_NE(row.note.find(" skipped: "), std::string::npos);
      }
      if (row.kind == PreviewRow::Kind::CannotRename) ++cannotRename;
    }
    for (const MessageArgs& shown : prompter.Shown())
      warnings += shown.type == MessageType::Warning;
    EXPECT_EQ(rowMoves, log.moves);
    EXPECT_EQ(entryRows, s.list.size());  // one row per entry
    EXPECT_EQ(cannotRename, warnings);

    // The disk ends as the preview's moves say.
    auto expected = before;
    for (const auto& [from, to] : rowMoves) {
      auto node = expected.extract(SnapshotKey(box, from));
      ASSERT_FALSE(node.empty()) << from;
      node.key() = SnapshotKey(box, to);
      expected.insert(std::move(node));
    }
    EXPECT_EQ(Snapshot(box), expected);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace tavorin::testing
