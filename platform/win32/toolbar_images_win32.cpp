#include "platform/win32/toolbar_images_win32.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/win32/resource_ids.h"

namespace tavorin {

namespace {

struct ToolbarStrip {
  int glyphSize;
  int resource;
};
// Drawn for the glyph sizes of 100, 125, 150 and 200 % scaling.
constexpr ToolbarStrip kToolbarStrips[] = {
    {16, IDB_TOOLBAR_16PX}, {20, IDB_TOOLBAR_20PX}, {24, IDB_TOOLBAR_24PX}, {32, IDB_TOOLBAR_32PX}};

// The strip drawn for `size`, else the next larger one to scale down (a
// smaller one scaled up would blur), else the largest.
const ToolbarStrip& StripFor(int size) {
  for (const ToolbarStrip& strip : kToolbarStrips)
    if (strip.glyphSize >= size) return strip;
  return kToolbarStrips[std::size(kToolbarStrips) - 1];
}

// Scales one square glyph of straight-alpha pixels by area averaging: each
// target pixel is the mean of the source area it covers, weighted by alpha
// so that transparent pixels lend no colour to the edges.
void ScaleGlyph(const std::uint32_t* source, int sourceStride, int sourceSize,
                std::uint32_t* target, int targetSize) {
  const double step = static_cast<double>(sourceSize) / targetSize;
  for (int ty = 0; ty < targetSize; ++ty) {
    for (int tx = 0; tx < targetSize; ++tx) {
      const double x0 = tx * step, x1 = x0 + step, y0 = ty * step, y1 = y0 + step;
      double sum[4] = {}, area = 0;
      for (int sy = static_cast<int>(y0); sy < sourceSize && sy < y1; ++sy) {
        const double h = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < sourceSize && sx < x1; ++sx) {
          const double w = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) * h;
          const std::uint32_t pixel = source[sy * sourceStride + sx];
          const double alpha = (pixel >> 24) / 255.0;
          sum[0] += w * alpha * (pixel & 0xFF);
          sum[1] += w * alpha * ((pixel >> 8) & 0xFF);
          sum[2] += w * alpha * ((pixel >> 16) & 0xFF);
          sum[3] += w * alpha;
          area += w;
        }
      }
      std::uint32_t out = 0;
      if (sum[3] > 0) {
        const auto channel = [&](int i) {
          return static_cast<std::uint32_t>(std::clamp(sum[i] / sum[3] + 0.5, 0.0, 255.0));
        };
        const auto alpha =
            static_cast<std::uint32_t>(std::clamp(sum[3] / area * 255 + 0.5, 0.0, 255.0));
        out = alpha << 24 | channel(2) << 16 | channel(1) << 8 | channel(0);
      }
      target[ty * targetSize + tx] = out;
    }
  }
}

// Glyph `index` of a 32-bit strip with straight alpha, at `size` pixels, as
// an icon: icons are the one kind of image whose alpha every image list
// draws alike. Nothing when the strip is not what it should be; never a
// read past its edge.
HICON GlyphIcon(HBITMAP strip, int glyphSize, int index, int size) {
  DIBSECTION section = {};
  if (GetObjectA(strip, sizeof(section), &section) != sizeof(section) ||
      section.dsBm.bmBitsPixel != 32 || section.dsBm.bmBits == nullptr ||
      section.dsBm.bmHeight < glyphSize || section.dsBm.bmWidth < (index + 1) * glyphSize)
    return nullptr;
  // Top-down copy of the glyph's square.
  std::vector<std::uint32_t> glyph(static_cast<std::size_t>(glyphSize) * glyphSize);
  const auto* source = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
  const int stride = section.dsBm.bmWidthBytes / 4;
  const bool bottomUp = section.dsBmih.biHeight > 0;
  for (int y = 0; y < glyphSize; ++y) {
    const int sourceRow = bottomUp ? section.dsBm.bmHeight - 1 - y : y;
    std::copy_n(source + sourceRow * stride + index * glyphSize, glyphSize,
                glyph.begin() + static_cast<std::ptrdiff_t>(y) * glyphSize);
  }

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (color == nullptr) return nullptr;
  auto* target = static_cast<std::uint32_t*>(bits);
  if (size == glyphSize)
    std::copy(glyph.begin(), glyph.end(), target);
  else
    ScaleGlyph(glyph.data(), glyphSize, glyphSize, target, size);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO icon = {};
  icon.fIcon = TRUE;
  icon.hbmColor = color;
  icon.hbmMask = mask;
  HICON result = CreateIconIndirect(&icon);
  DeleteObject(color);
  DeleteObject(mask);
  return result;
}

}  // namespace

HIMAGELIST LoadToolbarImages(HINSTANCE instance, int size, int count) {
  const ToolbarStrip& choice = StripFor(size);
  auto* strip = static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(choice.resource),
                                                IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (strip == nullptr) return nullptr;
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, count, 0);
  bool complete = list != nullptr;
  for (int i = 0; complete && i < count; ++i) {
    HICON icon = GlyphIcon(strip, choice.glyphSize, i, size);
    complete = icon != nullptr && ImageList_AddIcon(list, icon) == i;
    if (icon != nullptr) DestroyIcon(icon);
  }
  DeleteObject(strip);
  if (complete) return list;
  if (list != nullptr) ImageList_Destroy(list);
  return nullptr;
}

}  // namespace tavorin
