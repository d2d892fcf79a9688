// The program at the display scalings people use, under Wine. The test
// command runs this once per scaling, with Wine's LogPixels set to it and
// TAVORIN_TEST_DPI saying which it is; each run saves screenshots into
// TAVORIN_SCREENSHOT_DIR for a person to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/rename_batch.h"
#include "platform/win32/about_box_win32.h"
#include "platform/win32/dialogs_win32.h"
#include "platform/win32/dpi_win32.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/workspace_win32.h"
#include "tests/fakes/memory_hive.h"
#include "tests/win32/dialog_driver.h"
#include "tests/win32/screen_capture.h"
#include "ui/form_layout.h"

namespace tavorin::testing {
namespace {

// Measures the real main window, about box, message box and input box, and compares their sizes,
// fonts and toolbar glyphs with the design's pixel values scaled to one DPI. ExpectedDpi picks
// that DPI, ScalingFor finds its row in the table, and the fixture Scaled keeps both for the
// tests. Tests of the main window or about box call Start first, since Main() and the measuring
// helpers need existing windows; the two dialogs run without it. The tests that change scaling
// send WM_DPICHANGED themselves and measure again once the handler has returned.
struct Scaling {
  int dpi;
  int glyph;  // toolbar glyph size in pixels
};

constexpr Scaling kScalings[] = {
    {96, 16},   // 100 %
    {108, 18},  // 112.5 %: no strip drawn for it, the 20 px one scaled down
    {120, 20},  // 125 %, most laptops
    {144, 24},  // 150 %
    {192, 32},  // 200 %
};

// Without the variable the system's own DPI is taken, so the program also runs outside the test
// command. Text that is no number becomes 0, which has no row in the table.
int ExpectedDpi() {
  const char* given = std::getenv("TAVORIN_TEST_DPI");
  return given != nullptr ? std::atoi(given) : static_cast<int>(SystemDpi());
}

// Null for a DPI outside the table, such as 168, so a caller has to check before reading the glyph
// size.
const Scaling* ScalingFor(int dpi) {
  for (const Scaling& scaling : kScalings)
    if (scaling.dpi == dpi) return &scaling;
  return nullptr;
}

// Lets the windows paint before anyone looks at them.
void Pump(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  MSG message;
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32.
  while (GetTickCount() - start < milliseconds) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(10);
  }
}

void Screenshot(HWND window, const std::string& name) {
  const char* folder = std::getenv("TAVORIN_SCREENSHOT_DIR");
  // With no folder named this does nothing, and the tests still run their checks.
  if (folder == nullptr || *folder == '\0') return;
  // The result is ignored because the folder is usually there already from an earlier screenshot.
  CreateDirectoryA(folder, nullptr);
  RECT area;
  GetWindowRect(window, &area);
  InflateRect(&area, 4, 4);
  EXPECT_TRUE(SaveBitmap(area, std::string(folder) + "\\" + name + ".bmp")) << name;
}

RECT ClientRectOnScreen(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  // A client rectangle starts at 0,0, so it is moved to screen coordinates as two points, its
  // corners. That makes it comparable with what ScreenRect returns.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT ScreenRect(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

// Shared edges count as inside, so a control that fills its parent exactly passes.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

SIZE TextExtent(HWND window, const std::string& text) {
  HDC dc = GetDC(window);
  // A fresh DC carries the system font, so the window's own font goes in before measuring. The old
  // one goes back before the DC is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  SIZE size = {};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

// Gives -1 for a missing image list or for glyphs that are not square, which matches no expected
// size.
int GlyphSize(HWND toolbar) {
  auto* images = reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, TB_GETIMAGELIST, 0, 0));
  int cx = 0, cy = 0;
  if (images == nullptr || !ImageList_GetIconSize(images, &cx, &cy) || cx != cy) return -1;
  return cx;
}

// Returns the height the font was created with. A negative value asks for a character height in
// pixels, which is why the tests compare with a negated scaled size.
int FontHeight(HWND window) {
  LOGFONTA font = {};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof(font), &font);
  return font.lfHeight;
}

class Scaled : public ::testing::Test {
 protected:
  // The scaling is looked up from dpi, so dpi has to stay declared before it: members are
  // initialised in the order of declaration.
  Scaled() : dpi(ExpectedDpi()), scaling(ScalingFor(dpi)) {}
  ~Scaled() override {
    // The about box was created on the main window's handle, so it goes first, while that handle
    // still exists.
    about.reset();
    window.reset();
    // The window's end asks the loop to end; the next test's boxes must not
    // find that request waiting.
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // The order matters: the about box needs the main window's handle, and the main window is given
  // the box before it is shown. The pause lets painting settle before a test measures or takes a
  // picture.
  void Start() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    window =
        std::make_unique<Win32MainWindow>(instance, ApplicationInfo{}, fileSystem, workspace, hive);
    ASSERT_TRUE(window->Create());
    about = std::make_unique<Win32AboutBox>(instance);
    ASSERT_TRUE(about->Create(window->Handle()));
    window->SetAboutBox(about.get());
    window->Show(SW_SHOWNORMAL);
    Pump(400);
  }
  HWND Main() const { return window->Handle(); }
  // Looks among the main window's direct children by caption, so the result is null if the label's
  // text differs or it sits inside another control.
  HWND nameLabel() const { return FindWindowExA(Main(), nullptr, "STATIC", kNameLabelCaption); }
  int Scale(int pixels) const { return ScaleToDpi(pixels, static_cast<UINT>(dpi)); }

  const int dpi;
  const Scaling* const scaling;
  MemoryHive hive;
  Win32FileSystem fileSystem;
  Win32Workspace workspace;
  // Declared after the hive, file system and workspace it is built from, so these outlive it.
  std::unique_ptr<Win32MainWindow> window;
  std::unique_ptr<Win32AboutBox> about;
};

TEST_F(Scaled, MainWindowStartsAtTheScalingWithGlyphsMadeForIt) {
  // Stops here because the glyph check below reads through the pointer.
  ASSERT_NE(scaling, nullptr) << "no expectations for " << dpi << " DPI";
  // The variable says what the scaling should be and SystemDpi what it is. If they differ, every
  // size below would be judged by the wrong measure.
  ASSERT_EQ(static_cast<int>(SystemDpi()), dpi) << "Wine runs at the scaling the test command set";
  Start();
  ASSERT_TRUE(IsWindowVisible(Main()));
  EXPECT_EQ(window->Dpi(), dpi);
  EXPECT_EQ(GlyphSize(window->Toolbar()), scaling->glyph);
  const RECT outer = ScreenRect(Main());
  EXPECT_EQ(outer.right - outer.left, Scale(kMainFormBounds.width));
  EXPECT_EQ(outer.bottom - outer.top, Scale(kMainFormBounds.height));
  EXPECT_EQ(FontHeight(window->nameBox()), -Scale(kMainFormFontPixels));
  Screenshot(Main(), "win_main_dpi" + std::to_string(dpi));
}

TEST_F(Scaled, NothingIsCutOff) {
  Start();
  const RECT client = ClientRectOnScreen(Main());
  HWND toolbar = window->Toolbar();
  const RECT bar = ClientRectOnScreen(toolbar);
  // The height of a text extent is the font's line height whatever the letters are, so one caption
  // serves for every button.
  const int captionHeight = TextExtent(toolbar, "Select Files").cy;
  const int buttons = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < buttons; ++i) {
    TBBUTTON button = {};
    SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
    // A separator has neither glyph nor caption, so the height check would not fit it.
    if (button.fsStyle & BTNS_SEP) continue;
    RECT r;
    SendMessageA(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    // The toolbar reports button rectangles in its own client coordinates, while bar is in screen
    // coordinates.
    MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(Inside(r, bar)) << "button " << i;
    // A button must hold its glyph with the caption's height added, so at 96 DPI at least 16
    // pixels plus one line. For a DPI without a row the bound is 0 and only the position counts.
    EXPECT_GE(r.bottom - r.top, scaling != nullptr ? scaling->glyph + captionHeight : 0)
        << "button " << i;
  }
  EXPECT_TRUE(Inside(bar, client));

  HWND label = nameLabel();
  ASSERT_NE(label, nullptr);
  const RECT labelRect = ScreenRect(label);
  const RECT edit = ScreenRect(window->nameBox());
  const RECT list = ScreenRect(window->fileList().Handle());
  EXPECT_GE(labelRect.right - labelRect.left, TextExtent(label, kNameLabelCaption).cx);
  EXPECT_LE(labelRect.right, edit.left);
  EXPECT_GE(edit.bottom - edit.top, TextExtent(window->nameBox(), "Hg").cy);
  EXPECT_TRUE(Inside(edit, client));
  EXPECT_GE(list.top, edit.bottom);
  EXPECT_TRUE(Inside(list, client));
  // More than ten lines must stay visible, so larger text and buttons may not squeeze the list
  // away.
  EXPECT_GT(list.bottom - list.top, 10 * window->fileList().LineHeight());
}

TEST_F(Scaled, AboutBoxIsTheDesignScaled) {
  Start();
  // The call has to return while the box is still open, as the measuring follows on the same
  // thread.
  window->Form().AboutClick();
  Pump(300);
  // The design gives the box's client size, so frame and title bar are left out, unlike the main
  // form, whose outer size is checked.
  const RECT box = ClientRectOnScreen(about->Handle());
  EXPECT_EQ(box.right - box.left, Scale(kAboutClientWidth));
  EXPECT_EQ(box.bottom - box.top, Scale(kAboutClientHeight));
  const RECT panel = about->ItemRect("InnerPanel");
  for (const char* item : {"TitleLabel", "VersionLabel", "FreewareLabel", "EmailEdit",
                           "WebAddressEdit", "ProgramIcon"})
    EXPECT_TRUE(Inside(about->ItemRect(item), panel)) << item;
  Screenshot(about->Handle(), "win_about_dpi" + std::to_string(dpi));
}

// Another scaling than the one the run is at, as on a second monitor.
int OtherDpi(int dpi) { return dpi == 192 ? 96 : 192; }

TEST_F(Scaled, MovedToAMonitorOfAnotherScalingTheWindowsLayThemselvesOutAgain) {
  Start();
  const int other = OtherDpi(dpi);
  RECT suggested = {40, 30, 40 + ScaleToDpi(kMainFormBounds.width, other),
                    30 + ScaleToDpi(kMainFormBounds.height, other)};
  // The low and high words carry the horizontal and vertical DPI, and the last parameter the
  // suggested rectangle. Sending runs the handler before the call returns, so no pumping is
  // needed.
  SendMessageA(Main(), WM_DPICHANGED, MAKEWPARAM(other, other),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(window->Dpi(), other);
  EXPECT_EQ(GlyphSize(window->Toolbar()), ScaleToDpi(kToolImageSize, other));
  const RECT outer = ScreenRect(Main());
  EXPECT_EQ(outer.left, suggested.left);
  EXPECT_EQ(outer.right - outer.left, suggested.right - suggested.left);
  EXPECT_EQ(outer.bottom - outer.top, suggested.bottom - suggested.top);
  EXPECT_EQ(FontHeight(window->nameBox()), -ScaleToDpi(kMainFormFontPixels, other));
  const RECT edit = ScreenRect(window->nameBox());
  EXPECT_EQ(edit.bottom - edit.top, ScaleToDpi(kNameBoxBounds.height, other));
  EXPECT_LE(ScreenRect(nameLabel()).right, edit.left);

  // An empty rectangle on purpose: the sizes expected below can then come only from the design and
  // the new DPI, not from the suggestion.
  RECT aboutPlace = {10, 10, 10, 10};
  SendMessageA(about->Handle(), WM_DPICHANGED, MAKEWPARAM(other, other),
               reinterpret_cast<LPARAM>(&aboutPlace));
  const RECT box = ClientRectOnScreen(about->Handle());
  EXPECT_EQ(box.right - box.left, ScaleToDpi(kAboutClientWidth, other));
  EXPECT_EQ(box.bottom - box.top, ScaleToDpi(kAboutClientHeight, other));
}

// How wide a box's OK button is before and after a move to a monitor of
// another scaling; the driver presses Escape afterwards.
struct ButtonWidths {
  int before = 0;
  int after = 0;
};

// The returned function runs later, while the box is open. It writes through a reference, so
// widths must outlive the driver, but keeps its own copy of the screenshot name, which is a
// temporary at the calls.
std::function<void(HWND)> MeasureAcrossDpiChange(ButtonWidths& widths, int other,
                                                 const std::string& screenshot) {
  return [&widths, other, screenshot](HWND box) {
    Sleep(200);
    Screenshot(box, screenshot);
    auto width = [box] {
      const RECT r = ScreenRect(GetDlgItem(box, IDOK));
      return static_cast<int>(r.right - r.left);
    };
    widths.before = width();
    // The box is offered the place it already has, so the suggestion itself gives the button no
    // reason to change width.
    RECT place = ScreenRect(box);
    SendMessageA(box, WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&place));
    widths.after = width();
    // Closes the box, so that the modal call in the test can return.
    PressKey(box, VK_ESCAPE);
  };
}

TEST_F(Scaled, MessageBoxAndInputBoxFollowTheScaling) {
  const int other = OtherDpi(dpi);
  ButtonWidths message;
  MessageArgs error;
  error.type = MessageType::Error;
  error.title = "Error";
  error.text = "Could not rename C:\\Pictures\\IMG_0412.JPG";
  error.buttons = {Button::OK};
  {
    // The driver must exist before the box opens, because ShowMessageDialog does not return until
    // the box is closed.
    DialogDriver driver(error.title, MeasureAcrossDpiChange(
                                         message, other, "win_message_dpi" + std::to_string(dpi)));
    ShowMessageDialog(nullptr, error);
    ASSERT_TRUE(driver.Found());
  }
  EXPECT_EQ(message.before, Scale(75));
  EXPECT_EQ(message.after, ScaleToDpi(75, static_cast<UINT>(other)));

  ButtonWidths input;
  InputArgs prompt;
  prompt.caption = "Number from";
  prompt.prompt = "Starting number";
  prompt.text = "1";
  {
    DialogDriver driver(prompt.caption, MeasureAcrossDpiChange(
                                            input, other, "win_input_dpi" + std::to_string(dpi)));
    ShowInputBox(nullptr, prompt);
    ASSERT_TRUE(driver.Found());
  }
  // Laid out in dialog units of a font made for the scaling: the buttons
  // grow with it, give or take the rounding of the font's size.
  ASSERT_GT(input.before, 0);
  // From 96 to 192 DPI the ratio must be 2 give or take 0.3; from 192 to 96 it must be 0.5 give or
  // take 0.075.
  EXPECT_NEAR(static_cast<double>(input.after) / input.before, static_cast<double>(other) / dpi,
              0.15 * other / dpi);
}

}  // namespace
}  // namespace tavorin::testing
