// Not a test: puts the main window, its menus and every box on screen under
// Wine and saves each as a bitmap, for a person to look at.
//   cmake/wine_test_runner.sh build/win64/tests/win32/win32_screenshots.exe 'Z:\tmp\shots'
// tests/win32/take_screenshots.sh does that and turns them into PNG files.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/about_box_win32.h"
#include "platform/win32/disk_reader_win32.h"
#include "platform/win32/file_dates_win32.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/journal_storage_win32.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/preview_window_win32.h"
#include "platform/win32/workspace_win32.h"
#include "tests/core/photo_samples.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/slowed_file_system.h"
#include "tests/win32/dialog_driver.h"
#include "tests/win32/screen_capture.h"

namespace tavorin::testing {
namespace {

RECT Grown(RECT r, int by) {
  InflateRect(&r, by, by);
  return r;
}

RECT WindowArea(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

// The main window together with every popup menu that is open.
RECT WithMenus(HWND window) {
  RECT area = WindowArea(window);
  HWND menu = nullptr;
  // Each search starts behind the menu found last, so an open submenu is found as well as its
  // parent.
  while ((menu = FindWindowExA(nullptr, menu, "#32768", nullptr)) != nullptr) {
    // A hidden menu window must not stretch the picture.
    if (!IsWindowVisible(menu)) continue;
    RECT r = WindowArea(menu);
    UnionRect(&area, &area, &r);
  }
  return Grown(area, 4);
}

// A timer callback gets no pointer of ours, so the list is reached through this global. It points
// at a local of Run and is good only while Run's message loop is running.
std::vector<std::function<void()>>* gSteps = nullptr;
std::size_t gNext = 0;

// Runs one step per tick. The index moves on before the step is called, so if a step ends up in a
// nested message loop, the next tick runs the following step and not the same one again. After the
// last step, ticks do nothing.
void CALLBACK NextStep(HWND, UINT, UINT_PTR, DWORD) {
  if (gNext < gSteps->size()) (*gSteps)[gNext++]();
}

// Lays out sample folders, opens the main window on them and lets a timer play the steps. Returns
// 1 if the window can't be created, otherwise what the message loop returns.
int Run(const std::string& folder) {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // A folder that reads like a user's, not like a test's.
  const std::string root = "C:\\Pictures\\Holiday 2024";
  CreateDirectoryA("C:\\Pictures", nullptr);
  CreateDirectoryA(root.c_str(), nullptr);
  // Declared before the other two folders and so destroyed after them. C:\Pictures can only be
  // removed once they are gone, because RemoveDirectoryA refuses a folder with something in it.
  struct Folder {
    std::string root;
    std::string Path(const std::string& name) const { return root + "\\" + name; }
    // Lists the names from before and after the batch, since the files may carry either when the
    // run ends. Deleting a name that isn't there merely fails.
    ~Folder() {
      for (const char* name :
           {"IMG_0412.JPG", "IMG_0413.JPG", "beach.png", "Notes from the trip.txt",
            "Holiday AB.JPG", "Holiday AC.JPG", "Holiday AD.png", "Holiday AE.txt"})
        DeleteFileA(Path(name).c_str());
      RemoveDirectoryA(root.c_str());
      RemoveDirectoryA("C:\\Pictures");
    }
  } box{root};
  for (const char* name :
       {"IMG_0412.JPG", "IMG_0413.JPG", "beach.png", "Notes from the trip.txt"}) {
    HANDLE file =
        CreateFileA(box.Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
  }
  // Photos from two cameras and a phone, for the date order.
  struct Holiday {
    std::string root = "C:\\Pictures\\Summer 2026";
    std::vector<std::string> paths;
    Holiday() {
      CreateDirectoryA(root.c_str(), nullptr);
      for (const samples::SampleFile& file : samples::MixedCameraFolder()) {
        paths.push_back(root + "\\" + file.name);
        HANDLE out =
            CreateFileA(paths.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(out, file.content.data(), static_cast<DWORD>(file.content.size()), &written,
                  nullptr);
        if (file.name == "notes.txt") {
          // Seconds since 1970 become 100-nanosecond ticks since 1601: 0 gives 116444736000000000
          // and 1 gives 116444736010000000.
          const std::int64_t ticks = samples::kUndatedFileModified * 10000000 + 116444736000000000;
          const FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
          // Set after the content is written, because writing would change the modified time
          // again.
          SetFileTime(out, nullptr, nullptr, &time);
        }
        CloseHandle(out);
      }
    }
    ~Holiday() {
      for (const std::string& path : paths) DeleteFileA(path.c_str());
      RemoveDirectoryA(root.c_str());
    }
  } holiday;
  // Forty photos on a camera card, for the progress of a batch.
  struct Card {
    std::string root = "C:\\Pictures\\Camera card";
    std::vector<std::string> paths;
    Card() {
      CreateDirectoryA(root.c_str(), nullptr);
      for (int i = 1; i <= 40; ++i) {
        char name[32];
        // Runs from DSC_4101.JPG to DSC_4140.JPG.
        std::snprintf(name, sizeof name, "DSC_%04d.JPG", 4100 + i);
        paths.push_back(root + "\\" + name);
        CloseHandle(CreateFileA(paths.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                nullptr));
      }
    }
    ~Card() {
      // Whatever names the stopped batch left.
      WIN32_FIND_DATAA found;
      HANDLE search = FindFirstFileA((root + "\\*").c_str(), &found);
      if (search != INVALID_HANDLE_VALUE) {
        do {
          DeleteFileA((root + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        // The search is closed first, as an open one can keep the folder from being removed.
        FindClose(search);
      }
      RemoveDirectoryA(root.c_str());
    }
  } card;
  Win32FileSystem disk;
  // As slow as a camera card once a batch should last long enough to show
  // its progress.
  SlowedFileSystem fileSystem(disk, std::chrono::microseconds(0));
  Win32Workspace workspace;
  workspace.SetCurrentDirectory(root);
  MemoryHive hive;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  Win32MainWindow window(instance, ApplicationInfo{}, fileSystem, workspace, hive);
  if (!window.Create()) return 1;
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, temp);
  Win32DiskReader diskReader;
  // GetTempPathA ends its result with a backslash, so the name is appended directly.
  Win32JournalStorage journal(std::string(temp) + "tavorin-screenshots-journal");
  Win32FileDateReader dateReader;
  window.Form().SetDiskReader(&diskReader);
  window.Form().SetFileDateReader(&dateReader);
  window.Form().SetUndoJournal(&journal);
  Win32AboutBox about(instance);
  about.Create(window.Handle());
  window.SetAboutBox(&about);
  window.Show(SW_SHOWNORMAL);
  HWND main = window.Handle();
  // gone.jpg is never created, so the batch meets one file that isn't on disk. A later step looks
  // for the Error box.
  const std::vector<std::string> chosen = {
      box.Path("IMG_0412.JPG"), box.Path("IMG_0413.JPG"), box.Path("beach.png"),
      box.Path("Notes from the trip.txt"), box.Path("gone.jpg")};
  window.Form().WMDropFiles(chosen);
  SetWindowTextA(window.nameBox(), "Holiday ");
  // Posted, not sent: the step returns at once and the command runs from the message loop. A sent
  // command that opened a modal box would hold the step until the box closed.
  auto command = [main](CommandId id) {
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(Win32MainWindow::CommandControlId(id), 0), 0);
  };
  auto dialog = [](const char* title) { return FindWindowA("#32770", title); };
  // The picture is taken from the screen itself, so a window lying over the area is in it too.
  auto shot = [&folder](const RECT& area, const char* name) {
    SaveBitmap(area, folder + "\\" + name + ".bmp");
  };
  // Acts like Alt+O on the menu bar.
  auto openOptionsMenu = [main] { PostMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, 'o'); };
  // The open menu's own loop picks this key up as a mnemonic, so the Options menu has to be opened
  // a step earlier.
  auto openNumberMenu = [main] { PostMessageA(main, WM_KEYDOWN, 'N', 1); };
  auto openSortKeyMenu = [main] { PostMessageA(main, WM_KEYDOWN, 'B', 1); };

  // Opening something and capturing it are separate steps, which gives the window a tick to appear
  // and draw. The lambdas refer to Run's locals, which live until the message loop ends.
  std::vector<std::function<void()>> steps = {
      [&] { shot(Grown(WindowArea(main), 4), "win_main_digits"); },
      // The holiday's photos dropped with Date Taken, and their dates.
      [&] {
        command(CommandId::SortByName);
        command(CommandId::SortKeyDateTaken);
      },
      [&] { openOptionsMenu(); },
      [&] { openSortKeyMenu(); },
      [&] {
        shot(WithMenus(main), "win_menu_sort_key");
        // Closed only after the picture is taken. The step runs inside the menu's own loop, which
        // this call ends.
        EndMenu();
      },
      [&] { window.DropPaths(holiday.paths); },
      [&] { command(CommandId::Preview); },
      [&] {
        HWND preview = FindWindowA(kPreviewClass, "Preview");
        shot(Grown(WindowArea(preview), 4), "win_preview_dates");
        PostMessageA(preview, WM_CLOSE, 0, 0);
      },
      [&] {
        command(CommandId::SortKeyName);
        command(CommandId::SortByName);
        window.DropPaths(chosen);
      },
      [&] { openOptionsMenu(); },
      [&] { openNumberMenu(); },
      [&] {
        shot(WithMenus(main), "win_menu_digits");
        EndMenu();
      },
      [&] { command(CommandId::Letters); },
      [&] { openOptionsMenu(); },
      [&] { openNumberMenu(); },
      [&] {
        shot(WithMenus(main), "win_menu_letters");
        EndMenu();
      },
      [&] { shot(Grown(WindowArea(main), 4), "win_main_letters"); },
      [&] { command(CommandId::Preview); },
      [&] {
        HWND preview = FindWindowA(kPreviewClass, "Preview");
        shot(Grown(WindowArea(preview), 4), "win_preview");
        PostMessageA(preview, WM_CLOSE, 0, 0);
      },
      [&] { command(CommandId::RenameFiles); },
      [&] {
        HWND popup = dialog("Confirm");
        shot(Grown(WindowArea(popup), 4), "win_message_confirm");
        // Answering lets the batch go on, and the next step expects its Error box.
        PressKey(popup, 'Y');
      },
      [&] {
        HWND popup = dialog("Error");
        shot(Grown(WindowArea(popup), 4), "win_message_error");
        PressKey(popup, VK_ESCAPE);
      },
      // The batch's one-line summary at the window's foot.
      [&] { shot(Grown(WindowArea(main), 4), "win_main_summary"); },
      [&] { command(CommandId::StartNumber); },
      [&] {
        HWND popup = dialog("Number from");
        shot(Grown(WindowArea(popup), 4), "win_input_letters");
        PressKey(popup, VK_ESCAPE);
      },
      [&] { command(CommandId::About); },
      [&] { shot(Grown(WindowArea(about.Handle()), 4), "win_about"); },
      [&] { shot(Grown(WindowArea(main), 4), "win_main_after_batch"); },
      [&] {
        // Lines picked with a click and a shift-click, as for copying them.
        HWND list = window.fileList().Handle();
        const int line = window.fileList().LineHeight();
        for (const auto& [row, keys] : {std::pair{1, 0}, std::pair{3, MK_SHIFT}}) {
          const LPARAM at = MAKELPARAM(40, row * line + line / 2);
          SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
          SendMessageA(list, WM_LBUTTONUP, keys, at);
        }
      },
      [&] { shot(Grown(WindowArea(main), 4), "win_main_selection"); },
      [&] {
        // The undo, with the old name of one file taken meanwhile.
        HANDLE file = CreateFileA(box.Path("IMG_0412.JPG").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        // The file was opened without sharing, so it is closed before the undo comes across it.
        CloseHandle(file);
        command(CommandId::Undo);
      },
      [&] {
        // Confirmation is on: the undo asks first.
        HWND message = dialog("Confirm");
        shot(Grown(WindowArea(message), 4), "win_message_confirm_undo");
        // The undo runs only after this answer, and its result box is left to the next step.
        PressKey(message, 'Y');
      },
      [&] {
        HWND message = dialog("Undo Last Rename");
        shot(Grown(WindowArea(message), 4), "win_message_undo");
        PressKey(message, VK_RETURN);
      },
      // A batch on a slow card: its progress, then Stop.
      [&] {
        // Only now slowed, so the earlier batch ran without delay. At one wait a file, forty files
        // take 2.4 seconds, or three ticks, which leaves time for the progress picture and for
        // Stop.
        fileSystem.SetDelay(std::chrono::milliseconds(60));
        window.DropPaths(card.paths);
        command(CommandId::RenameFiles);
      },
      [&] { PressKey(dialog("Confirm"), 'Y'); },
      [&] { shot(Grown(WindowArea(main), 4), "win_main_progress"); },
      [&] { PostMessageA(window.statusLine().StopButton(), BM_CLICK, 0, 0); },
      [&] { shot(Grown(WindowArea(main), 4), "win_main_stopped"); },
      [&] { PostQuitMessage(0); },
  };
  gSteps = &steps;
  // With no window given, the callback is called when the timer message is dispatched. Menus and
  // message boxes dispatch it from their own loops too, so the steps go on while one is open. The
  // list must be set before this.
  SetTimer(nullptr, 0, 800, NextStep);
  // Returns after the last step posts the quit message. The folders' destructors then clear the
  // disk.
  return RunMessageLoop(window);
}

}  // namespace
}  // namespace tavorin::testing

int main(int argc, char** argv) {
  // The folder for the bitmaps must exist already, since saving creates files but no folders.
  // Without the argument the exit code is 2, apart from the 1 for a window that failed.
  if (argc < 2) return 2;
  return tavorin::testing::Run(argv[1]);
}
