// The screen for the Wine tests that look at the module's windows: a program's windows found by
// class, and the screen (with every layered window on it) read back as 24-bit pixels.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kal::wine_test {

struct WindowSearch {
  DWORD process = 0;
  HWND window = nullptr;
  const wchar_t* className = nullptr;
};

inline BOOL CALLBACK FindProcessWindow(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<WindowSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (process == found->process && std::wstring(name) == found->className &&
      IsWindowVisible(window)) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

// A visible top-level window of that class in that process, waited for; null when none came.
inline HWND WaitForProcessWindow(DWORD process, const wchar_t* className, DWORD milliseconds) {
  WindowSearch found{process, nullptr, className};
  const ULONGLONG end = GetTickCount64() + milliseconds;
  do {
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&found));
    if (!found.window) Sleep(50);
  } while (!found.window && GetTickCount64() < end);
  return found.window;
}

// A rectangle of the screen, bottom-up rows of blue, green, red as in a BMP file.
struct ScreenCapture {
  int width = 0;
  int height = 0;
  DWORD stride = 0;
  std::vector<BYTE> pixels;

  // Blue, green, red of the pixel at (x, y) from the top left; all -1 outside.
  void At(int x, int y, int out[3]) const {
    out[0] = out[1] = out[2] = -1;
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const BYTE* p = &pixels[static_cast<size_t>(height - 1 - y) * stride + x * 3];
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
  }
};

inline ScreenCapture CaptureScreen(const RECT& rect) {
  ScreenCapture capture;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return capture;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, previous);

  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  capture.stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  capture.pixels.resize(capture.stride * static_cast<DWORD>(height));
  const int lines = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), capture.pixels.data(),
                              reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (lines == height) {
    capture.width = width;
    capture.height = height;
  } else {
    capture.pixels.clear();
  }
  return capture;
}

// The artifact file of one state beside `base` ("x.bmp" → "x_STATE.bmp").
inline std::wstring Artifact(const std::wstring& base, const wchar_t* state) {
  std::wstring file = base;
  file.insert(file.size() - 4, std::wstring(L"_") + state);
  return file;
}

// Writes the capture as a 24-bit BMP file, making its folder when missing.
inline bool SaveBmp(const ScreenCapture& capture, const std::wstring& file) {
  if (capture.width <= 0) return false;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = capture.width;
  header.biHeight = capture.height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  BITMAPFILEHEADER fileHeader{};
  fileHeader.bfType = 0x4D42;  // "BM"
  fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(header);
  fileHeader.bfSize = fileHeader.bfOffBits + static_cast<DWORD>(capture.pixels.size());
  const size_t slash = file.find_last_of(L'\\');
  if (slash != std::wstring::npos) CreateDirectoryW(file.substr(0, slash).c_str(), nullptr);
  HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(out, &fileHeader, sizeof(fileHeader), &written, nullptr) &&
                  WriteFile(out, &header, sizeof(header), &written, nullptr) &&
                  WriteFile(out, capture.pixels.data(), static_cast<DWORD>(capture.pixels.size()),
                            &written, nullptr);
  CloseHandle(out);
  return ok;
}

}  // namespace kal::wine_test
