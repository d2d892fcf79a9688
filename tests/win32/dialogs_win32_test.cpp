// The boxes of our own and the system's Open dialog, on screen under Wine,
// answered by a driver thread that presses keys.

#include <gtest/gtest.h>

#include "core/rename_batch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/ascii.h"
#include "platform/win32/dialogs_win32.h"
#include "platform/win32/workspace_win32.h"
#include "tests/win32/dialog_driver.h"
#include "tests/win32/win32_sandbox.h"

namespace tavorin::testing {
namespace {

// A plain top-level window to own the boxes.
class OwnerWindow {
 public:
  OwnerWindow() {
    window_ = CreateWindowExA(0, "STATIC", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                              100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  // DestroyWindow works only on the thread that created the window, so the object must live and
  // die on the test's thread. A driver declared after it is joined before this runs.
  ~OwnerWindow() { DestroyWindow(window_); }
  HWND Get() const { return window_; }

 private:
  HWND window_;
};

TEST(MessageDialog, ShowsTheButtonsInOrderCentredWithTheOwnerDisabled) {
  OwnerWindow owner;
  // Starts as the opposite of what is expected, so the check cannot pass on a value the driver
  // never wrote.
  bool ownerEnabled = true;
  std::vector<std::string> buttons;
  std::string text;
  HWND focus = nullptr;
  HWND yes = nullptr;
  HICON icon = nullptr;
  RECT box = {};
  // Runs on the driver's thread while ShowMessageDialog blocks this one. PressKey has to stay
  // last: once Enter is handled the box closes and the test reads these variables without joining
  // the driver first.
  DialogDriver driver("Confirm", [&](HWND dialog) {
    ownerEnabled = IsWindowEnabled(owner.Get()) != 0;
    buttons = ButtonTexts(dialog);
    // A static control without text, such as one that only holds an icon, must not overwrite the
    // message.
    for (const ChildControl& child : ChildControls(dialog))
      if (_stricmp(child.className.c_str(), "Static") == 0 && !child.text.empty())
        text = child.text;
    focus = FocusOf(dialog);
    yes = GetDlgItem(dialog, IDYES);
    // Sent rather than posted, because the answer is needed here; the box's own message loop on
    // the test's thread replies.
    icon = reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, 20, STM_GETICON, 0, 0));
    GetWindowRect(dialog, &box);
    PressKey(dialog, VK_RETURN);
  });
  const Button answer = ShowMessageDialog(owner.Get(), ConfirmRenameArgs());
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(answer, Button::Yes) << "Enter presses the default button";
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner.Get())) << "enabled again afterwards";
  EXPECT_EQ(buttons, (std::vector<std::string>{"&Yes", "Cancel"}));
  EXPECT_EQ(text, "Rename selected files ?");
  EXPECT_EQ(focus, yes);
  EXPECT_NE(icon, nullptr);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // The box is centred on the screen and not on its owner, whose centre is near (110, 60). One
  // pixel is allowed for the halving of odd sums.
  EXPECT_NEAR((box.left + box.right) / 2, screenWidth / 2, 1);
  EXPECT_NEAR((box.top + box.bottom) / 2, screenHeight / 2, 1);
}

TEST(MessageDialog, KeysAnswerAsTheSystemBoxWould) {
  struct Row {
    const char* name;
    std::vector<Button> buttons;
    Button defaultButton;
    Button escapeButton;
    UINT key;  // 0: the close box
    Button expected;
  } rows[] = {
      {"Y is the mnemonic of &Yes",
       {Button::Yes, Button::Cancel},
       Button::Yes,
       Button::Cancel,
       'Y',
       Button::Yes},
      {"Escape cancels",
       {Button::Yes, Button::Cancel},
       Button::Yes,
       Button::Cancel,
       VK_ESCAPE,
       Button::Cancel},
      {"the close box cancels",
       {Button::OK, Button::Cancel},
       Button::OK,
       Button::Cancel,
       0,
       Button::Cancel},
      {"Escape on a lone OK answers OK",
       {Button::OK},
       Button::OK,
       Button::OK,
       VK_ESCAPE,
       Button::OK},
      {"Tab then Enter presses the next button",
       {Button::OK, Button::Cancel},
       Button::OK,
       Button::Cancel,
       VK_TAB,
       Button::Cancel},
  };
  // One owner serves every row, so each box has to leave it usable for the next.
  OwnerWindow owner;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MessageArgs args;
    args.type = MessageType::Error;
    args.title = "Error";
    args.text = "Selected File  \"C:\\a.jpg\" not found.";
    args.buttons = row.buttons;
    args.defaultButton = row.defaultButton;
    args.escapeButton = row.escapeButton;
    // A driver answers a single box, so each row needs its own. It is joined at the end of the
    // pass, before the next box with the same title can come up.
    DialogDriver driver("Error", [&](HWND dialog) {
      if (row.key == 0) {
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else {
        PressKey(dialog, row.key);
        if (row.key == VK_TAB) {
          // PressKey looks up the focus at the moment it posts. Without the pause Tab might still
          // be waiting in the queue, and Enter would be addressed to the OK button instead of
          // Cancel.
          Sleep(200);
          PressKey(dialog, VK_RETURN);
        }
      }
    });
    EXPECT_EQ(ShowMessageDialog(owner.Get(), args), row.expected);
    EXPECT_TRUE(driver.Found());
  }
}

TEST(MessageDialog, LongTextWrapsInsideTheScreen) {
  OwnerWindow owner;
  MessageArgs args;
  args.type = MessageType::Error;
  args.title = "Error";
  // The 200 letters have no space among them, so breaking at spaces alone would leave one line of
  // more than 200 characters.
  args.text = "Selected File  \"C:\\" + std::string(200, 'x') +
              ".jpg\" not found. The program will use this name to rename other files. If you "
              "do not want so, give cancel and reselect new files.";
  args.buttons = {Button::OK, Button::Cancel};
  args.escapeButton = Button::Cancel;
  RECT box = {};
  DialogDriver driver("Error", [&](HWND dialog) {
    GetWindowRect(dialog, &box);
    PressKey(dialog, VK_ESCAPE);
  });
  ShowMessageDialog(owner.Get(), args);
  ASSERT_TRUE(driver.Found());
  EXPECT_LT(box.right - box.left, GetSystemMetrics(SM_CXSCREEN) / 2);
  EXPECT_GE(box.left, 0);
}

TEST(InputBox, OffersTheTextWhollySelectedAndReturnsWhatWasTyped) {
  OwnerWindow owner;
  InputArgs args;
  args.caption = "Number from";
  args.prompt = "Starting number (in letters form A ,BA etc.)";
  args.text = "B";
  std::string prompt;
  DWORD selection = 0;
  LRESULT limit = 0;
  std::vector<std::string> buttons;
  bool ownerEnabled = true;
  DialogDriver driver("Number from", [&](HWND dialog) {
    ownerEnabled = IsWindowEnabled(owner.Get()) != 0;
    buttons = ButtonTexts(dialog);
    for (const ChildControl& child : ChildControls(dialog)) {
      if (_stricmp(child.className.c_str(), "Static") == 0) prompt = child.text;
      if (_stricmp(child.className.c_str(), "Edit") == 0) {
        // EM_GETSEL packs the start into the low word and the end into the high word; for "B"
        // wholly selected that is 0 and 1.
        selection = static_cast<DWORD>(SendMessageA(child.window, EM_GETSEL, 0, 0));
        limit = SendMessageA(child.window, EM_GETLIMITTEXT, 0, 0);
      }
    }
    // Typing replaces the selection, so "B" gives way and the answer is "ba". Posted messages keep
    // their order, so both letters arrive before Enter.
    TypeText(dialog, "ba");
    PressKey(dialog, VK_RETURN);
  });
  EXPECT_EQ(ShowInputBox(owner.Get(), args), "ba");
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(prompt, "Starting number (in letters form A ,BA etc.)");
  EXPECT_EQ(LOWORD(selection), 0);
  EXPECT_EQ(HIWORD(selection), 1) << "the whole text is selected";
  EXPECT_EQ(limit, 255);
  EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_FALSE(ownerEnabled);
}

TEST(InputBox, EscapeCancels) {
  OwnerWindow owner;
  InputArgs args;
  args.caption = "Number from";
  args.prompt = "Starting number";
  args.text = "1";
  DialogDriver driver("Number from", [&](HWND dialog) {
    // Something is typed first to show that Escape drops it: the result is neither "7" nor the
    // offered "1", but no value at all.
    TypeText(dialog, "7");
    PressKey(dialog, VK_ESCAPE);
  });
  EXPECT_EQ(ShowInputBox(owner.Get(), args), std::nullopt);
  EXPECT_TRUE(driver.Found());
}

TEST(ParseOpenFileNames, SplitsWhatTheDialogLeaves) {
  using Paths = std::vector<std::string>;
  struct Row {
    const char* name;
    // Built with an explicit length, since a plain literal would end at its first NUL. The first
    // row has 13 characters of path and two NULs, hence 15.
    std::string buffer;
    // An empty list means nothing was chosen; nullopt means the buffer ends before the closing
    // double NUL, so its last name may be incomplete.
    std::optional<Paths> expected;
  } rows[] = {
      {"one file comes as a full path", std::string("C:\\Pics\\a.jpg\0\0", 15),
       Paths{"C:\\Pics\\a.jpg"}},
      {"several come as the folder and the names", std::string("C:\\Pics\0b.jpg\0a.JPG\0\0", 21),
       Paths{"C:\\Pics\\b.jpg", "C:\\Pics\\a.JPG"}},
      {"a drive root keeps one separator", std::string("C:\\\0a.jpg\0b.jpg\0\0", 17),
       Paths{"C:\\a.jpg", "C:\\b.jpg"}},
      {"a name typed with its path", std::string("C:\\Pics\0D:\\x.jpg\0a.jpg\0\0", 24),
       Paths{"D:\\x.jpg", "C:\\Pics\\a.jpg"}},
      {"nothing chosen", std::string("\0\0", 2), Paths{}},
      {"a list cut at the end of the buffer", std::string("C:\\Pics\0a.jpg\0b.j", 17),
       std::nullopt},
      {"a list without its closing NUL", std::string("C:\\Pics\0a.jpg\0", 14), std::nullopt},
      {"a path cut at the end of the buffer", std::string("C:\\Pi", 5), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParseOpenFileNames(row.buffer.data(), row.buffer.size()), row.expected);
  }
}

// The system's Open dialog, filled in through its file-name box.
class OpenDialog : public ::testing::Test {
 protected:
  OpenDialog() {
    box.MakeFile("a.txt", "a");
    box.MakeFile("b.txt", "b");
    box.MakeDirectory("sub");
    box.MakeFile("sub/c.txt", "c");
    // The working directory belongs to the whole process, so it is saved here and put back for the
    // tests that follow.
    previous = workspace.CurrentDirectory();
    workspace.SetCurrentDirectory(box.Root());
  }
  // The body runs before the members are destroyed, so the process has left the sandbox by the
  // time box goes. Windows will not remove a directory that is a process's current one.
  ~OpenDialog() override { workspace.SetCurrentDirectory(previous); }

  static void Choose(HWND dialog, const std::string& names) {
    HWND name = GetDlgItem(dialog, 0x480);  // the file-name edit box
    if (name == nullptr) name = GetDlgItem(dialog, 0x47C);
    // Setting the text waits for the dialog's thread to take it, so the names are in place before
    // the OK click below is handled.
    SetWindowTextA(name, names.c_str());
    // The same message a click on OK sends its parent, so it does not matter which control has the
    // focus.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }

  OpenArgs Args() const {
    OpenArgs args;
    args.filter = "*.*";
    args.defaultExt = "*.*";
    return args;
  }

  Win32Sandbox box;
  Win32Workspace workspace;
  std::string previous;
  OwnerWindow owner;
};

TEST_F(OpenDialog, ReturnsFullPathsAndLeavesTheWorkingDirectoryThere) {
  DialogDriver driver("Open", [](HWND dialog) { Choose(dialog, "\"c.txt\""); });
  // c.txt exists only in sub, so the bare name is found only if the dialog starts in the working
  // directory.
  workspace.SetCurrentDirectory(box.Path("sub"));
  const OpenResult result = ShowOpenDialog(owner.Get(), Args());
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(result.status, OpenResult::Status::Chosen);
  EXPECT_EQ(result.paths, (std::vector<std::string>{box.Path("sub/c.txt")}));

  // "..\a.txt" leads to the root's file only if the first dialog left sub as the working
  // directory; afterwards the root must be the current one.
  DialogDriver second("Open", [](HWND dialog) { Choose(dialog, "..\\a.txt"); });
  const OpenResult up = ShowOpenDialog(owner.Get(), Args());
  ASSERT_TRUE(second.Found());
  ASSERT_EQ(up.paths.size(), 1u);
  EXPECT_TRUE(EqualsIgnoreAsciiCase(up.paths[0], box.Path("a.txt"))) << up.paths[0];
  EXPECT_TRUE(EqualsIgnoreAsciiCase(workspace.CurrentDirectory(), box.Root()))
      << workspace.CurrentDirectory();
}

TEST_F(OpenDialog, ChoosesSeveralFilesAtOnce) {
  DialogDriver driver("Open", [](HWND dialog) { Choose(dialog, "\"b.txt\" \"a.txt\""); });
  const OpenResult result = ShowOpenDialog(owner.Get(), Args());
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(result.status, OpenResult::Status::Chosen);
  ASSERT_EQ(result.paths.size(), 2u);
  // The order in which the dialog lists the chosen files is not part of the test, so the names are
  // sorted before comparing.
  std::vector<std::string> names = {Win32FileName(result.paths[0]), Win32FileName(result.paths[1])};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(OpenDialog, SelectionTooBigForTheBufferSaysSoInsteadOfCancelling) {
  DialogDriver driver("Open", [](HWND dialog) { Choose(dialog, "\"b.txt\" \"a.txt\""); });
  // The last argument limits the buffer to 12 characters. The two names with a NUL each already
  // take 6 + 6 = 12, which leaves no room for the folder or the closing NUL.
  const OpenResult result = ShowOpenDialog(owner.Get(), Args(), 12);
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(result.status, OpenResult::Status::TooMany);
  EXPECT_TRUE(result.paths.empty());
}

TEST_F(OpenDialog, CancelIsCancel) {
  DialogDriver driver("Open", [](HWND dialog) { PressKey(dialog, VK_ESCAPE); });
  const OpenResult result = ShowOpenDialog(owner.Get(), Args());
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(result.status, OpenResult::Status::Cancelled);
}

}  // namespace
}  // namespace tavorin::testing
