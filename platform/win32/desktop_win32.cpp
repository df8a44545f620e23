/*
 * Implements the desktop services on Win32: clipboard, key injection, shell launch and message
 * boxes. Clipboard work follows one order: open with retries, empty before writing, hand over the
 * data, close. The recurring rule is ownership, because a handle belongs to the system once
 * SetClipboardData accepts it and must be freed here otherwise.
 */
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstring>

#include "platform/desktop.h"
#include "platform/win32/wide.h"

namespace kal::platform {

namespace {

using win32::Narrow16;
using win32::Wide;

// The clipboard is one per desktop; another program may hold it for a moment.
bool OpenClipboardPatiently(HWND owner) {
  // Gives up after ten tries with 10 ms pauses, so a caller can be blocked for about 100 ms.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

// SetClipboardData needs an owner window after EmptyClipboard; a message-only one will do.
class ClipboardOwner {
 public:
  ClipboardOwner()
      : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr)) {}
  ~ClipboardOwner() {
    if (window_) DestroyWindow(window_);
  }
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;
  HWND Get() const { return window_; }

 private:
  HWND window_;
};

// Hands `data` to the clipboard as its only content; frees it when the clipboard does not take
// it (a memory block for CF_DIB, a bitmap for CF_BITMAP).
bool PutOnClipboard(UINT format, HANDLE data) {
  // Declared first so that the window outlives the open clipboard and is destroyed only on return.
  ClipboardOwner owner;
  bool stored = false;
  if (owner.Get() && OpenClipboardPatiently(owner.Get())) {
    // If the clipboard is emptied but refuses the data, the earlier content is already gone.
    if (EmptyClipboard()) stored = SetClipboardData(format, data) != nullptr;
    CloseClipboard();
  }
  // Covers a failed open as well, so callers must not use or free the handle after this call,
  // whatever the result. GDI bitmaps and global memory need different release calls.
  if (!stored) {
    if (format == CF_BITMAP) {
      DeleteObject(data);
    } else {
      GlobalFree(data);
    }
  }
  return stored;
}

class SystemDesktop final : public Desktop {
 public:
  std::optional<std::u16string> ReadClipboardText() override {
    // Checking the format first avoids waiting for the clipboard when it holds no text. Reading
    // needs no owner window.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboardPatiently(nullptr)) {
      return std::nullopt;
    }
    std::optional<std::u16string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
        // Bounded by the block: a producer may have left out the terminator.
        const size_t capacity = GlobalSize(data) / sizeof(wchar_t);
        size_t length = 0;
        while (length < capacity && chars[length] != L'\0') ++length;
        // Copies the text while the block is locked; the handle stays the clipboard's property and
        // is not freed.
        text = Narrow16(std::wstring_view(chars, length));
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return text;
  }

  bool WriteClipboardText(const std::u16string& text) override {
    ClipboardOwner owner;
    if (!owner.Get() || !OpenClipboardPatiently(owner.Get())) return false;
    bool stored = false;
    // One extra unit for the terminator CF_UNICODETEXT requires: "ab" takes 6 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (EmptyClipboard()) {
      // SetClipboardData expects a movable block, which has to be locked to get an address and
      // unlocked before it is handed over.
      if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* target = GlobalLock(block)) {
          std::memcpy(target, text.c_str(), bytes);
          GlobalUnlock(block);
          // On success the clipboard owns the block.
          stored = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        if (!stored) GlobalFree(block);
      }
    }
    CloseClipboard();
    return stored;
  }

  bool WriteClipboardPicture(int width, int height, std::span<const uint32_t> pixels) override {
    // Dividing avoids an overflow that width times height could cause: for 3 by 4, 11 pixels give
    // 3 rows and are refused, 12 give 4 and pass. The width test comes first, so the division
    // never sees zero.
    if (width <= 0 || height <= 0 ||
        pixels.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
      return false;
    }
    // A packed 32-bit device-independent bitmap, bottom row first as readers expect.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t bytes = sizeof(BITMAPINFOHEADER) + rowBytes * static_cast<size_t>(height);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return false;
    auto* target = static_cast<uint8_t*>(GlobalLock(block));
    if (!target) {
      GlobalFree(block);
      return false;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    // A positive height marks the rows as bottom-up, matching the copy order below.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<size_t>(height));
    std::memcpy(target, &header, sizeof(header));
    for (int y = 0; y < height; ++y) {
      // Flips the rows: with height 3, source row 0 lands in row 2 and source row 2 directly after
      // the header.
      std::memcpy(target + sizeof(header) + rowBytes * static_cast<size_t>(height - 1 - y),
                  pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), rowBytes);
    }
    GlobalUnlock(block);
    // Passes on ownership of the block, so there is nothing to free here.
    return PutOnClipboard(CF_DIB, block);
  }

  bool WriteClipboardBitmapFile(const std::u16string& path) override {
    const std::wstring widePath = Wide(path);
    // Zero sizes without LR_DEFAULTSIZE keep the picture's own dimensions.
    HANDLE bitmap = LoadImageW(nullptr, widePath.c_str(), IMAGE_BITMAP, 0, 0,
                               LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!bitmap) return false;
    return PutOnClipboard(CF_BITMAP, bitmap);
  }

  void InjectKeys(const std::vector<KeyStroke>& keys) override {
    if (keys.empty()) return;
    // The elements start zeroed, and a zero time lets the system stamp each event itself.
    std::vector<INPUT> inputs(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      INPUT& input = inputs[i];
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = keys[i].virtualKey;
      input.ki.wScan = keys[i].scanCode;
      input.ki.dwFlags =
          (keys[i].keyUp ? KEYEVENTF_KEYUP : 0) | (keys[i].extended ? KEYEVENTF_EXTENDEDKEY : 0);
    }
    // One call for the whole batch keeps other keyboard or mouse input from slipping in between
    // the strokes.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }

  bool ShellOpen(const std::u16string& file, const std::u16string& parameters,
                 bool hidden) override {
    // Named copies keep the converted strings alive while ShellExecuteW uses their pointers.
    const std::wstring wideFile = Wide(file);
    const std::wstring wideParameters = Wide(parameters);
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wideFile.c_str(),
                      wideParameters.empty() ? nullptr : wideParameters.c_str(), nullptr,
                      hidden ? SW_HIDE : SW_SHOWNORMAL);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
  }

  MessageBoxAnswer ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                                  MessageBoxStyle style) override {
    return ShowMessageBoxWithIcon(text, caption, style, MessageBoxIcon::None);
  }
  MessageBoxAnswer ShowMessageBoxWithIcon(const std::u16string& text, const std::u16string& caption,
                                          MessageBoxStyle style, MessageBoxIcon icon) override {
    // A style other than the two tested below keeps the plain OK button. Style and icon occupy
    // separate bits, so they can be combined.
    UINT flags = MB_OK;
    if (style == MessageBoxStyle::YesNo) flags = MB_YESNO;
    if (style == MessageBoxStyle::OkCancel) flags = MB_OKCANCEL;
    if (icon == MessageBoxIcon::Information) flags |= MB_ICONINFORMATION;
    if (icon == MessageBoxIcon::Question) flags |= MB_ICONQUESTION;
    if (icon == MessageBoxIcon::Warning) flags |= MB_ICONWARNING;
    if (icon == MessageBoxIcon::Error) flags |= MB_ICONERROR;
    // Blocks until the user answers; the temporary strings last until the call returns.
    switch (MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), flags)) {
      case IDOK:
        return MessageBoxAnswer::Ok;
      case IDYES:
        return MessageBoxAnswer::Yes;
      case IDNO:
        return MessageBoxAnswer::No;
      default:
        // Also covers a box that could not be shown, where MessageBoxW returns 0.
        return MessageBoxAnswer::Cancel;
    }
  }
};

}  // namespace

std::unique_ptr<Desktop> MakeSystemDesktop() { return std::make_unique<SystemDesktop>(); }

}  // namespace kal::platform
