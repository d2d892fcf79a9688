// The file list's text box on its own: a window to hold it, a FileList and
// the box, fed with the messages mouse and keyboard would send it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/file_list_view_win32.h"

namespace tavorin::testing {
namespace {

// Feeds a FileList and its list view control with edits and window messages, then compares what
// the control reports with the list behind it. A change in the list reaches the view through the
// observer, and Flush brings the control up to date, so a test that edits the list directly
// flushes before it looks. The fixture builds the holder window, font, view and list anew for each
// test. The clipboard and the thread's key state are shared beyond one test, so helpers release
// the keys they press and the copy test first puts in a text of its own.
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("C:\\pics\\IMG_" + std::to_string(i) + ".JPG");
  return lines;
}

// The bracketed words mark a clipboard without text or one that would not open, so a failed
// comparison shows which it was. The text is copied out before unlocking, and the handle is not
// freed because it belongs to the clipboard.
std::string ClipboardText() {
  std::string text = "<nothing>";
  if (!OpenClipboard(nullptr)) return "<busy>";
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void PutClipboardText(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The clipboard takes movable memory, and CF_TEXT ends with a zero, hence the extra byte.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  // From here the memory belongs to the system, so it is not freed.
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
}

class FileListView : public ::testing::Test {
 protected:
  FileListView() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    holder_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                              nullptr, instance, nullptr);
    font_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, "MS Shell Dlg");
    view.Create(holder_, 1, instance);
    // The font is set before the list is attached, so widths are measured with the font the lines
    // are drawn in.
    SendMessageA(view.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetWindowPos(view.Handle(), nullptr, 0, 0, 300, 200, SWP_NOZORDER);
    list.SetObserver([this](const FileListChange& change) { view.ListChanged(change); });
    view.SetList(&list);
  }
  ~FileListView() override {
    // Destroying the holder takes the list control with it, which ends the font's use before the
    // font is deleted. The view object itself is still alive at that point.
    DestroyWindow(holder_);
    DeleteObject(font_);
  }

  void Show(std::vector<std::string> lines) {
    list.Assign(std::move(lines));
    view.Flush();
  }
  // Takes OBJID_VSCROLL or OBJID_HSCROLL. The first state entry describes the scroll bar as a
  // whole, the later ones its parts.
  bool BarShown(LONG object) const {
    SCROLLBARINFO info = {};
    info.cbSize = sizeof(info);
    GetScrollBarInfo(view.Handle(), object, &info);
    return !(info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  }
  // A click on a line, the button already let go of when the list looks.
  void Click(std::size_t row, bool shift = false) {
    RECT line = {};
    // The message reads this field as a question, which part of the row is wanted, and then
    // overwrites the rectangle with the answer.
    line.left = LVIR_BOUNDS;
    SendMessageA(view.Handle(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&line));
    const LPARAM at = MAKELPARAM(20, (line.top + line.bottom) / 2);
    // Shift is given twice, in the key state and in the message flags, since a control may consult
    // either.
    HoldKey(VK_SHIFT, shift);
    // Queued ahead of the press because the list control waits for the release while handling the
    // press, and the sent message would not return without it.
    PostMessageA(view.Handle(), WM_LBUTTONUP, shift ? MK_SHIFT : 0, at);
    SendMessageA(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON | (shift ? MK_SHIFT : 0), at);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    HoldKey(VK_SHIFT, false);
  }
  // Ctrl with a key, as the keyboard would send it to the list.
  void ControlKey(WPARAM key) {
    HoldKey(VK_CONTROL, true);
    SendMessageA(view.Handle(), WM_KEYDOWN, key, 1);
    // Ctrl with a letter arrives as a control character, the letter's low five bits: 'C' is 0x43
    // and gives 3, 'A' is 0x41 and gives 1.
    SendMessageA(view.Handle(), WM_CHAR, key & 0x1F, 1);
    HoldKey(VK_CONTROL, false);
  }
  static void HoldKey(int key, bool down) {
    BYTE keys[256];
    // The table is set as a whole, so the current one is read first and one entry changed. The
    // high bit, 0x80, means the key is down.
    GetKeyboardState(keys);
    keys[key] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  // Asks the control, not the FileList, so it shows what a user would see. Text beyond 511
  // characters is cut.
  std::string ItemText(int row) const {
    char text[512] = {};
    LVITEMA item = {};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    SendMessageA(view.Handle(), LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return text;
  }

  FileList list;
  Win32FileListView view;

 private:
  HWND holder_ = nullptr;
  HFONT font_ = nullptr;
};

TEST_F(FileListView, TheControlHasAsManyLinesAsTheListAndScrollsAsNeeded) {
  // The rows run on the same view in this order: the last one shows that the scroll bar goes away
  // again after 100,000 lines.
  struct Row {
    const char* name;
    int count;
    bool scrolls;
  } rows[] = {
      {"empty", 0, false},
      {"fits", 5, false},
      {"100,000", 100000, true},
      {"back to a few", 3, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Show(Numbered(row.count));
    EXPECT_EQ(ListView_GetItemCount(view.Handle()), row.count);
    EXPECT_EQ(view.LineCount(), static_cast<std::size_t>(row.count));
    EXPECT_EQ(BarShown(OBJID_VSCROLL), row.scrolls);
  }

  // Lines taken out and put in during a batch count once it is shown.
  Show(Numbered(10));
  list.Delete(0);
  list.Insert(3, "C:\\pics\\new.jpg");
  list.Delete(0);
  view.Flush();
  EXPECT_EQ(ListView_GetItemCount(view.Handle()), 9);
  EXPECT_EQ(ItemText(2), "C:\\pics\\new.jpg");
}

TEST_F(FileListView, ScrollsByPagesAndANewListStartsAtItsTop) {
  Show(Numbered(1000));
  const std::size_t visible = view.VisibleLineCount();
  ASSERT_GT(visible, 5u);
  SendMessageA(view.Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  // A page is exactly the number of visible lines, so the line after the last visible one becomes
  // the first.
  EXPECT_EQ(view.FirstVisibleLine(), visible);
  SendMessageA(view.Handle(), WM_KEYDOWN, VK_END, 1);
  // The last line sits at the bottom: with 15 lines visible the first would be 985.
  EXPECT_EQ(view.FirstVisibleLine(), 1000 - visible);

  // A batch rewriting lines leaves the view where the user put it.
  list.Replace(0, "C:\\pics\\renamed.jpg");
  view.Flush();
  EXPECT_EQ(view.FirstVisibleLine(), 1000 - visible);

  // Assigning a whole new list goes back to the top, unlike the replaced line above.
  Show(Numbered(2000));
  EXPECT_EQ(view.FirstVisibleLine(), 0u);
}

TEST_F(FileListView, TheColumnIsAsWideAsTheWidestLineSoNoneIsCutShort) {
  // The field widest is the index of the line expected to be widest in pixels, which is not always
  // the longest: ten W beat twenty i. The accented name is split into two literals because b is a
  // hex digit and would otherwise join the escape before it.
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    std::size_t widest;
  } rows[] = {
      {"plain", {"C:\\a.txt", "C:\\pictures\\holiday\\a much longer name.jpg", "C:\\b.txt"}, 1},
      {"accents",
       {"C:\\x.jpg",
        "C:\\Fotos\\M\xC3\xBCnchen \xC3\x9C"
        "berblick.jpg"},
       1},
      {"wide letters", {"WWWWWWWWWW.jpg", "iiiiiiiiiiiiiiiiiiii.jpg"}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Show(row.lines);
    const int text = ListView_GetStringWidth(view.Handle(), row.lines[row.widest].c_str());
    EXPECT_EQ(view.ContentWidth(), text) << "measured as the list measures it";
    // The column needs room beyond the text itself, at least 8 pixels, or the control would
    // shorten the line.
    EXPECT_GE(ListView_GetColumnWidth(view.Handle(), 0), text + 8);
  }

  Show({"C:\\short.jpg"});
  EXPECT_FALSE(BarShown(OBJID_HSCROLL));
  const std::string longer = "C:\\" + std::string(120, 'n') + ".jpg";
  list.Insert(1, longer);
  view.Flush();
  EXPECT_GE(ListView_GetColumnWidth(view.Handle(), 0),
            ListView_GetStringWidth(view.Handle(), longer.c_str()) + 8);
  EXPECT_TRUE(BarShown(OBJID_HSCROLL)) << "a long line scrolls sideways";

  // A line a batch rewrote out of view counts once the list shows it.
  Show(Numbered(1000));
  const std::string outOfView = "C:\\" + std::string(150, 'm') + ".jpg";
  list.Replace(995, outOfView);
  view.Flush();
  SendMessageA(view.Handle(), WM_KEYDOWN, VK_END, 1);
  // Paints at once instead of waiting for the queue to run empty; the loop below then delivers
  // whatever messages are still waiting.
  UpdateWindow(view.Handle());
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  EXPECT_GE(ListView_GetColumnWidth(view.Handle(), 0),
            ListView_GetStringWidth(view.Handle(), outOfView.c_str()) + 8);
}

TEST_F(FileListView, ClickShiftClickAndCtrlASelectLinesThatCtrlCCopies) {
  Show({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg", "C:\\d.jpg", "C:\\e.jpg"});
  // A known text makes a wrong copy visible: anything the empty selection put there would replace
  // it.
  PutClipboardText("before");
  ControlKey('C');
  EXPECT_EQ(ClipboardText(), "before") << "nothing selected, nothing copied";

  Click(3);
  EXPECT_EQ(view.SelectedLines(), (std::vector<std::size_t>{3}));
  EXPECT_EQ(GetFocus(), view.Handle());
  Click(1, true);
  EXPECT_EQ(view.SelectedLines(), (std::vector<std::size_t>{1, 2, 3}));
  ControlKey('C');
  // Lines are joined by a carriage return and line feed, with none after the last.
  EXPECT_EQ(ClipboardText(), "C:\\b.jpg\r\nC:\\c.jpg\r\nC:\\d.jpg");

  ControlKey('A');
  // Copies by message this time, without the keyboard.
  SendMessageA(view.Handle(), WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), "C:\\a.jpg\r\nC:\\b.jpg\r\nC:\\c.jpg\r\nC:\\d.jpg\r\nC:\\e.jpg");

  // Read-only: typing changes no line.
  SendMessageA(view.Handle(), WM_CHAR, 'x', 1);
  EXPECT_EQ(list.At(0), "C:\\a.jpg");

  // A new list has nothing selected.
  Show({"C:\\f.jpg"});
  EXPECT_TRUE(view.SelectedLines().empty());
}

// What a screen reader's proxy for the list asks the control: how many
// lines, the text of each, and which one has the focus.
TEST_F(FileListView, AScreenReaderReadsTheLinesAndTheFocusedOne) {
  Show({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg"});
  EXPECT_EQ(ListView_GetItemCount(view.Handle()), 3);
  EXPECT_EQ(ItemText(0), "C:\\a.jpg");
  EXPECT_EQ(ItemText(2), "C:\\c.jpg");
  char name[64] = {};
  GetWindowTextA(view.Handle(), name, sizeof(name));
  EXPECT_STREQ(name, "Files to rename");

  SetFocus(view.Handle());
  // The search starts before the first line, so 0 means the first line has the focus although
  // nothing was clicked.
  EXPECT_EQ(ListView_GetNextItem(view.Handle(), -1, LVNI_FOCUSED), 0)
      << "the focus shows on a line";
  EXPECT_EQ(ListView_GetSelectedCount(view.Handle()), 0u) << "and selects nothing";
}

}  // namespace
}  // namespace tavorin::testing
