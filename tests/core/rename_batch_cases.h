/*
 * Runs RenameAll against a sandbox folder and checks the three things it leaves behind: the list,
 * the files on disk and the boxes shown. The fixture ties these together: Make puts files on the
 * disk, Choose fills the list, Run renames, and the assertions read the results back through
 * relative names. Moves pass through a file system with a hook, so a test can change the folder
 * just before one happens. The suite is a template over the sandbox type, so the same expectations
 * hold for each disk it is instantiated with.
 */
#pragma once

// The batch's behaviour as a typed suite: instantiated over the in-memory
// fake in core_tests and over a real folder in posix_tests.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/rename_batch.h"
#include "tests/fakes/sandbox.h"
#include "tests/fakes/scripted_prompter.h"

namespace tavorin::testing {

// Lets a test act between the batch's probe and its move.
class InterposingFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  // Called with the source and target of each move before it is forwarded. It may stay empty:
  // calling an empty std::function would throw, hence the check in Move.
  std::function<void(const std::string&, const std::string&)> beforeMove;
  MoveResult Move(const std::string& from, const std::string& to) override {
    if (beforeMove) beforeMove(from, to);
    return Inner().Move(from, to);
  }
};

// The list's entries relative to the sandbox, with "/" separators.
inline std::vector<std::string> Relative(const Sandbox& box, const FileList& list) {
  std::vector<std::string> rels;
  // The trailing separator keeps a sibling folder whose name merely begins like the root from
  // matching.
  const std::string root = box.Root() + box.Separator();
  for (const auto& entry : list.Entries()) {
    // rfind with position 0 tests only the start of the entry. A path outside the sandbox is kept
    // whole, so it shows up in a failed comparison instead of being cut wrongly.
    std::string rel = entry.rfind(root, 0) == 0 ? entry.substr(root.size()) : entry;
    for (char& c : rel)
      if (c == box.Separator()) c = '/';
    rels.push_back(rel);
  }
  return rels;
}

// A fresh fixture is built for each test, so no files, entries or scripted answers carry over from
// one to the next.
template <typename SandboxT>
class RenameBatchTest : public ::testing::Test {
 protected:
  // Must be declared before fs, which is initialised from box.Fs(); members are built in this
  // order and destroyed in reverse.
  SandboxT box;
  InterposingFileSystem fs{box.Fs()};
  FileList list;
  ScriptedPrompter prompter;
  RenameOptions options;

  // The entries are built by the sandbox with its own separator, so the batch must be told the
  // same one.
  RenameBatchTest() { options.separator = box.Separator(); }

  // Creates the files, each with a content that names its first path, so a test can tell after the
  // batch which file ended up where. Only the part before the first "/" is made as a folder: names
  // may be one folder deep at most.
  void Make(const std::vector<std::string>& rels) {
    for (const auto& rel : rels) {
      const auto slash = rel.find('/');
      if (slash != std::string::npos) box.MakeDirectory(rel.substr(0, slash));
      box.MakeFile(rel, "content of " + rel);
    }
  }
  // Fills the list in the given order, which is the order of numbering. Nothing is created here,
  // so a name that was not passed to Make stands for a file that has vanished.
  void Choose(const std::vector<std::string>& rels) {
    std::vector<std::string> paths;
    paths.reserve(rels.size());
    for (const auto& rel : rels) paths.push_back(box.Path(rel));
    list.Assign(paths);
  }
  std::vector<std::string> Listed() const { return Relative(box, list); }
  // Uses the options as the test left them; without changes the numbers are two digits wide, as in
  // "n01.txt".
  void Run(const std::string& commonName, std::int32_t start) {
    RenameAll(list, fs, prompter, commonName, start, options);
  }
};

TYPED_TEST_SUITE_P(RenameBatchTest);

using Names = std::vector<std::string>;

// Rows where the batch needs no box. In "moved-up entry, then a number taken outside", number 1
// belongs to pic1.jpg, a later entry, which moves to the front and keeps its name; number 2 is
// held by pic2.txt, which is not in the list, and is skipped; the other two entries get 3 and 4.
TYPED_TEST_P(RenameBatchTest, NumbersTheListAndTheDisk) {
  struct Row {
    const char* name;
    Names disk;
    // May leave out files of the disk; those are the outsiders whose names the batch has to work
    // around.
    Names chosen;
    std::string commonName;
    // In letters mode the count starts at A for 0, so start 0 with width 3 gives AAA, then AAB.
    std::int32_t start;
    int width;
    bool letters;
    bool lowercase;
    // In list order, while files is in byte order. The wrapping row shows the difference:
    // n2147483647.txt is first in the list, but n-2147483648.txt is first on the disk, since "-"
    // sorts below the digits.
    Names listed;
    Names files;  // of the root folder afterwards
  } rows[] = {
      {"typical road",
       {"b.jpg", "a.JPG"},
       {"a.JPG", "b.jpg"},
       "trip",
       1,
       2,
       false,
       true,
       {"trip01.jpg", "trip02.jpg"},
       {"trip01.jpg", "trip02.jpg"}},
      {"extension case kept when not lowering",
       {"a.JPG"},
       {"a.JPG"},
       "trip",
       1,
       2,
       false,
       false,
       {"trip01.JPG"},
       {"trip01.JPG"}},
      {"empty common name",
       {"x.jpg", "y.png"},
       {"x.jpg", "y.png"},
       "",
       1,
       2,
       false,
       false,
       {"01.jpg", "02.png"},
       {"01.jpg", "02.png"}},
      {"number taken outside the batch is skipped",
       {"a.jpg", "b.jpg", "pic2.txt"},
       {"a.jpg", "b.jpg"},
       "pic",
       1,
       1,
       false,
       false,
       {"pic1.jpg", "pic3.jpg"},
       {"pic1.jpg", "pic2.txt", "pic3.jpg"}},
      {"later entry bearing the name moves up",
       {"x.jpg", "pic1.jpg"},
       {"x.jpg", "pic1.jpg"},
       "pic",
       1,
       1,
       false,
       false,
       {"pic1.jpg", "pic2.jpg"},
       {"pic1.jpg", "pic2.jpg"}},
      {"moved-up entry, then a number taken outside",
       {"x.jpg", "y.jpg", "pic1.jpg", "pic2.txt"},
       {"x.jpg", "y.jpg", "pic1.jpg"},
       "pic",
       1,
       1,
       false,
       false,
       {"pic1.jpg", "pic3.jpg", "pic4.jpg"},
       {"pic1.jpg", "pic2.txt", "pic3.jpg", "pic4.jpg"}},
      {"case-only difference keeps its name",
       {"pic1.JPG"},
       {"pic1.JPG"},
       "pic",
       1,
       1,
       false,
       true,
       {"pic1.JPG"},
       {"pic1.JPG"}},
      {"entries from two folders end in the first one's",
       {"a.jpg", "sub/b.jpg"},
       {"a.jpg", "sub/b.jpg"},
       "p",
       1,
       2,
       false,
       false,
       {"p01.jpg", "p02.jpg"},
       {"p01.jpg", "p02.jpg"}},
      {"target folder is the first entry's, not the root",
       {"sub/b.jpg", "a.jpg"},
       {"sub/b.jpg", "a.jpg"},
       "p",
       1,
       1,
       false,
       false,
       {"sub/p1.jpg", "sub/p2.jpg"},
       {}},
      {"letters from zero",
       {"a.txt", "b.txt"},
       {"a.txt", "b.txt"},
       "n",
       0,
       3,
       true,
       false,
       {"nAAA.txt", "nAAB.txt"},
       {"nAAA.txt", "nAAB.txt"}},
      {"negative start",
       {"a.txt", "b.txt", "c.txt"},
       {"a.txt", "b.txt", "c.txt"},
       "n",
       -1,
       2,
       false,
       false,
       {"n-1.txt", "n00.txt", "n01.txt"},
       {"n-1.txt", "n00.txt", "n01.txt"}},
      {"numbers wrap past the largest",
       {"a.txt", "b.txt"},
       {"a.txt", "b.txt"},
       "n",
       2147483647,
       1,
       false,
       false,
       {"n2147483647.txt", "n-2147483648.txt"},
       {"n-2147483648.txt", "n2147483647.txt"}},
      {"no dot gives no extension",
       {"README"},
       {"README"},
       "doc",
       1,
       1,
       false,
       false,
       {"doc1"},
       {"doc1"}},
      {"only the last dot counts",
       {"a.tar.gz"},
       {"a.tar.gz"},
       "t",
       1,
       1,
       false,
       false,
       {"t1.gz"},
       {"t1.gz"}},
      {"dot in a folder name is no extension",
       {"v1.d/notes"},
       {"v1.d/notes"},
       "n",
       1,
       1,
       false,
       false,
       {"v1.d/n1"},
       {}},
#ifndef _WIN32
      // Windows names cannot hold "?"; tests/win32 checks what happens there.
      {"stem with pattern characters is literal",
       {"pX1.jpg", "a.jpg"},
       {"a.jpg"},
       "p?",
       1,
       1,
       false,
       false,
       {"p?1.jpg"},
       {"p?1.jpg", "pX1.jpg"}},
#endif
      {"another name with the stem as prefix does not count",
       {"pic1x.jpg", "a.jpg"},
       {"a.jpg"},
       "pic",
       1,
       1,
       false,
       false,
       {"pic1.jpg"},
       {"pic1.jpg", "pic1x.jpg"}},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A folder of its own for each row, not the fixture's.
    TypeParam sandbox;
    // Refers to the row's sandbox and so has to come after it. The hook stays unset, so moves go
    // straight through.
    InterposingFileSystem rowFs{sandbox.Fs()};
    FileList rowList;
    ScriptedPrompter rowPrompter;
    RenameOptions rowOptions;
    rowOptions.separator = sandbox.Separator();
    rowOptions.width = row.width;
    rowOptions.letters = row.letters;
    rowOptions.lowercaseExtension = row.lowercase;
    for (const auto& rel : row.disk) {
      const auto slash = rel.find('/');
      if (slash != std::string::npos) sandbox.MakeDirectory(rel.substr(0, slash));
      sandbox.MakeFile(rel, rel);
    }
    std::vector<std::string> paths;
    // Paths keep the order of chosen, not that of disk; the numbers follow it.
    for (const auto& rel : row.chosen) paths.push_back(sandbox.Path(rel));
    rowList.Assign(paths);

    RenameAll(rowList, rowFs, rowPrompter, row.commonName, row.start, rowOptions);

    EXPECT_EQ(Relative(sandbox, rowList), row.listed);
    EXPECT_EQ(sandbox.Files(""), row.files);
    EXPECT_TRUE(rowPrompter.Shown().empty());

    // A second batch over its own result finds every name in place.
    const Names before = sandbox.Files("");
    // Same start and options, so each number meets the entry that already bears it. A number
    // skipped the first time is skipped again: with pic2.txt outside the list, pic1.jpg and
    // pic3.jpg both stay as they are.
    RenameAll(rowList, rowFs, rowPrompter, row.commonName, row.start, rowOptions);
    EXPECT_EQ(Relative(sandbox, rowList), row.listed) << "second run";
    EXPECT_EQ(sandbox.Files(""), before) << "second run";
  }
}

// The list is deliberately not in alphabetical order: a batch that sorted it, or mixed up the two
// files, would give the right names with the wrong contents.
TYPED_TEST_P(RenameBatchTest, ContentTravelsWithTheName) {
  // The base class depends on the type parameter, so its members are found only through this->.
  this->Make({"b.jpg", "a.jpg"});
  this->Choose({"b.jpg", "a.jpg"});
  this->Run("n", 1);
  EXPECT_EQ(this->box.Read("n01.jpg"), "content of b.jpg");
  EXPECT_EQ(this->box.Read("n02.jpg"), "content of a.jpg");
}

TYPED_TEST_P(RenameBatchTest, VanishedFileDroppedOnOk) {
  this->Make({"a.jpg", "b.jpg"});
  // gone.jpg is listed but was not made, and sits in the middle so that one rename comes before
  // the box and one after it.
  this->Choose({"a.jpg", "gone.jpg", "b.jpg"});
  this->prompter.Push(Button::OK);
  this->Run("p", 1);

  // An assertion that ends the test, since the next line indexes the first box.
  ASSERT_EQ(this->prompter.Shown().size(), 1u);
  const MessageArgs& shown = this->prompter.Shown()[0];
  EXPECT_EQ(shown.type, MessageType::Error);
  EXPECT_EQ(shown.title, "Error");
  // The text is compared in full, down to the two spaces before the quoted path, which is the full
  // path with the disk's own separator.
  EXPECT_EQ(shown.text, "Selected File  \"" + this->box.Path("gone.jpg") +
                            "\" not found. The program will use this name to "
                            "rename other files. If you do not want so, give "
                            "cancel and reselect new files.");
  EXPECT_EQ(shown.buttons, (std::vector<Button>{Button::OK, Button::Cancel}));
  EXPECT_EQ(shown.defaultButton, Button::OK);
  EXPECT_EQ(shown.escapeButton, Button::Cancel);
  // b.jpg takes the number meant for the vanished file.
  EXPECT_EQ(this->Listed(), (Names{"p01.jpg", "p02.jpg"}));
}

// Cancel ends the batch without undoing anything: f0 to f2 already carry n01 to n03, while the
// missing f3 stays in the list and f4 keeps its name both there and on the disk.
TYPED_TEST_P(RenameBatchTest, CancelOnVanishedFileStopsWhereItIs) {
  this->Make({"f0.txt", "f1.txt", "f2.txt", "f4.txt"});
  this->Choose({"f0.txt", "f1.txt", "f2.txt", "f3.txt", "f4.txt"});
  this->prompter.Push(Button::Cancel);
  this->Run("n", 1);
  EXPECT_EQ(this->Listed(), (Names{"n01.txt", "n02.txt", "n03.txt", "f3.txt", "f4.txt"}));
  EXPECT_EQ(this->box.Files(""), (Names{"f4.txt", "n01.txt", "n02.txt", "n03.txt"}));
}

TYPED_TEST_P(RenameBatchTest, EveryEntryVanishedLeavesAnEmptyList) {
  this->Choose({"x.txt", "y.txt"});
  this->Run("n", 1);  // the script is empty: the default OK drops each one
  EXPECT_EQ(this->prompter.Shown().size(), 2u);
  EXPECT_TRUE(this->Listed().empty());
  // Clears the two boxes of the first run, so the last check sees only what a batch over an empty
  // list shows.
  this->prompter.Forget();
  this->Run("n", 1);
  EXPECT_TRUE(this->prompter.Shown().empty());
}

// Number 1 is free when the batch looks for it and taken when the move starts. The move itself
// must therefore refuse an existing target; a check made beforehand would not notice the newcomer.
TYPED_TEST_P(RenameBatchTest, TargetTakenAtTheLastMomentIsNeverOverwritten) {
  this->Make({"a.txt", "b.txt"});
  this->Choose({"a.txt", "b.txt"});
  // The hook also runs for the second file's move; the flag limits the intrusion to the first.
  bool raced = false;
  this->fs.beforeMove = [&](const std::string&, const std::string&) {
    if (!raced) {
      raced = true;
      this->box.MakeFile("n01.txt", "someone else's");
    }
  };
  this->Run("n", 1);

  ASSERT_EQ(this->prompter.Shown().size(), 1u);
  const MessageArgs& shown = this->prompter.Shown()[0];
  EXPECT_EQ(shown.type, MessageType::Warning);
  EXPECT_EQ(shown.title, "Warning");
  EXPECT_EQ(shown.text, "Error renaming  \"" + this->box.Path("a.txt") + "\" to \"" +
                            this->box.Path("n01.txt") + "\"");
  EXPECT_EQ(shown.buttons, std::vector<Button>{Button::OK});
  // The other file's content is intact, which a check of names alone could not show.
  EXPECT_EQ(this->box.Read("n01.txt"), "someone else's");
  // The failed rename used up its number; the batch went on.
  EXPECT_EQ(this->Listed(), (Names{"a.txt", "n02.txt"}));
  EXPECT_EQ(this->box.Read("n02.txt"), "content of b.txt");
}

// A separator in the common name leads into a folder, here one that does not exist. The batch does
// not create it: the move fails, one warning is shown, and both the entry and the file keep their
// old name.
TYPED_TEST_P(RenameBatchTest, MissingTargetFolderIsAFailedRename) {
  this->Make({"a.txt"});
  this->Choose({"a.txt"});
  this->Run("nowhere/n", 1);
  ASSERT_EQ(this->prompter.Shown().size(), 1u);
  EXPECT_EQ(this->prompter.Shown()[0].title, "Warning");
  EXPECT_EQ(this->Listed(), Names{"a.txt"});
  EXPECT_EQ(this->box.Files(""), Names{"a.txt"});
}

TYPED_TEST_P(RenameBatchTest, PrefixMatchWithWidthOneMovesTheLongerName) {
  // With width 1 the stem "pic1" also begins "pic12.jpg": that entry is
  // moved up into position 0 and keeps its name.
  this->Make({"x.jpg", "pic1.txt", "pic12.jpg"});
  // pic1.txt is left out of the list, so number 1 is in use on the disk by a file the batch may
  // not touch. The entry pic12.jpg still claims that number by its prefix, and x.jpg gets 2.
  this->Choose({"x.jpg", "pic12.jpg"});
  this->options.width = 1;
  this->Run("pic", 1);
  EXPECT_EQ(this->Listed(), (Names{"pic12.jpg", "pic2.jpg"}));
}

// Each TYPED_TEST_P above has to be named here, or GoogleTest reports an error; a new test needs
// an entry too. The programs that include this header then instantiate the suite with their
// sandbox type.
REGISTER_TYPED_TEST_SUITE_P(RenameBatchTest, NumbersTheListAndTheDisk, ContentTravelsWithTheName,
                            VanishedFileDroppedOnOk, CancelOnVanishedFileStopsWhereItIs,
                            EveryEntryVanishedLeavesAnEmptyList,
                            TargetTakenAtTheLastMomentIsNeverOverwritten,
                            MissingTargetFolderIsAFailedRename,
                            PrefixMatchWithWidthOneMovesTheLongerName);

}  // namespace tavorin::testing
