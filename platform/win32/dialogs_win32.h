#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/prompter.h"
#include "platform/win32/win32_api.h"
#include "ui/form_view.h"

namespace tavorin {

// A message box of our own, because the system's has no "&Yes" + "Cancel"
// pair: the type's icon, the text, the buttons in the given order with the
// default one focused, Escape and the close box answering escapeButton.
// Modal to `owner`, which stays disabled while the box is up; centred on the
// owner's screen.
Button ShowMessageDialog(HWND owner, const MessageArgs& args);

// The single-line input box: caption, prompt, the text wholly selected, at
// most args.maxLength characters, "OK" (Enter) and "Cancel" (Escape).
std::optional<std::string> ShowInputBox(HWND owner, const InputArgs& args);

// Room for the names of a few thousand files at once; the system dialog's
// usual few kilobytes turn a big selection into a silent cancel.
inline constexpr std::size_t kOpenBufferChars = 1u << 20;

// The multi-select Open dialog. Leaves the working directory at the folder
// the files came from.
OpenResult ShowOpenDialog(HWND owner, const OpenArgs& args,
                          std::size_t bufferChars = kOpenBufferChars);

// Splits what an explorer-style multi-select Open dialog leaves in its buffer:
// either one full path, or the folder followed by NUL-separated names, ended
// by two NULs. Nothing when the text runs to the end of the buffer unended:
// then it was cut, and any name in it may be only part of one.
std::optional<std::vector<std::string>> ParseOpenFileNames(const char* buffer, std::size_t size);

// Control IDs of the message dialog's buttons, so a test can find them.
int ButtonControlId(Button button);

// The window class and title of the boxes, for tests that look for them.
inline constexpr char kDialogClass[] = "#32770";

}  // namespace tavorin
