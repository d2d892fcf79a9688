/*
 * Runs the shared batch cases on real folders and adds the ones that need a real disk: raw bytes
 * in names, a second volume, a folder without write permission and a file that vanishes midway.
 * Each added test fills a sandbox, puts its paths in a list, runs the batch with scripted answers,
 * and then compares the boxes shown, the list or the files left. Tests whose conditions the
 * machine or user cannot meet skip themselves.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/core/rename_batch_cases.h"
#include "tests/posix/disk_sandbox.h"

namespace tavorin::testing {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Disk, RenameBatchTest, DiskSandbox);

RenameOptions PosixOptions() {
  RenameOptions options;
  options.separator = '/';
  return options;
}

TEST(RenameBatchOnDisk, NamesThatAreNotUtf8ComeThroughUnchanged) {
  DiskSandbox box;
  box.MakeFile("\xFF\xFE photo.JPG", "x");
  box.MakeFile("b.jpg", "b");
  FileList list;
  list.Assign({box.Path("\xFF\xFE photo.JPG"), box.Path("b.jpg")});
  ScriptedPrompter prompter;
  RenameOptions options = PosixOptions();
  // Only the extension changes, from JPG to jpg; the lone \xE9 bytes of the common name, which are
  // not valid UTF-8, must arrive as given.
  options.lowercaseExtension = true;
  RenameAll(list, box.Fs(), prompter, "Ferien \xE9t\xE9 ", 1, options);
  EXPECT_EQ(Relative(box, list), (Names{"Ferien \xE9t\xE9 01.jpg", "Ferien \xE9t\xE9 02.jpg"}));
  EXPECT_EQ(box.Read("Ferien \xE9t\xE9 01.jpg"), "x");
  EXPECT_TRUE(prompter.Shown().empty());
}

TEST(RenameBatchOnDisk, AnotherVolumeIsAFailedRename) {
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  struct stat shm {
  }, tmp{};
  DiskSandbox target;
  DiskSandbox other("/dev/shm");
  ::stat(target.Root().c_str(), &tmp);
  ::stat(other.Root().c_str(), &shm);
  // A rename cannot cross volumes, but on a single one it would succeed and there would be no
  // failure to check.
  if (shm.st_dev == tmp.st_dev) GTEST_SKIP() << "same volume";
  target.MakeFile("a.txt", "a");
  other.MakeFile("b.txt", "b");
  FileList list;
  // The new names go into the first entry's folder, so b.txt would have to change volumes.
  list.Assign({target.Path("a.txt"), other.Path("b.txt")});
  ScriptedPrompter prompter;
  RenameAll(list, target.Fs(), prompter, "n", 1, PosixOptions());
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].text, "Error renaming  \"" + other.Path("b.txt") + "\" to \"" +
                                          target.Path("n02.txt") + "\"");
  EXPECT_EQ(list.Entries(),
            (std::vector<std::string>{target.Path("n01.txt"), other.Path("b.txt")}));
  EXPECT_EQ(other.Read("b.txt"), "b");
}

TEST(RenameBatchOnDisk, ReadOnlyFolderIsAFailedRename) {
  // Permission bits do not stop root, so the rename would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  DiskSandbox box;
  box.MakeFile("a.txt", "a");
  ::chmod(box.Root().c_str(), 0555);
  FileList list;
  list.Assign({box.Path("a.txt")});
  ScriptedPrompter prompter;
  RenameAll(list, box.Fs(), prompter, "n", 1, PosixOptions());
  ::chmod(box.Root().c_str(), 0755);
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].title, "Warning");
  EXPECT_EQ(box.Files(""), Names{"a.txt"});
}

TEST(RenameBatchOnDisk, FileVanishingMidBatchIsAsked) {
  DiskSandbox box;
  box.MakeFile("a.txt", "a");
  box.MakeFile("b.txt", "b");
  box.MakeFile("c.txt", "c");
  InterposingFileSystem fs(box.Fs());
  fs.beforeMove = [&](const std::string& from, const std::string&) {
    if (from == box.Path("a.txt")) box.RemoveFile("b.txt");
  };
  FileList list;
  list.Assign({box.Path("a.txt"), box.Path("b.txt"), box.Path("c.txt")});
  // OK drops the missing b.txt from the list and goes on. It uses up no number, so c.txt becomes
  // n02.txt.
  ScriptedPrompter prompter({Button::OK});
  RenameAll(list, fs, prompter, "n", 1, PosixOptions());
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].title, "Error");
  EXPECT_EQ(Relative(box, list), (Names{"n01.txt", "n02.txt"}));
  EXPECT_EQ(box.Read("n02.txt"), "c");
}

}  // namespace
}  // namespace tavorin::testing
