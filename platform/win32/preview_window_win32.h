#pragma once

#include "core/preview.h"
#include "platform/win32/win32_api.h"

namespace tavorin {

// The preview window's class name and its list's control ID, for tests.
inline constexpr char kPreviewClass[] = "TavorinPreview";
inline constexpr int kPreviewListId = 101;

// Shows what the rename would do, modal to `owner`, in a list view that
// asks for the text of the rows it shows only (LVS_OWNERDATA), so 100,000
// rows open as fast as ten. Returns when the user closes it.
void ShowPreviewWindow(HINSTANCE instance, HWND owner, const Preview& preview, HFONT font, int dpi);

}  // namespace tavorin
