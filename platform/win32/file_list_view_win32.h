#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "platform/win32/win32_api.h"

#include <uxtheme.h>

namespace tavorin {

// The read-only text box that shows the file list, one entry per line. It
// draws straight from the FileList, which stays the truth, and only the
// lines in view: an edit control given 100,000 paths takes seconds to take
// them, this takes what twenty lines take. Changes are shown when the owner
// calls Flush, so a batch that changes the list thousands of times a second
// repaints only as often as the owner likes.
class Win32FileListView {
 public:
  // Lines of a selection, both included, first <= last.
  struct Selection {
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const Selection&) const = default;
  };

  Win32FileListView() = default;
  ~Win32FileListView();
  Win32FileListView(const Win32FileListView&) = delete;
  Win32FileListView& operator=(const Win32FileListView&) = delete;

  // A sunken child window with both scroll bars; it takes the focus and the
  // font (WM_SETFONT) as an edit control does.
  bool Create(HWND parent, int id, HINSTANCE instance);
  HWND Handle() const { return window_; }

  void SetList(const FileList* list);
  // Told of every change of the list; notes what the next Flush must show
  // and measures at most the one line that changed.
  void ListChanged(const FileListChange& change);
  bool HasPendingChanges() const { return pending_; }
  // Brings the scroll ranges up to date and paints at once: a batch keeps
  // the message loop waiting, so only a paint made now shows its progress.
  void Flush();

  // What the box shows, read from the list it shows.
  std::size_t LineCount() const;
  std::string Line(std::size_t index) const;
  std::string Text() const;  // every line, CRLF between them
  std::size_t FirstVisibleLine() const { return first_; }
  std::size_t VisibleLineCount() const;
  int LineHeight() const { return lineHeight_; }
  // Widest line in pixels as far as the horizontal scroll range knows.
  int ContentWidth() const { return contentWidth_; }
  int HorizontalOffset() const { return xOffset_; }
  // How often the box painted itself.
  long PaintCount() const { return paintCount_; }

  std::optional<Selection> Selected() const;
  void Select(std::size_t anchor, std::size_t active);
  void SelectAll();
  std::string SelectedText() const;
  // Puts the selected lines on the clipboard; false when there are none or
  // the clipboard cannot be had.
  bool Copy();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void SetFont(HFONT font);
  int LineWidth(const std::string& line);
  int Advance(wchar_t c);
  // Each character's advance into advances_; false for text the table
  // cannot place (characters beyond the first plane).
  bool Advances(const std::wstring& text);
  const std::wstring& Widened(const std::string& line);
  void MeasureAll();
  void Paint(HDC dc, const RECT& dirty);
  void UpdateScrollBars();
  void SetBar(int bar, int max, int page, int position);
  // Moves the view, clamped to the content, and repaints what it exposed.
  void ScrollTo(std::ptrdiff_t firstLine, int xOffset);
  void ScrollBy(std::ptrdiff_t lines) { ScrollTo(static_cast<std::ptrdiff_t>(first_) + lines, xOffset_); }
  void OnScroll(int bar, int request);
  void OnKeyDown(WPARAM key);
  void OnWheel(int delta, bool horizontal);
  void OnContextMenu(LPARAM position);
  void OnNcPaint(HRGN region);
  std::size_t LineAt(int y) const;
  std::size_t MaxFirstLine() const;
  int MaxXOffset() const;
  RECT Client() const;
  void PlaceCaret();

  HWND window_ = nullptr;
  HTHEME theme_ = nullptr;
  HFONT font_ = nullptr;
  // Holds the font for measuring, so a change of the list needs no screen DC.
  HDC measureDc_ = nullptr;
  int lineHeight_ = 16;
  int charWidth_ = 6;
  std::array<int, 128> asciiAdvance_{};
  // Advances of other characters, learnt as lines with them turn up; -1 for
  // one not asked yet.
  std::vector<int> wideAdvance_;
  std::wstring wide_;
  std::vector<INT> advances_;

  const FileList* list_ = nullptr;
  int contentWidth_ = 0;
  bool pending_ = false;
  bool measureAll_ = false;
  bool scrollToTop_ = false;
  // What the vertical and the horizontal bar were last given: max, page,
  // position.
  std::array<std::array<int, 3>, 2> bars_ = {{{-1, -1, -1}, {-1, -1, -1}}};

  std::size_t first_ = 0;
  int xOffset_ = 0;
  std::array<int, 2> wheelDelta_{};  // vertical, horizontal
  bool focused_ = false;
  bool dragging_ = false;
  std::optional<std::size_t> anchor_;
  std::size_t active_ = 0;
  long paintCount_ = 0;
};

}  // namespace tavorin
