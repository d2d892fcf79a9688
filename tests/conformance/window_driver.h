#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/undo_journal.h"
#include "settings/settings_hive.h"
#include "tests/fakes/sandbox.h"
#include "ui/commands.h"
#include "ui/main_form.h"
#include "ui/modal_stand_ins.h"

namespace tavorin::testing {

// Where a part of the window lies, in pixels from the top left corner of
// the area below the menu bar; right and bottom lie just past the part.
struct PartRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
};

// The parts of the main window a user sees, where they are now.
struct WindowParts {
  PartRect client;  // all the window has inside its frame and below its menu bar
  std::map<CommandId, PartRect> toolButtons;
  PartRect nameLabel;
  PartRect nameBox;
  PartRect fileList;
  int visibleLines = 0;  // lines of the list that fit in its height
};

// The line at the window's foot, as the user sees it.
struct StatusSeen {
  bool shown = false;
  std::string text;
  bool progress = false;
  bool stop = false;  // the Stop button
};

// The ways a user stops long work.
enum class StopWay { StopButton, EscapeInTheNameBox, EscapeInTheList, AltS };

// One toolkit's main window, driven as a user drives it, for the suites
// that hold every main window to one behaviour. What it does comes back
// when the window has handled it; work it starts goes on until a test
// runs the window's loop.
template <typename D>
concept WindowDriver = requires(D driver, FileSystem& files, SettingsHive& hive,
                                const ModalStandIns& standIns, CommandId command, StopWay way,
                                const std::vector<std::string>& paths,
                                const std::function<bool()>& done) {
  // The window class's name, which names the suite's tests.
  { D::kName } -> std::convertible_to<const char*>;

  // A fresh folder for the files, the disk it is on, and an undo journal
  // in another folder.
  { driver.Folder() } -> std::same_as<Sandbox&>;
  { driver.Disk() } -> std::convertible_to<FileSystem&>;
  { driver.Journal() } -> std::convertible_to<JournalStorage&>;
  // Creates and shows the window over `files` and `hive`, started in
  // Folder(); Destroy ends it.
  driver.Open(files, hive, standIns);
  driver.SetStandIns(standIns);
  { driver.Form() } -> std::same_as<MainForm&>;
  driver.Destroy();

  // What the user does.
  driver.Command(command);  // the command's menu item
  driver.DropPaths(paths);
  driver.TypeCommonName(std::string());  // over what the name box holds
  driver.PressCloseBox();
  driver.Stop(way);
  driver.ResizeTo(0, 0);  // the outer size, frame included

  // What the user sees.
  { driver.Closed() } -> std::same_as<bool>;
  { driver.Enabled(command) } -> std::same_as<bool>;
  { driver.MenuCaption(command) } -> std::same_as<std::string>;  // without its key
  { driver.Status() } -> std::same_as<StatusSeen>;
  { driver.ListLines() } -> std::same_as<std::size_t>;  // lines the list on screen holds
  { driver.Parts() } -> std::same_as<WindowParts>;
  { driver.OnWindowThread() } -> std::same_as<bool>;

  // Runs the window's loop until `done` holds, for ten seconds at most;
  // whether it came to hold.
  { driver.RunUntil(done) } -> std::same_as<bool>;
};

// Names an instantiation's tests after the window it drives.
struct WindowName {
  template <typename Driver>
  static std::string GetName(int /*index*/) {
    return Driver::kName;
  }
};

}  // namespace tavorin::testing
