// The file list's text box on its own: a window to hold it, a FileList and
// the box, fed with the messages mouse and keyboard would send it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/file_list_view_win32.h"

namespace tavorin::testing {
namespace {

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("C:\\pics\\IMG_" + std::to_string(i) + ".JPG");
  return lines;
}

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
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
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
    SendMessageA(view.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetWindowPos(view.Handle(), nullptr, 0, 0, 300, 200, SWP_NOZORDER);
    list.SetObserver([this](const FileListChange& change) { view.ListChanged(change); });
    view.SetList(&list);
  }
  ~FileListView() override {
    DestroyWindow(holder_);
    DeleteObject(font_);
  }

  void Show(std::vector<std::string> lines) {
    list.Assign(std::move(lines));
    view.Flush();
  }
  SCROLLINFO Bar(int bar) const {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(view.Handle(), bar, &info);
    return info;
  }
  // Shown, and greyed or not.
  DWORD BarState(LONG object) const {
    SCROLLBARINFO info = {};
    info.cbSize = sizeof(info);
    GetScrollBarInfo(view.Handle(), object, &info);
    return info.rgstate[0];
  }
  void Click(std::size_t row, WPARAM keys = 0) {
    const int y = static_cast<int>(row) * view.LineHeight() + view.LineHeight() / 2;
    SendMessageA(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(20, y));
    SendMessageA(view.Handle(), WM_LBUTTONUP, keys, MAKELPARAM(20, y));
  }
  void Char(char c) { SendMessageA(view.Handle(), WM_CHAR, static_cast<WPARAM>(c), 1); }
  int TextWidth(const std::string& line) const {
    std::wstring wide(line.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(
        CP_ACP, 0, line.data(), static_cast<int>(line.size()), wide.data(), static_cast<int>(wide.size()))));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE size = {};
    GetTextExtentPoint32W(dc, wide.data(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
  }

  FileList list;
  Win32FileListView view;

 private:
  HWND holder_ = nullptr;
  HFONT font_ = nullptr;
};

TEST_F(FileListView, ScrollRangeFollowsTheCountAndBothBarsStay) {
  const std::size_t visible = view.VisibleLineCount();
  ASSERT_GT(visible, 5u);
  struct Row {
    const char* name;
    int count;
    int max;
    bool scrolls;
  } rows[] = {
      {"empty", 0, 0, false},
      {"fits", 5, 4, false},
      {"100,000", 100000, 99999, true},
      {"back to a few", 3, 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Show(Numbered(row.count));
    const SCROLLINFO bar = Bar(SB_VERT);
    EXPECT_EQ(bar.nMax, row.max);
    if (row.scrolls) EXPECT_EQ(bar.nPage, visible);
    EXPECT_EQ(view.LineCount(), static_cast<std::size_t>(row.count));
    EXPECT_FALSE(BarState(OBJID_VSCROLL) & STATE_SYSTEM_INVISIBLE);
    EXPECT_FALSE(BarState(OBJID_HSCROLL) & STATE_SYSTEM_INVISIBLE);
    EXPECT_EQ((BarState(OBJID_VSCROLL) & STATE_SYSTEM_UNAVAILABLE) == 0, row.scrolls);
  }
}

TEST_F(FileListView, KeysWheelAndThumbScrollByLinesAndPages) {
  Show(Numbered(1000));
  const std::size_t visible = view.VisibleLineCount();
  auto key = [&](UINT code) { SendMessageA(view.Handle(), WM_KEYDOWN, code, 1); };
  auto wheel = [&](int delta) {
    SendMessageA(view.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
  };
  key(VK_NEXT);
  EXPECT_EQ(view.FirstVisibleLine(), visible);
  key(VK_DOWN);
  EXPECT_EQ(view.FirstVisibleLine(), visible + 1);
  wheel(WHEEL_DELTA);
  EXPECT_EQ(view.FirstVisibleLine(), visible - 2) << "three lines a notch";
  SendMessageA(view.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(view.FirstVisibleLine(), 1000 - visible);
  EXPECT_EQ(Bar(SB_VERT).nPos, static_cast<int>(1000 - visible));
  key(VK_NEXT);
  EXPECT_EQ(view.FirstVisibleLine(), 1000 - visible) << "never past the last line";
  key(VK_PRIOR);
  key(VK_UP);
  EXPECT_EQ(view.FirstVisibleLine(), 1000 - 2 * visible - 1);

  // A new list starts at its top.
  Show(Numbered(2000));
  EXPECT_EQ(view.FirstVisibleLine(), 0u);
  EXPECT_EQ(Bar(SB_VERT).nPos, 0);
}

TEST_F(FileListView, HorizontalRangeIsTheWidestLineAndGrowsWithChanges) {
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    std::size_t widest;
  } rows[] = {
      {"plain", {"C:\\a.txt", "C:\\pictures\\holiday\\a much longer name.jpg", "C:\\b.txt"}, 1},
      {"accents", {"C:\\x.jpg", "C:\\Fotos\\M\xC3\xBCnchen \xC3\x9C" "berblick.jpg"}, 1},
      {"wide letters", {"WWWWWWWWWW.jpg", "iiiiiiiiiiiiiiiiiiii.jpg"}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Show(row.lines);
    EXPECT_EQ(view.ContentWidth(), TextWidth(row.lines[row.widest]));
    EXPECT_EQ(view.HorizontalOffset(), 0);
  }

  Show({"C:\\short.jpg"});
  EXPECT_TRUE(BarState(OBJID_HSCROLL) & STATE_SYSTEM_UNAVAILABLE);
  const std::string longer = "C:\\" + std::string(120, 'n') + ".jpg";
  list.Insert(1, longer);
  view.Flush();
  EXPECT_EQ(view.ContentWidth(), TextWidth(longer));
  EXPECT_FALSE(BarState(OBJID_HSCROLL) & STATE_SYSTEM_UNAVAILABLE);
  SendMessageA(view.Handle(), WM_KEYDOWN, VK_END, 1);
  RECT client;
  GetClientRect(view.Handle(), &client);
  EXPECT_EQ(view.HorizontalOffset() + client.right, Bar(SB_HORZ).nMax + 1)
      << "End shows the end of the longest line";
}

TEST_F(FileListView, ClickAndShiftClickSelectLinesThatCtrlCCopies) {
  Show({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg", "C:\\d.jpg", "C:\\e.jpg"});
  PutClipboardText("before");
  Char(3);
  EXPECT_EQ(ClipboardText(), "before") << "nothing selected, nothing copied";

  Click(3);
  EXPECT_EQ(view.Selected(), (Win32FileListView::Selection{3, 3}));
  EXPECT_EQ(GetFocus(), view.Handle());
  Click(1, MK_SHIFT);
  EXPECT_EQ(view.Selected(), (Win32FileListView::Selection{1, 3}));
  Char(3);
  EXPECT_EQ(ClipboardText(), "C:\\b.jpg\r\nC:\\c.jpg\r\nC:\\d.jpg");

  Click(7);  // below the last line
  EXPECT_EQ(view.Selected(), (Win32FileListView::Selection{4, 4}));
  Char(1);
  SendMessageA(view.Handle(), WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), "C:\\a.jpg\r\nC:\\b.jpg\r\nC:\\c.jpg\r\nC:\\d.jpg\r\nC:\\e.jpg");

  // A new list has nothing selected.
  Show({"C:\\f.jpg"});
  EXPECT_FALSE(view.Selected());
}

}  // namespace
}  // namespace tavorin::testing
