#pragma once

#include <windows.h>

#include <commctrl.h>

namespace tavorin {

// The first `count` toolbar glyphs at `size` pixels, from the strip drawn
// nearest that size (scaled down when none is drawn for it exactly).
// Nothing when a strip is missing or not what it should be.
HIMAGELIST LoadToolbarImages(HINSTANCE instance, int size, int count);

}  // namespace tavorin
