// The real main window under Wine: created as the program creates it, fed
// with posted messages as the shell and the keyboard would feed it, and run
// in the program's own message loop.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/about_box_win32.h"
#include "platform/win32/disk_reader_win32.h"
#include "platform/win32/file_dates_win32.h"
#include "platform/win32/journal_storage_win32.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/preview_window_win32.h"
#include "platform/win32/settings_hive_win32.h"
#include "platform/win32/workspace_win32.h"
#include "tests/conformance/main_window_conformance.h"
#include "tests/core/photo_samples.h"
#include "tests/fakes/scripted_prompter.h"
#include "tests/win32/dialog_driver.h"
#include "tests/win32/win32_sandbox.h"
#include "tests/win32/window_driver_win32.h"
#include "tests/win32/window_loop.h"

namespace tavorin::testing {
namespace {

constexpr char kSection[] = "Software\\Kelvane\\Tavorin";

// The real hive, counting how often the settings were saved.
class CountingHive : public SettingsHive {
 public:
  void OpenKey(const std::string& key) override { inner_.OpenKey(key); }
  std::optional<std::string> ReadText(const std::string& s, const std::string& n) override {
    return inner_.ReadText(s, n);
  }
  void WriteText(const std::string& s, const std::string& n, const std::string& v) override {
    // One value stands for a whole save; the others written along with it do not raise the count.
    if (n == "LastDir") ++saves;
    inner_.WriteText(s, n, v);
  }
  void CloseKey() override { inner_.CloseKey(); }
  int saves = 0;

 private:
  Win32RegistryHive inner_;
};

std::string RegistryText(const char* name) {
  char value[1024] = {};
  DWORD size = sizeof(value);
  // Only text is accepted. A value that is absent or of another type reads as "<missing>", which
  // cannot be mistaken for an empty one.
  if (RegGetValueA(HKEY_CURRENT_USER, kSection, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return "<missing>";
  return value;
}

// Creates the key when it is not there, so that settings can be laid out before the window exists.
// For text the size includes the closing null: "1" takes 2 bytes.
void PutRegistry(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key;
  RegCreateKeyExA(HKEY_CURRENT_USER, kSection, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

// What the shell hands over on a drop: a DROPFILES block with the paths, in
// the program's code page or, as the shell itself sends them, in UTF-16.
HGLOBAL MakeDrop(const std::vector<std::string>& paths, bool wide = false) {
  std::wstring wideList;
  std::string list;
  for (const auto& path : paths) {
    // UTF-16 never takes more units than the code page took bytes, so this length is enough; it is
    // cut to the converted length next.
    std::wstring widePath(path.size(), L'\0');
    widePath.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), widePath.data(),
                            static_cast<int>(widePath.size()))));
    wideList += widePath + L'\0';
    list += path + '\0';
  }
  // Each path ends in a null, and one more null after the last closes the list.
  wideList += L'\0';
  list += '\0';
  const std::size_t bytes = wide ? wideList.size() * sizeof(wchar_t) : list.size();
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // The list starts right behind the header; pFiles holds its distance from the start of the
  // block.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = wide ? TRUE : FALSE;
  memcpy(drop + 1, wide ? static_cast<const void*>(wideList.data()) : list.data(), bytes);
  GlobalUnlock(memory);
  // Not freed here: the block travels with the drop message to the window that handles it.
  return memory;
}

// What every main window does alike, shrinking and the close box among it.
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, MainWindowConformance, Win32WindowDriver, WindowName);

class MainWindow : public ::testing::Test {
 protected:
  MainWindow() {
    // Clears settings that an interrupted run may have left, so that the window starts as on a
    // first run.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Kelvane");
    previous_ = workspace.CurrentDirectory();
    // Has to come before the window is created, which takes the folder of its help file from the
    // working directory.
    workspace.SetCurrentDirectory(box.Root());
  }
  ~MainWindow() override {
    // The reverse of Start: the About box was created with the main window's handle, so it goes
    // first.
    about.reset();
    window.reset();
    // Destroying the window asks the loop to end; no loop runs any more, and
    // the next test's boxes must not find that request waiting.
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // The sandbox is destroyed after this body has run, and Windows does not remove a folder that
    // is the working directory.
    workspace.SetCurrentDirectory(previous_);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Kelvane");
  }

  // Without a file system of the test's own the real disk is used, and an empty ModalStandIns
  // leaves the real boxes in place.
  void Start(ModalStandIns standIns, FileSystem* files = nullptr) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    window = std::make_unique<Win32MainWindow>(
        instance, ApplicationInfo{}, files != nullptr ? *files : fileSystem, workspace, hive);
    // Set before Create, because reading the stored settings during Start can already bring up a
    // message.
    window->SetModalStandIns(std::move(standIns));
    ASSERT_TRUE(window->Create());
    about = std::make_unique<Win32AboutBox>(instance);
    ASSERT_TRUE(about->Create(window->Handle()));
    window->SetAboutBox(about.get());
    window->Show(SW_SHOWNORMAL);
  }
  HWND Main() const { return window->Handle(); }
  // Only posts the drop; the list does not change until the messages are handled.
  void Drop(const std::vector<std::string>& paths) {
    PostMessageA(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  }
  void Type(const std::string& text) {
    // The cast keeps bytes above 127 from turning into negative numbers. The characters go
    // straight to the name box, wherever the focus is.
    for (char c : text) PostMessageA(window->nameBox(), WM_CHAR, static_cast<unsigned char>(c), 1);
  }
  void Key(HWND target, UINT virtualKey) {
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    // The top two bits say that the key was down and is now let go, as in a real release; the low
    // part is a repeat count of 1.
    PostMessageA(target, WM_KEYUP, virtualKey, 0xC0000001);
  }
  void Command(CommandId command) {
    PostMessageA(Main(), WM_COMMAND, MAKEWPARAM(Win32MainWindow::CommandControlId(command), 0), 0);
  }
  // Runs the program's loop until it ends; a watchdog ends a hung one.
  int RunLoop() {
    // After 30 seconds the timer ends the loop with code 99, so a test that expects 0 fails
    // instead of hanging.
    const UINT_PTR watchdog =
        SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
    const int code = RunMessageLoop(*window);
    KillTimer(nullptr, watchdog);
    return code;
  }
  // Handles what was posted so far and waits for the work it started (a
  // batch, an Undo, a Preview, reading dates), as a user would before the
  // next command: a command that comes meanwhile finds it greyed.
  void Settle() { EXPECT_TRUE(testing::Settle(*window)) << "the work did not end"; }
  std::string FileListText() const { return window->fileList().Text(); }
  std::string MenuText(CommandId command) const {
    char text[256] = {};
    GetMenuStringA(window->Menu(), static_cast<UINT>(Win32MainWindow::CommandControlId(command)),
                   text, sizeof(text), MF_BYCOMMAND);
    return text;
  }
  UINT MenuState(CommandId command) const {
    return GetMenuState(window->Menu(),
                        static_cast<UINT>(Win32MainWindow::CommandControlId(command)),
                        MF_BYCOMMAND);
  }
  bool ToolButtonEnabled(CommandId command) const {
    return SendMessageA(window->Toolbar(), TB_ISBUTTONENABLED,
                        static_cast<WPARAM>(Win32MainWindow::CommandControlId(command)), 0) != 0;
  }

  Win32Sandbox box;
  Win32FileSystem fileSystem;
  Win32Workspace workspace;
  CountingHive hive;
  // Built in Start on the file system, workspace and hive above, which have to outlive it.
  std::unique_ptr<Win32MainWindow> window;
  std::unique_ptr<Win32AboutBox> about;

 private:
  std::string previous_;
};

TEST_F(MainWindow, DroppedFilesAreRenamedAndExitSavesTheSettingsOnce) {
  box.MakeFile("b.jpg", "b");
  box.MakeFile("a.JPG", "a");
  ScriptedPrompter prompter;  // answers every box with its default
  std::vector<InputArgs> inputs;
  std::vector<std::pair<std::string, int>> helps;
  ModalStandIns standIns;
  standIns.prompter = &prompter;
  // Stands in for the box that asks for a starting number. It answers 5 and keeps what the box
  // would have shown.
  standIns.input = [&](const InputArgs& args) -> std::optional<std::string> {
    inputs.push_back(args);
    return "5";
  };
  standIns.help = [&](const std::string& file, int context) { helps.emplace_back(file, context); };
  Start(standIns);
  // With nothing listed there is nothing to rename, and toolbar and menu must agree on that.
  EXPECT_FALSE(ToolButtonEnabled(CommandId::RenameFiles));
  EXPECT_TRUE(MenuState(CommandId::RenameFiles) & MF_GRAYED);

  // The missing file is put between two real ones to show what happens to the numbering when a
  // file has vanished.
  Drop({box.Path("a.JPG"), box.Path("gone.jpg"), box.Path("b.jpg")});
  Command(CommandId::Lowercase);
  Command(CommandId::StartNumber);
  Type("trip");
  Key(window->nameBox(), VK_RETURN);
  Settle();
  Key(window->nameBox(), VK_F1);
  Command(CommandId::Exit);
  EXPECT_EQ(RunLoop(), 0);

  // Numbering starts at 5 with two digits. The missing file uses up no number, so b.jpg gets 06
  // and not 07, and its entry is gone from the list.
  EXPECT_EQ(box.Files(""), (std::vector<std::string>{"trip05.jpg", "trip06.jpg"}));
  EXPECT_EQ(box.Read("trip05.jpg"), "a");
  EXPECT_EQ(FileListText(), box.Path("trip05.jpg") + "\r\n" + box.Path("trip06.jpg"));
  // One question before the batch and one message about gone.jpg; both were answered with their
  // default button.
  ASSERT_EQ(prompter.Shown().size(), 2u);
  EXPECT_EQ(prompter.Shown()[0].title, "Confirm");
  EXPECT_EQ(prompter.Shown()[1].title, "Error");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].caption, "Number from");
  EXPECT_EQ(inputs[0].prompt, "Starting number");
  EXPECT_EQ(inputs[0].text, "1");
  EXPECT_EQ(helps, (std::vector<std::pair<std::string, int>>{{box.Root() + "\\Tavorin.hlp", 1}}));
  EXPECT_TRUE(ToolButtonEnabled(CommandId::RenameFiles));
  EXPECT_FALSE(MenuState(CommandId::RenameFiles) & MF_GRAYED);

  EXPECT_EQ(hive.saves, 1);
  EXPECT_TRUE(IsWindow(Main())) << "Exit ends the loop without closing the window";
  EXPECT_EQ(RegistryText("LastDir"), box.Root());
  // Of these settings only Lowercase was switched above; the others are saved as a first start has
  // them.
  EXPECT_EQ(RegistryText("SortByName"), "0");
  EXPECT_EQ(RegistryText("CodeNumber"), "2");
  EXPECT_EQ(RegistryText("Lowercase"), "1");
  EXPECT_EQ(RegistryText("LetterNumbering"), "0");
  EXPECT_EQ(RegistryText("Confirmation"), "1");
}

TEST_F(MainWindow, RealBoxesAnsweredFromTheKeyboard) {
  box.MakeFile("a.jpg", "a");
  box.MakeFile("b.jpg", "b");
  Start({});
  // Starts as true, so that a driver that never saw the box cannot make the check below pass.
  bool mainEnabledDuringConfirm = true;
  std::vector<std::string> confirmButtons;
  std::string errorText;
  DialogDriver confirm("Confirm", [&](HWND dialog) {
    mainEnabledDuringConfirm = IsWindowEnabled(Main()) != 0;
    confirmButtons = ButtonTexts(dialog);
    // Y is the underlined letter of the "&Yes" button.
    PressKey(dialog, 'Y');
  });
  DialogDriver error("Error", [&](HWND dialog) {
    for (const ChildControl& child : ChildControls(dialog))
      if (child.text.rfind("Selected File", 0) == 0) errorText = child.text;
    PressKey(dialog, VK_ESCAPE);
    while (IsWindow(dialog)) Sleep(10);
    Sleep(100);
    PostMessageA(Main(), WM_COMMAND,
                 MAKEWPARAM(Win32MainWindow::CommandControlId(CommandId::Exit), 0), 0);
  });

  Drop({box.Path("a.jpg"), box.Path("gone.jpg"), box.Path("b.jpg")});
  Type("n");
  Key(window->nameBox(), VK_RETURN);
  EXPECT_EQ(RunLoop(), 0);

  ASSERT_TRUE(confirm.Found());
  ASSERT_TRUE(error.Found());
  EXPECT_FALSE(mainEnabledDuringConfirm);
  EXPECT_EQ(confirmButtons, (std::vector<std::string>{"&Yes", "Cancel"}));
  EXPECT_EQ(errorText, "Selected File  \"" + box.Path("gone.jpg") +
                           "\" not found. The program will use this name to rename other files. "
                           "If you do not want so, give cancel and reselect new files.");
  // Cancel stopped the batch at the vanished file.
  EXPECT_EQ(box.Files(""), (std::vector<std::string>{"b.jpg", "n01.jpg"}));
  // The first entry shows its new name, while the two the batch did not get to keep theirs.
  EXPECT_EQ(FileListText(),
            box.Path("n01.jpg") + "\r\n" + box.Path("gone.jpg") + "\r\n" + box.Path("b.jpg"));
  EXPECT_EQ(hive.saves, 1);
}

TEST_F(MainWindow, StoredSettingsComeBackAtStartAndAWrongTypeIsReported) {
  box.MakeDirectory("last");
  const std::string lastDir = box.Path("last");
  // The size counts the closing null of the text.
  PutRegistry("LastDir", REG_SZ, lastDir.c_str(), static_cast<DWORD>(lastDir.size() + 1));
  PutRegistry("LetterNumbering", REG_SZ, "1", 2);
  PutRegistry("SortByName", REG_SZ, "1", 2);
  const DWORD four = 4;
  // The program keeps this setting as text, so a number here provokes the message checked below.
  PutRegistry("CodeNumber", REG_DWORD, &four, sizeof(four));
  ScriptedPrompter prompter;
  ModalStandIns standIns;
  standIns.prompter = &prompter;
  Start(standIns);

  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0].title, "Tavorin");
  EXPECT_EQ(prompter.Shown()[0].text, "Invalid data type for 'CodeNumber'");
  EXPECT_EQ(prompter.Shown()[0].type, MessageType::Error);
  // The stored folder has become the working directory.
  EXPECT_EQ(workspace.CurrentDirectory(), lastDir);
  // The help file stays where the program started, not where it went.
  EXPECT_EQ(window->Form().helpFile, box.Root() + "\\Tavorin.hlp");
  EXPECT_EQ(MenuText(CommandId::StartNumber), "Start renaming &From Letter...");
  EXPECT_EQ(MenuText(CommandId::Width2), "AA,AB,AC...");
  EXPECT_TRUE(MenuState(CommandId::Letters) & MF_CHECKED);
  EXPECT_TRUE(MenuState(CommandId::SortByName) & MF_CHECKED);
  // The unreadable CodeNumber was passed over, and the width stays at two.
  EXPECT_TRUE(MenuState(CommandId::Width2) & MF_CHECKED);
  EXPECT_EQ(MenuText(CommandId::Help), "&Contents\tF1");

  // Dropped in any order, listed sorted; and back to digits on the menu.
  Drop({box.Path("b.txt"), box.Path("C.txt"), box.Path("a.txt")});
  Command(CommandId::Letters);
  Command(CommandId::Exit);
  RunLoop();
  // Sorted without regard to case: by bytes, C.txt would come before a.txt.
  EXPECT_EQ(FileListText(),
            box.Path("a.txt") + "\r\n" + box.Path("b.txt") + "\r\n" + box.Path("C.txt"));
  EXPECT_EQ(MenuText(CommandId::Width2), "01,02,03...");
  EXPECT_EQ(MenuText(CommandId::StartNumber), "Start renaming &From Number...");
  EXPECT_EQ(RegistryText("LastDir"), lastDir);
  // RegistryText accepts only text, so this also shows that the save replaced the wrongly typed
  // number.
  EXPECT_EQ(RegistryText("CodeNumber"), "2");
}

TEST_F(MainWindow, DropKeepsEveryPathWhole) {
  Start({});
  std::vector<std::string> paths;
  for (int i = 0; i < 3000; ++i) paths.push_back(box.Path("file" + std::to_string(i) + ".txt"));
  paths.push_back(box.Path("M\xC3\xBCller \xE6\x97\xA5\xE6\x9C\xAC.txt"));
  // Longer than MAX_PATH bytes, as a UTF-8 path of fewer characters can be.
  paths.push_back(box.Path(std::string(280, 'x') + ".txt"));
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "UTF-16 names" : "names in the code page");
    // Sent and not posted, so the drop has been handled when the call returns. Each drop replaces
    // the list, which is why the second pass expects the same entries again and not twice as many.
    SendMessageA(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths, wide)), 0);
    EXPECT_EQ(window->Form().fileList.Entries(), paths);
    EXPECT_EQ(window->fileList().LineCount(), 3002u);
    // 3000 plain names and two special ones make 3002 lines, so the last has index 3001.
    EXPECT_EQ(window->fileList().Line(3001), paths.back());
  }
}

// "Send To" and scripts start the program with files on its command line;
// they take the drop's road, named relative to the folder it started in.
TEST_F(MainWindow, CommandLineFilesArriveAsADropAndAreRenamed) {
  const std::string umlaut = "M\xC3\xBCller.JPG";
  box.MakeFile("b.jpg", "b");
  box.MakeFile(umlaut, "m");
  // A Windows command line is UTF-16, so the sandbox's path is widened before it goes in.
  std::wstring root(box.Root().size(), L'\0');
  root.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_ACP, 0, box.Root().data(), static_cast<int>(box.Root().size()),
                          root.data(), static_cast<int>(root.size()))));
  const std::wstring commandLine = L"\"C:\\Program Files\\Tavorin\\Tavorin.exe\" b.jpg \"\" \"" +
                                   root + L"\\.\\M\u00fcller.JPG\"";
  const std::vector<std::string> files = CommandLineFiles(commandLine.c_str());
  // The program's own path and the empty argument are left out, b.jpg is completed with the
  // working directory, and the "\.\" in the last path is gone.
  EXPECT_EQ(files, (std::vector<std::string>{box.Path("b.jpg"), box.Path(umlaut)}));

  ScriptedPrompter prompter;  // confirms with the box's default, Yes
  ModalStandIns standIns;
  standIns.prompter = &prompter;
  Start(standIns);
  // Called directly and not through a message, so the entries can be checked at once.
  window->DropPaths(files);
  EXPECT_EQ(window->Form().fileList.Entries(), files);
  EXPECT_EQ(FileListText(), box.Path("b.jpg") + "\r\n" + box.Path(umlaut));
  EXPECT_TRUE(ToolButtonEnabled(CommandId::RenameFiles));
  Type("trip");
  Key(window->nameBox(), VK_RETURN);
  Settle();
  Command(CommandId::Exit);
  EXPECT_EQ(RunLoop(), 0);
  // Lowercase is off, so .JPG is kept as it was.
  EXPECT_EQ(box.Files(""), (std::vector<std::string>{"trip01.jpg", "trip02.JPG"}));
  EXPECT_EQ(box.Read("trip02.JPG"), "m");
}

TEST_F(MainWindow, ABigBatchRewritesTheListOnlyNowAndThen) {
  // Every file is there and every name free, so the batch renames all of
  // them in memory at once; rewriting the list per entry would take hours.
  class EverythingFits : public FileSystem {
   public:
    bool FileExists(const std::string&) override { return true; }
    bool StemExists(const std::string&) override { return false; }
    MoveResult Move(const std::string&, const std::string&) override { return MoveResult::Moved; }
  } files;
  ScriptedPrompter prompter;
  ModalStandIns standIns;
  standIns.prompter = &prompter;
  Start(standIns, &files);
  std::vector<std::string> paths;
  for (int i = 0; i < 5000; ++i) paths.push_back("C:\\pics\\IMG_" + std::to_string(i) + ".JPG");
  Drop(paths);
  // The user looks at the second page while the batch runs.
  PostMessageA(window->fileList().Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  Settle();
  // Taken before the batch, while the list has its full height. One page down from the top makes
  // the line with this index the first one shown.
  const std::size_t page = window->fileList().VisibleLineCount();
  Type("n");
  Key(window->nameBox(), VK_RETURN);
  Settle();
  Command(CommandId::Exit);
  RunLoop();
  // 5000 entries, yet at most four rewrites of the text: the number must not grow with the batch.
  EXPECT_LE(window->FileListRefreshes(), 4);
  // Showing, the drop, the page down, the batch now and then, and its end.
  EXPECT_LE(window->fileList().PaintCount(), 10);
  const Win32FileListView& list = window->fileList();
  // The default two digits are a least width, so 5000 is written in full. Counting starts at 1,
  // which puts it on the line with index 4999.
  EXPECT_EQ(list.Line(4999), "C:\\pics\\n5000.JPG") << "the list shows where the batch ended";
  // The summary's line below the list takes some of its lines, not its place.
  EXPECT_EQ(list.FirstVisibleLine(), page) << "and stays where the user left it";
}

TEST_F(MainWindow, AboutBoxHidesOnItsSurfacesAndOnDeactivation) {
  Start({});
  // Sends a click to the box itself at a point taken from the named item's rectangle.
  auto clickOn = [&](const char* component) {
    // A panel shows only near its edge; everything else in its middle.
    const RECT r = about->ItemRect(component);
    const bool panel = std::string(component).find("Panel") != std::string::npos;
    const int x = panel ? r.left + 3 : (r.left + r.right) / 2;
    const int y = panel ? r.top + 3 : (r.top + r.bottom) / 2;
    SendMessageA(about->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  };
  // FreewareLabel is the one surface that leaves the box open. Standing last, it does not disturb
  // another row.
  struct Row {
    const char* component;
    bool hides;
  } rows[] = {
      {"OuterPanel", true},   {"InnerPanel", true},  {"ProgramIcon", true},    {"TitleLabel", true},
      {"VersionLabel", true}, {"NoticeLabel", true}, {"FreewareLabel", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.component);
    // The box is opened anew for each row, since most clicks before have hidden it.
    SendMessageA(Main(), WM_COMMAND,
                 MAKEWPARAM(Win32MainWindow::CommandControlId(CommandId::About), 0), 0);
    ASSERT_TRUE(IsWindowVisible(about->Handle()));
    clickOn(row.component);
    EXPECT_EQ(IsWindowVisible(about->Handle()) == 0, row.hides);
  }
  // Turning to the main window hides it too.
  SendMessageA(Main(), WM_COMMAND,
               MAKEWPARAM(Win32MainWindow::CommandControlId(CommandId::About), 0), 0);
  ASSERT_TRUE(IsWindowVisible(about->Handle()));
  // Takes the activation away from the box, as a click on the main window would.
  SetActiveWindow(Main());
  EXPECT_FALSE(IsWindowVisible(about->Handle()));
  // It is the same box every time, centred on the screen.
  SendMessageA(Main(), WM_COMMAND,
               MAKEWPARAM(Win32MainWindow::CommandControlId(CommandId::About), 0), 0);
  RECT r;
  GetWindowRect(about->Handle(), &r);
  EXPECT_EQ(r.right - r.left, 218);
  EXPECT_EQ(r.bottom - r.top, 138);
  // One pixel of leeway, because halving an odd sum rounds down.
  EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
}

TEST_F(MainWindow, WidthItemsAreOneGroupWithRadioMarks) {
  Start({});
  // Draws the group as text: round brackets for radio items, square ones for plain checks. "(
  // )(o)( )( )( )" means that the second of five radio items is chosen.
  auto marks = [&] {
    std::string seen;
    for (int width = 1; width <= kWidthCount; ++width) {
      MENUITEMINFOA info = {};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_FTYPE | MIIM_STATE;
      GetMenuItemInfoA(window->Menu(),
                       static_cast<UINT>(Win32MainWindow::CommandControlId(WidthCommand(width))),
                       FALSE, &info);
      const bool radio = info.fType & MFT_RADIOCHECK;
      seen += (info.fState & MFS_CHECKED) ? (radio ? "(o)" : "[x]") : (radio ? "( )" : "[ ]");
    }
    return seen;
  };
  EXPECT_EQ(marks(), "( )(o)( )( )( )");
  // Choosing width 4 has to move the mark: the second item loses it as the fourth gains it.
  SendMessageA(Main(), WM_COMMAND,
               MAKEWPARAM(Win32MainWindow::CommandControlId(CommandId::Width4), 0), 0);
  EXPECT_EQ(marks(), "( )( )( )(o)( )");
  EXPECT_EQ(MenuState(CommandId::Confirm) & MFT_RADIOCHECK, 0u) << "a plain switch keeps its tick";
}

TEST_F(MainWindow, EscapeHidesTheAboutBox) {
  Start({});
  const WPARAM aboutItem = MAKEWPARAM(Win32MainWindow::CommandControlId(CommandId::About), 0);
  SendMessageA(Main(), WM_COMMAND, aboutItem, 0);
  ASSERT_TRUE(IsWindowVisible(about->Handle()));
  EXPECT_EQ(GetFocus(), about->Handle()) << "the keys go to the box";
  // Sent straight to the focused window, past the message loop, so the box must handle Escape
  // itself.
  SendMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_FALSE(IsWindowVisible(about->Handle()));

  // Also from an address box, where a click leaves the focus.
  SendMessageA(Main(), WM_COMMAND, aboutItem, 0);
  HWND address = FindWindowExA(about->Handle(), nullptr, "EDIT", nullptr);
  ASSERT_NE(address, nullptr);
  SetFocus(address);
  // The edit control has the focus now, so Escape arrives there and still has to close the box
  // around it.
  SendMessageA(address, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_FALSE(IsWindowVisible(about->Handle()));
}

// The preview in its own window over a virtual list, then a rename and its
// undo, with the journal in a folder of the test's own.
TEST_F(MainWindow, PreviewShowsTheRowsAndUndoPutsTheFilesBack) {
  box.MakeFile("a.jpg", "a");
  box.MakeFile("b.jpg", "b");
  // Its stem n01 is taken in spite of the other extension, so numbering has to pass over 01.
  box.MakeFile("n01.txt", "outsider");
  box.MakeDirectory("state");
  Win32DiskReader reader;
  Win32JournalStorage journal(box.Path("state"));
  ScriptedPrompter prompter;
  ModalStandIns standIns;
  standIns.prompter = &prompter;
  // The moves the batch and the undo make, in order.
  struct Logged : FileSystem {
    Logged(FileSystem& innerFs, std::string rootDir) : inner(innerFs), root(std::move(rootDir)) {}
    bool FileExists(const std::string& path) override { return inner.FileExists(path); }
    bool StemExists(const std::string& stem) override { return inner.StemExists(stem); }
    // FileSystem has versions of its own for these calls, as EverythingFits above does without
    // them. One left out here would compile and quietly cut the batch off from the real disk.
    void BeginBatch() override { inner.BeginBatch(); }
    void EndBatch() override { inner.EndBatch(); }
    FileStamp Identify(const std::string& path) override { return inner.Identify(path); }
    MoveResult Move(const std::string& from, const std::string& to) override {
      // Cuts off the root and the backslash after it, so it works only for paths inside the
      // sandbox.
      moves.push_back(from.substr(root.size() + 1) + " -> " + to.substr(root.size() + 1));
      return inner.Move(from, to);
    }
    FileSystem& inner;
    std::string root;
    std::vector<std::string> moves;
  } files(fileSystem, box.Root());
  Start(standIns, &files);
  window->Form().SetDiskReader(&reader);
  window->Form().SetUndoJournal(&journal);
  // The journal is still empty, so there is nothing to undo.
  EXPECT_TRUE(MenuState(CommandId::Undo) & MF_GRAYED);
  EXPECT_EQ(MenuText(CommandId::Undo), "&Undo Last Rename\tCtrl+Z");

  int rows = 0;
  std::string note;
  bool mainEnabled = true;
  // The preview keeps the test's thread busy until it is closed, so another thread looks for it,
  // reads it and closes it. It gives up after 500 tries 20 ms apart, about ten seconds.
  std::thread watcher([&] {
    for (int i = 0; i < 500; ++i) {
      HWND preview = FindWindowA(kPreviewClass, "Preview");
      if (preview != nullptr && IsWindowVisible(preview)) {
        mainEnabled = IsWindowEnabled(Main()) != 0;
        HWND list = GetDlgItem(preview, kPreviewListId);
        rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        char text[256] = {};
        LVITEMA item = {};
        // The notes are in the fourth column, counted from 0.
        item.iSubItem = 3;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
        note = text;
        PostMessageA(preview, WM_CLOSE, 0, 0);
        return;
      }
      Sleep(20);
    }
  });
  Drop({box.Path("a.jpg"), box.Path("b.jpg")});
  Type("n");
  // Confirmation is on at a first start; this switches it off, so that no box comes up before the
  // batch.
  Command(CommandId::Confirm);
  Command(CommandId::Preview);
  Settle();
  Command(CommandId::RenameFiles);
  Settle();
  Command(CommandId::Undo);
  Settle();
  Command(CommandId::Exit);
  EXPECT_EQ(RunLoop(), 0);
  // The variables the watcher filled are read without a lock, so it must have ended first.
  watcher.join();
  // Two files but three rows: the skipped number 01 has a row of its own, the first, and that is
  // where the note was read.
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(note, "number 01 skipped: n01.txt already carries it");
  EXPECT_FALSE(mainEnabled);
  EXPECT_EQ(box.Files(""), (std::vector<std::string>{"a.jpg", "b.jpg", "n01.txt"}));
  EXPECT_EQ(FileListText(), box.Path("a.jpg") + "\r\n" + box.Path("b.jpg"));
  EXPECT_TRUE(MenuState(CommandId::Undo) & MF_GRAYED);
  // The undo goes backwards, last move first. Both files took the numbers after the skipped one.
  EXPECT_EQ(files.moves, (std::vector<std::string>{"a.jpg -> n02.jpg", "b.jpg -> n03.jpg",
                                                   "n03.jpg -> b.jpg", "n02.jpg -> a.jpg"}));
  EXPECT_TRUE(prompter.Shown().empty());
}

// A file's modification time, as a camera or a copy left it.
void SetModified(const std::string& path, std::int64_t unixSeconds) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Windows counts in steps of 100 nanoseconds from 1601, ten million to a second; the constant is
  // the start of 1970 on that scale. Unix second 0 gives the constant itself.
  const std::int64_t ticks = unixSeconds * 10000000 + 116444736000000000;
  // FILETIME holds the 64-bit count in two halves, the low one first.
  const FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
}

std::string MenuString(HMENU menu, int position) {
  char text[256] = {};
  // Looked up by position, because an item that opens a submenu has no command of its own to find
  // it by.
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof(text), MF_BYPOSITION);
  return text;
}

TEST_F(MainWindow, MixedCameraFolderDroppedWithDateTakenComesOutInShootingOrder) {
  std::vector<std::string> dropped;
  for (const samples::SampleFile& file : samples::MixedCameraFolder()) {
    box.MakeFile(file.name, std::string(file.content.begin(), file.content.end()));
    dropped.push_back(box.Path(file.name));
  }
  // This file's place in the order rests on its modification time, so that is fixed here and does
  // not depend on when the test runs.
  SetModified(box.Path("notes.txt"), samples::kUndatedFileModified);
  Win32DiskReader reader;
  Win32FileDateReader dates;
  ScriptedPrompter prompter;
  ModalStandIns standIns;
  standIns.prompter = &prompter;
  Start(standIns);
  window->Form().SetDiskReader(&reader);
  window->Form().SetFileDateReader(&dates);

  // The submenu under the sort item, from the same rows as the Qt menu.
  HMENU options = GetSubMenu(window->Menu(), 1);
  EXPECT_EQ(MenuString(options, 4), "&Sort by name all new inserted files");
  EXPECT_EQ(MenuString(options, 5), "Sort New Files &By");
  HMENU keys = GetSubMenu(options, 5);
  ASSERT_NE(keys, nullptr);
  std::vector<std::string> captions;
  for (int i = 0; i < GetMenuItemCount(keys); ++i) captions.push_back(MenuString(keys, i));
  EXPECT_EQ(captions, (std::vector<std::string>{"&Name", "Name with &Numbers in Order",
                                                "Date &Taken", "Date &Modified"}));

  std::string dateTitle;
  std::vector<std::string> shownDates;
  // Works as the watcher in the test before, but reads the heading of the date column and the date
  // in every row.
  std::thread watcher([&] {
    for (int i = 0; i < 500; ++i) {
      HWND preview = FindWindowA(kPreviewClass, "Preview");
      if (preview != nullptr && IsWindowVisible(preview)) {
        HWND list = GetDlgItem(preview, kPreviewListId);
        char text[256] = {};
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = sizeof(text);
        SendMessageA(list, LVM_GETCOLUMNA, 2, reinterpret_cast<LPARAM>(&column));
        dateTitle = text;
        const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) {
          LVITEMA item = {};
          item.iSubItem = 2;
          item.pszText = text;
          item.cchTextMax = sizeof(text);
          SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(&item));
          // The buffer is used again for each row, so its text is copied out before the next one
          // overwrites it.
          shownDates.push_back(text);
        }
        PostMessageA(preview, WM_CLOSE, 0, 0);
        return;
      }
      Sleep(20);
    }
  });
  // Sorting applies to files as they are added, so the switch and the key have to be set before
  // the drop.
  Command(CommandId::SortByName);
  Command(CommandId::SortKeyDateTaken);
  Drop(dropped);
  // Reading the dates is work of its own, and Preview would be greyed while it runs.
  Settle();
  Command(CommandId::Preview);
  Settle();
  Command(CommandId::Exit);
  EXPECT_EQ(RunLoop(), 0);
  watcher.join();

  std::string shown;
  for (const std::string& name : samples::ShootingOrder())
    shown += (shown.empty() ? "" : "\r\n") + box.Path(name);
  EXPECT_EQ(FileListText(), shown);
  EXPECT_TRUE(MenuState(CommandId::SortKeyDateTaken) & MF_CHECKED);
  EXPECT_FALSE(MenuState(CommandId::SortKeyName) & MF_CHECKED);
  EXPECT_TRUE(MenuState(CommandId::SortKeyDateTaken) & MFT_RADIOCHECK);
  EXPECT_EQ(dateTitle, "Date taken");
  // The photos say their own time; the video's and the modification time
  // are on this machine's clock.
  ASSERT_EQ(shownDates.size(), 7u);
  EXPECT_EQ(shownDates[0], "2026-07-12 09:12:44");
  EXPECT_EQ(shownDates[1], "2026-07-12 09:30:00");
  // Two shots within one second: only the fractions .250 and .750 put them in order.
  EXPECT_EQ(shownDates[2], "2026-07-12 10:05:10.250");
  EXPECT_EQ(shownDates[3], "2026-07-12 10:05:10.750");
  // The ending tells that no date was found inside the file and its modification time was used.
  EXPECT_NE(shownDates[4].find(" (modified)"), std::string::npos) << shownDates[4];
  EXPECT_EQ(shownDates[6], "2026-07-16 08:00:00");
  EXPECT_EQ(RegistryText("SortByName"), "1");
  EXPECT_EQ(RegistryText("SortKey"), "DateTaken");
}

// Alt+O, B, then the item's letter, as a user picks a sort key without the
// mouse.
TEST_F(MainWindow, SortKeyItemsAreReachedByTheirMnemonics) {
  Start({});
  // The loop runs on the test's own thread, so the typist needs its id to end it.
  const DWORD loopThread = GetCurrentThreadId();
  auto type = [&](std::vector<WPARAM> keys) {
    // Each key once the menu has taken the one before, as typing goes.
    std::thread typist([&] {
      HWND main = Main();
      // The pause gives the menu time to take one key before the next arrives.
      auto press = [main](UINT message, WPARAM key, LPARAM data) {
        Sleep(300);
        PostMessageA(main, message, key, data);
      };
      // Opens the menu whose underlined letter is O, as Alt+O does. The open menu then takes the
      // keys posted to the window.
      press(WM_SYSCOMMAND, SC_KEYMENU, 'o');
      press(WM_KEYDOWN, 'B', 1);
      for (WPARAM key : keys) press(WM_KEYDOWN, key, 1);
      Sleep(300);
      // Ends the loop with code 0, which tells this end from the watchdog's 99.
      PostThreadMessageA(loopThread, WM_QUIT, 0, 0);
    });
    EXPECT_EQ(RunLoop(), 0);
    typist.join();
    return window->Form().options.sortKey;
  };
  // Sent as Alt+O, B, T: the menu, its submenu of sort keys, then "Date &Taken".
  EXPECT_EQ(type({'T'}), SortKey::DateTaken);
  EXPECT_EQ(type({'M'}), SortKey::DateModified);
  // N, which "&Name" and "Name with &Numbers in Order" share, reaches them:
  // Windows moves between the two and Enter picks one, Wine takes the first
  // at once.
  const SortKey byN = type({'N', VK_RETURN});
  EXPECT_TRUE(byN == SortKey::Name || byN == SortKey::NaturalName);
}

}  // namespace
}  // namespace tavorin::testing
