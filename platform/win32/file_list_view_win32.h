#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "platform/win32/win32_api.h"

namespace tavorin {

// The read-only list that shows the file list, one entry per line: the
// system's list view in virtual mode, so screen readers, themes and the
// keyboard work as in every other list on Windows. It holds no copy of the
// entries; the control asks for the lines it shows, and the FileList stays
// the truth. Changes are shown when the owner calls Flush, so a batch that
// changes the list thousands of times a second repaints only as often as
// the owner likes.
class Win32FileListView {
 public:
  Win32FileListView() = default;
  ~Win32FileListView();
  Win32FileListView(const Win32FileListView&) = delete;
  Win32FileListView& operator=(const Win32FileListView&) = delete;

  // A sunken list with one column and no header; it takes the focus and the
  // font (WM_SETFONT) as any control does. `name` is what a screen reader
  // calls it.
  bool Create(HWND parent, int id, HINSTANCE instance, const char* name = "Files to rename");
  HWND Handle() const { return window_; }

  void SetList(const FileList* list);
  // Told of every change of the list; notes what the next Flush must show.
  // Lines are measured as the list shows them, so the column grows to the
  // widest line seen since the list was last replaced as a whole.
  void ListChanged(const FileListChange& change);
  bool HasPendingChanges() const { return pending_; }
  // Brings the count, the width and the picture up to date at once: a batch
  // keeps the message loop waiting, so only a paint made now shows its
  // progress.
  void Flush();

  // What the list shows, read from the list it shows.
  std::size_t LineCount() const;
  std::string Line(std::size_t index) const;
  std::string Text() const;  // every line, CRLF between them
  std::size_t FirstVisibleLine() const;
  std::size_t VisibleLineCount() const;
  int LineHeight() const;
  // Widest line in pixels as far as the column knows.
  int ContentWidth() const { return contentWidth_; }
  int HorizontalOffset() const;
  // How often the list painted itself.
  long PaintCount() const { return paintCount_; }

  // The selected lines, in list order.
  std::vector<std::size_t> SelectedLines() const;
  void SelectAll();
  std::string SelectedText() const;
  // Puts the selected lines on the clipboard; false when there are none or
  // the clipboard cannot be had.
  bool Copy();

 private:
  static LRESULT CALLBACK ParentProc(HWND parent, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(NMHDR* header);

  void SetFont(HFONT font);
  int LineWidth(const std::string& line);
  void MeasureAll();
  // Widens the column to the widest line known; true when it changed.
  bool FitColumn();
  // The list shows `line`: it may be the widest yet.
  void Shown(const std::string& line);
  static UINT FitMessage();
  void OnContextMenu(LPARAM position);
  bool OnKey(WPARAM key);

  HWND window_ = nullptr;
  HWND parent_ = nullptr;
  HFONT font_ = nullptr;
  // Holds the font for measuring, so a change of the list needs no screen DC.
  HDC measureDc_ = nullptr;
  // The advance of each ASCII character; kNotAscii for the other bytes.
  static constexpr std::int64_t kNotAscii = std::int64_t{1} << 40;
  std::array<std::int64_t, 256> advance_{};

  const FileList* list_ = nullptr;
  int contentWidth_ = 0;
  int columnWidth_ = -1;
  std::size_t shownCount_ = 0;
  bool pending_ = false;
  bool measureAll_ = false;
  bool reset_ = false;
  bool fitPosted_ = false;
  long paintCount_ = 0;
};

}  // namespace tavorin
