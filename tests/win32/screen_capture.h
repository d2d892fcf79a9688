/*
 * Copies a rectangle of the screen into a memory bitmap, has GDI convert that to 24-bit rows, and
 * writes them to a file behind the two BMP headers. An empty rectangle returns false before
 * anything is created.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/win32/win32_api.h"

namespace tavorin::testing {

// Saves what the screen shows in `area` as a 24-bit BMP file.
inline bool SaveBitmap(const RECT& area, const std::string& path) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  // GetDIBits needs the bitmap to be selected into no device context.
  SelectObject(memory, old);
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // BMP rows are padded to four bytes: a width of 5 takes 15 bytes, stored as 16.
  const DWORD stride = ((width * 3 + 3) / 4) * 4;
  std::vector<char> bits(stride * height);
  // At 24 bits there is no colour table, so the bare header serves as the BITMAPINFO.
  GetDIBits(memory, bitmap, 0, height, bits.data(), reinterpret_cast<BITMAPINFO*>(&header),
            DIB_RGB_COLORS);
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
  HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  const bool saved =
      out != INVALID_HANDLE_VALUE && WriteFile(out, &file, sizeof(file), &written, nullptr) &&
      WriteFile(out, &header, sizeof(header), &written, nullptr) &&
      WriteFile(out, bits.data(), static_cast<DWORD>(bits.size()), &written, nullptr);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return saved;
}

}  // namespace tavorin::testing
