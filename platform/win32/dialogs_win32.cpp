#include "platform/win32/dialogs_win32.h"

#include <algorithm>
#include <cwchar>

#include "core/path.h"
#include "platform/win32/dpi_win32.h"

namespace tavorin {

namespace {

// Dialog templates are built in memory: the boxes are laid out at run time
// from the text they show, so a resource script could only hold dummies.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short cx, short cy) {
    Add32(style | DS_SETFONT);
    Add32(0);
    Add16(0);  // item count, patched by AddItem
    Add16(0);
    Add16(0);
    Add16(static_cast<WORD>(cx));
    Add16(static_cast<WORD>(cy));
    Add16(0);  // no menu
    Add16(0);  // the dialog class
    Add16(0);  // caption, set at run time in the A encoding
    Add16(8);
    AddText(L"MS Shell Dlg");
  }

  void AddItem(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id,
               WORD classAtom) {
    if (words_.size() % 2 != 0) Add16(0);  // items start on a DWORD
    Add32(style | WS_CHILD | WS_VISIBLE);
    Add32(exStyle);
    Add16(static_cast<WORD>(x));
    Add16(static_cast<WORD>(y));
    Add16(static_cast<WORD>(cx));
    Add16(static_cast<WORD>(cy));
    Add16(id);
    Add16(0xFFFF);
    Add16(classAtom);
    Add16(0);  // text, set at run time
    Add16(0);  // no creation data
    ++words_[4];
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Add16(WORD w) { words_.push_back(w); }
  void Add32(DWORD d) {
    Add16(LOWORD(d));
    Add16(HIWORD(d));
  }
  void AddText(const wchar_t* text) {
    for (; *text != L'\0'; ++text) Add16(static_cast<WORD>(*text));
    Add16(0);
  }

  std::vector<WORD> words_;
};

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;

constexpr int kIconId = 20;
constexpr int kTextId = 21;
constexpr int kPromptId = 22;
constexpr int kEditId = 23;
// A Cancel button that Escape does not answer gets an ID of its own, so
// IDCANCEL always means "Escape or the close box".
constexpr int kOtherCancelId = 30;

// What both boxes keep while they are up: their own font, made for the DPI
// they are drawn at, and made again when that changes.
struct DialogFont {
  HFONT font = nullptr;
  UINT dpi = kDesignDpi;

  DialogFont() = default;
  DialogFont(const DialogFont&) = delete;
  DialogFont& operator=(const DialogFont&) = delete;
  ~DialogFont() {
    if (font != nullptr) DeleteObject(font);
  }

  void Apply(HWND dialog, UINT newDpi) {
    dpi = newDpi;
    HFONT next = CreateUiFont(dpi);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
      SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(next), TRUE);
    if (font != nullptr) DeleteObject(font);
    font = next;
  }
  int Scale(int pixels) const { return ScaleToDpi(pixels, dpi); }
};

// A box moved to a monitor of another DPI: the system suggests where it
// goes, the box works out its new size itself.
void MoveToSuggestedPlace(HWND dialog, LPARAM suggested) {
  const auto* r = reinterpret_cast<const RECT*>(suggested);
  if (r != nullptr)
    SetWindowPos(dialog, nullptr, r->left, r->top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetClientSize(HWND dialog, int width, int height) {
  RECT frame = {0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE)));
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame is not always what AdjustWindowRectEx says at every scaling
  // (a caption scaled by the system, a frame drawn by Wine): make up the
  // difference.
  RECT client;
  GetClientRect(dialog, &client);
  const int dx = width - client.right;
  const int dy = height - client.bottom;
  if (dx != 0 || dy != 0) {
    RECT outer;
    GetWindowRect(dialog, &outer);
    SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + dx,
                 outer.bottom - outer.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Centred on the screen the owner is on, as the system's boxes are.
void CentreOnScreen(HWND dialog, HWND owner) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoA(MonitorFromWindow(owner != nullptr ? owner : dialog, MONITOR_DEFAULTTOPRIMARY),
                  &monitor);
  RECT box;
  GetWindowRect(dialog, &box);
  const RECT& screen = monitor.rcMonitor;
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  SetWindowPos(dialog, nullptr, screen.left + (screen.right - screen.left - width) / 2,
               screen.top + (screen.bottom - screen.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LPCSTR IconFor(MessageType type) {
  switch (type) {
    case MessageType::Warning: return IDI_WARNING;
    case MessageType::Error: return IDI_ERROR;
    case MessageType::Confirmation: return IDI_QUESTION;
    case MessageType::Information: return IDI_INFORMATION;
  }
  return IDI_INFORMATION;
}

UINT SoundFor(MessageType type) {
  switch (type) {
    case MessageType::Warning: return MB_ICONWARNING;
    case MessageType::Error: return MB_ICONERROR;
    case MessageType::Confirmation: return MB_ICONQUESTION;
    case MessageType::Information: return MB_ICONINFORMATION;
  }
  return MB_OK;
}

struct MessageState {
  const MessageArgs* args;
  HWND owner;
  DialogFont font;
  HICON icon = nullptr;

  ~MessageState() {
    if (icon != nullptr) DestroyIcon(icon);
  }
};

int IdFor(const MessageArgs& args, Button button) {
  if (button == Button::Cancel)
    return args.escapeButton == Button::Cancel ? IDCANCEL : kOtherCancelId;
  return ButtonControlId(button);
}

void LayOutMessage(HWND dialog, MessageState& state) {
  const MessageArgs& args = *state.args;
  const DialogFont& font = state.font;
  HWND text = GetDlgItem(dialog, kTextId);
  const int icon = SystemMetricForDpi(SM_CXICON, font.dpi);
  HICON picture =
      static_cast<HICON>(LoadImageA(nullptr, IconFor(args.type), IMAGE_ICON, icon, icon, 0));
  SendDlgItemMessageA(dialog, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(picture), 0);
  if (state.icon != nullptr) DestroyIcon(state.icon);
  state.icon = picture;

  HDC dc = GetDC(dialog);
  HGDIOBJ oldFont = SelectObject(dc, font.font);
  const int margin = font.Scale(12);
  const int buttonWidth = font.Scale(75);
  const int buttonHeight = font.Scale(23);
  const int buttonGap = font.Scale(6);
  // Long texts wrap as the system's box wraps them, paths included.
  RECT measured = {0, 0, font.Scale(420), 0};
  DrawTextA(dc, args.text.c_str(), -1, &measured,
            DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, oldFont);
  ReleaseDC(dialog, dc);
  // Hinted text can draw a few pixels wider than it measures (Wine's does at
  // 125 %): a character's width to spare, or the last one is cut.
  const int textWidth = measured.right + static_cast<int>(metrics.tmAveCharWidth);
  const int textHeight = measured.bottom;
  const int textLeft = margin + icon + margin;
  const int contentHeight = std::max(icon, textHeight);
  const int buttonCount = static_cast<int>(args.buttons.size());
  const int buttonsWidth = buttonCount * buttonWidth + (buttonCount - 1) * buttonGap;
  const int width = std::max(textLeft + textWidth + margin, buttonsWidth + 2 * margin);
  const int buttonTop = margin + contentHeight + font.Scale(16);
  const int height = buttonTop + buttonHeight + font.Scale(11);

  SetWindowPos(GetDlgItem(dialog, kIconId), nullptr, margin, margin, icon, icon, SWP_NOZORDER);
  // A short text sits level with the middle of the icon.
  SetWindowPos(text, nullptr, textLeft, margin + (contentHeight - textHeight) / 2, textWidth,
               textHeight, SWP_NOZORDER);
  int left = (width - buttonsWidth) / 2;
  for (Button button : args.buttons) {
    HWND control = GetDlgItem(dialog, IdFor(args, button));
    SetWindowPos(control, nullptr, left, buttonTop, buttonWidth, buttonHeight, SWP_NOZORDER);
    left += buttonWidth + buttonGap;
  }
  SetClientSize(dialog, width, height);
}

void InitMessage(HWND dialog, MessageState& state) {
  const MessageArgs& args = *state.args;
  SetWindowTextA(dialog, args.title.c_str());
  SetWindowTextA(GetDlgItem(dialog, kTextId), args.text.c_str());
  for (Button button : args.buttons)
    SetWindowTextA(GetDlgItem(dialog, IdFor(args, button)),
                   std::string(ButtonCaption(button)).c_str());
  TakeOverDialogDpiChanges(dialog);
  state.font.Apply(dialog, WindowDpi(dialog));
  LayOutMessage(dialog, state);
  CentreOnScreen(dialog, state.owner);

  const int defaultId = IdFor(args, args.defaultButton);
  SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
  SetFocus(GetDlgItem(dialog, defaultId));
}

INT_PTR CALLBACK MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<MessageState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      InitMessage(dialog, *reinterpret_cast<MessageState*>(lParam));
      return FALSE;  // the focus is set
    case WM_DPICHANGED:
      state->font.Apply(dialog, DpiFromMessage(wParam));
      LayOutMessage(dialog, *state);
      MoveToSuggestedPlace(dialog, lParam);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDCANCEL) {
        EndDialog(dialog, static_cast<INT_PTR>(state->args->escapeButton) + 1);
        return TRUE;
      }
      for (Button button : state->args->buttons)
        if (IdFor(*state->args, button) == id) {
          EndDialog(dialog, static_cast<INT_PTR>(button) + 1);
          return TRUE;
        }
      return FALSE;
    }
  }
  return FALSE;
}

struct InputState {
  const InputArgs* args;
  HWND owner;
  std::optional<std::string> result;
  DialogFont font;
};

// The classic input box in dialog units: 180 x 63, the prompt and the edit
// box 164 wide, two 50 x 14 buttons centred below.
void LayOutInput(HWND dialog, const InputState& state) {
  HDC dc = GetDC(dialog);
  HGDIOBJ oldFont = SelectObject(dc, state.font.font);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  // The dialog manager's base units of the font.
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE alphabet = {};
  GetTextExtentPoint32A(dc, kAlphabet, 52, &alphabet);
  const std::string& promptText = state.args->prompt;
  SIZE prompt = {};
  GetTextExtentPoint32A(dc, promptText.c_str(), static_cast<int>(promptText.size()), &prompt);
  SelectObject(dc, oldFont);
  ReleaseDC(dialog, dc);
  const int baseX = std::max<int>(1, (alphabet.cx / 26 + 1) / 2);
  const int baseY = std::max<int>(1, metrics.tmHeight);
  auto x = [baseX](int units) { return MulDiv(units, baseX, 4); };
  auto y = [baseY](int units) { return MulDiv(units, baseY, 8); };

  // A prompt longer than the edit box widens the box instead of being cut.
  const int fieldWidth = std::max(x(164), static_cast<int>(prompt.cx));
  const int width = fieldWidth + 2 * x(8);
  const int buttonsLeft = (width - (2 * x(50) + x(4))) / 2;
  auto place = [dialog](int id, int left, int top, int cx, int cy) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, left, top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(kPromptId, x(8), y(8), fieldWidth, y(8));
  place(kEditId, x(8), y(19), fieldWidth, y(12));
  place(IDOK, buttonsLeft, y(41), x(50), y(14));
  place(IDCANCEL, buttonsLeft + x(54), y(41), x(50), y(14));
  SetClientSize(dialog, width, y(63));
}

void InitInput(HWND dialog, InputState& state) {
  const InputArgs& args = *state.args;
  SetWindowTextA(dialog, args.caption.c_str());
  SetDlgItemTextA(dialog, kPromptId, args.prompt.c_str());
  HWND edit = GetDlgItem(dialog, kEditId);
  SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(args.maxLength), 0);
  SetWindowTextA(edit, args.text.c_str());
  SetDlgItemTextA(dialog, IDOK, "OK");
  SetDlgItemTextA(dialog, IDCANCEL, "Cancel");
  TakeOverDialogDpiChanges(dialog);
  state.font.Apply(dialog, WindowDpi(dialog));
  LayOutInput(dialog, state);
  CentreOnScreen(dialog, state.owner);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
}

INT_PTR CALLBACK InputDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<InputState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      InitInput(dialog, *reinterpret_cast<InputState*>(lParam));
      return FALSE;
    case WM_DPICHANGED:
      state->font.Apply(dialog, DpiFromMessage(wParam));
      LayOutInput(dialog, *state);
      MoveToSuggestedPlace(dialog, lParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        HWND edit = GetDlgItem(dialog, kEditId);
        std::string text(static_cast<std::size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextA(edit, text.data(), static_cast<int>(text.size()))));
        state->result = std::move(text);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

HINSTANCE ThisModule() { return GetModuleHandleA(nullptr); }

}  // namespace

int ButtonControlId(Button button) {
  switch (button) {
    case Button::OK: return IDOK;
    case Button::Cancel: return IDCANCEL;
    case Button::Yes: return IDYES;
  }
  return IDOK;
}

Button ShowMessageDialog(HWND owner, const MessageArgs& given) {
  // A box needs a button to end it.
  MessageArgs args = given;
  if (args.buttons.empty()) args.buttons = {args.escapeButton};
  constexpr DWORD kStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  DialogTemplate box(kStyle, 200, 80);
  box.AddItem(SS_ICON, 0, 0, 0, 0, 0, kIconId, kStaticAtom);
  box.AddItem(SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0, 0, 0, 0, 0, kTextId, kStaticAtom);
  for (Button button : args.buttons) {
    const DWORD style = (button == args.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                        WS_TABSTOP | (button == args.buttons.front() ? WS_GROUP : 0);
    box.AddItem(style, 0, 0, 0, 0, 0, static_cast<WORD>(IdFor(args, button)), kButtonAtom);
  }
  MessageBeep(SoundFor(args.type));
  MessageState state{&args, owner, {}, nullptr};
  const INT_PTR answer = DialogBoxIndirectParamA(ThisModule(), box.Get(), owner, MessageDialogProc,
                                                 reinterpret_cast<LPARAM>(&state));
  if (answer <= 0) return args.escapeButton;
  return static_cast<Button>(answer - 1);
}

std::optional<std::string> ShowInputBox(HWND owner, const InputArgs& args) {
  constexpr DWORD kStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // The classic input box, in dialog units.
  DialogTemplate box(kStyle, 180, 63);
  box.AddItem(SS_LEFT | SS_NOPREFIX, 0, 8, 8, 164, 8, kPromptId, kStaticAtom);
  box.AddItem(ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, 8, 19, 164, 12,
              kEditId, kEditAtom);
  box.AddItem(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 38, 41, 50, 14, IDOK, kButtonAtom);
  box.AddItem(BS_PUSHBUTTON | WS_TABSTOP, 0, 92, 41, 50, 14, IDCANCEL, kButtonAtom);
  InputState state{&args, owner, std::nullopt, {}};
  if (DialogBoxIndirectParamA(ThisModule(), box.Get(), owner, InputDialogProc,
                              reinterpret_cast<LPARAM>(&state)) != IDOK)
    return std::nullopt;
  // OK was pressed: the IDs above only end the box with this order of events.
  return state.result;
}

std::optional<std::vector<std::string>> ParseOpenFileNames(const char* buffer, std::size_t size) {
  std::vector<std::string> paths;
  const char* const end = buffer + size;
  auto next = [&](std::size_t at) -> std::optional<std::string> {
    const char* nul = std::find(buffer + at, end, '\0');
    if (nul == end) return std::nullopt;
    return std::string(buffer + at, nul);
  };
  const std::optional<std::string> first = next(0);
  if (!first) return std::nullopt;
  if (first->empty()) return paths;
  std::size_t at = first->size() + 1;
  if (at >= size) return std::nullopt;
  if (buffer[at] == '\0') {
    paths.push_back(*first);
    return paths;
  }
  const std::string folder = first->back() == '\\' ? *first : *first + '\\';  // "C:\" has one
  while (at < size && buffer[at] != '\0') {
    const std::optional<std::string> name = next(at);
    if (!name) return std::nullopt;
    at += name->size() + 1;
    // A name typed with its own full path comes back as it was typed.
    const bool absolute =
        name->size() > 1 && ((*name)[1] == ':' || ((*name)[0] == '\\' && (*name)[1] == '\\'));
    paths.push_back(absolute ? *name : folder + *name);
  }
  if (at >= size) return std::nullopt;  // no empty name ends the list
  return paths;
}

OpenResult ShowOpenDialog(HWND owner, const OpenArgs& args, std::size_t bufferChars) {
  std::vector<char> buffer(std::max<std::size_t>(bufferChars, 2), '\0');
  // One entry whose name and pattern are both the filter text.
  std::string filter = args.filter;
  filter += '\0';
  filter += args.filter;
  filter += '\0';
  // Newer systems would open in the folder they last used for this program;
  // the remembered folder lives in the working directory, so say it.
  std::vector<char> initialDir(MAX_PATH + 1, '\0');
  const DWORD dirLength =
      GetCurrentDirectoryA(static_cast<DWORD>(initialDir.size()), initialDir.data());
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 0x7FFFFFFF));
  dialog.lpstrInitialDir =
      dirLength > 0 && dirLength < initialDir.size() ? initialDir.data() : nullptr;
  dialog.lpstrDefExt = args.defaultExt.empty() ? nullptr : args.defaultExt.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
  if (args.multiSelect) dialog.Flags |= OFN_ALLOWMULTISELECT;
  if (!args.hideReadOnly) dialog.Flags &= ~static_cast<DWORD>(OFN_HIDEREADONLY);

  OpenResult result;
  if (!GetOpenFileNameA(&dialog)) {
    result.status = CommDlgExtendedError() == FNERR_BUFFERTOOSMALL ? OpenResult::Status::TooMany
                                                                   : OpenResult::Status::Cancelled;
    return result;
  }
  // The system says FNERR_BUFFERTOOSMALL when the names do not fit; some
  // versions instead return what fit, with no file-name offset (impossible
  // for a real answer) or with the list cut short.
  std::optional<std::vector<std::string>> paths =
      ParseOpenFileNames(buffer.data(), dialog.nMaxFile);
  if (!paths || dialog.nFileOffset == 0) {
    result.status = OpenResult::Status::TooMany;
    return result;
  }
  result.paths = std::move(*paths);
  if (result.paths.empty()) return result;
  result.status = OpenResult::Status::Chosen;
  // The dialog is meant to leave the working directory at the chosen folder;
  // not every version does, and the remembered folder depends on it.
  const std::string_view folder = SplitPath(result.paths.front(), '\\').directory;
  if (!folder.empty()) SetCurrentDirectoryA(std::string(folder).c_str());
  return result;
}

}  // namespace tavorin
