// One window of the program without a screen: MainForm on the real file
// system and the real undo journal (in $XDG_STATE_HOME, as the program
// finds it), driven through its commands. Tests start two or more at once
// to see that each window's Undo takes back its own batch and nobody
// else's.
//
//   window_probe FOLDER ROUNDS FILES
//
// Each round makes FILES files in FOLDER, renames them, checks that Undo
// names the batch and then undoes it, and checks that the folder is as it
// was. The last round's batch is left for a window opened later. Prints
// what went wrong and exits 1, or exits 0.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/file_system_posix.h"
#include "platform/posix/journal_storage_posix.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/memory_hive.h"
#include "ui/main_form.h"

namespace {

using tavorin::testing::FakeView;
using tavorin::testing::FakeWorkspace;
using tavorin::testing::MemoryHive;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::set<std::string> Folder(const std::string& folder) {
  std::set<std::string> lines;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    lines.insert(entry.path().filename().string() + ": " + Read(entry.path().string()));
  return lines;
}

int Fail(const std::string& what) {
  std::printf("process %d: %s\n", static_cast<int>(::getpid()), what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: window_probe FOLDER ROUNDS FILES");
  const std::string folder = argv[1];
  const int rounds = std::atoi(argv[2]);
  const int files = std::atoi(argv[3]);

  FakeView view;
  FakeWorkspace workspace(folder);
  tavorin::PosixFileSystem fileSystem;
  MemoryHive hive;
  tavorin::MainForm form(view, workspace, fileSystem, hive, '/');
  tavorin::PosixJournalStorage journal(tavorin::DefaultStateHome());
  form.SetUndoJournal(&journal);
  form.FormCreate();
  form.ConfirmBeforeRenameClick();
  form.NameBoxChange("pic");
  if (form.Enabled(tavorin::CommandId::Undo)) return Fail("a fresh window offers an undo");

  const std::string pid = std::to_string(::getpid());
  for (int round = 0; round < rounds; ++round) {
    const std::string at = "round " + std::to_string(round) + ": ";
    std::vector<std::string> paths;
    std::set<std::string> before;
    for (int i = 0; i < files; ++i) {
      const std::string name = "f" + std::to_string(i) + ".dat";
      std::string content = pid;
      content.append(" ").append(std::to_string(round)).append(" ").append(name);
      const std::string path = std::string(folder).append("/").append(name);
      std::ofstream(path, std::ios::binary) << content;
      paths.push_back(path);
      before.insert(std::string(name).append(": ").append(content));
    }
    form.WMDropFiles(paths);
    form.RenameFilesClick();
    const std::string expected = "&Undo Rename of " + std::to_string(files) + " Files";
    if (form.Item(tavorin::CommandId::Undo)->caption != expected)
      return Fail(at + "the Undo item reads \"" + form.Item(tavorin::CommandId::Undo)->caption +
                  "\"");
    if (round + 1 == rounds) break;  // left for a window opened later
    form.Execute(tavorin::CommandId::Undo);
    if (Folder(folder) != before) return Fail(at + "the undo did not put this window's files back");
    if (form.Item(tavorin::CommandId::Undo)->caption != "&Undo Last Rename" ||
        form.Enabled(tavorin::CommandId::Undo))
      return Fail(at + "Undo is still offered after it ran");
    for (const std::string& path : paths) std::filesystem::remove(path);
  }
  for (const tavorin::MessageArgs& box : view.prompter.Shown())
    if (box.title != "Confirm") return Fail("a box: " + box.text);
  return 0;
}
