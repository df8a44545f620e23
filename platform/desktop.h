// Side effects of the user's desktop that the engine triggers: clipboard, injected keys, shell
// open, message boxes. The engine talks to this interface only, so a command-line host can
// record the effects instead of performing them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kal::platform {

struct KeyStroke {
  uint16_t virtualKey = 0;
  uint16_t scanCode = 0;
  bool keyUp = false;
  bool extended = false;
};

enum class MessageBoxStyle { Ok, YesNo, OkCancel };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No };
enum class MessageBoxIcon { None, Information, Question, Warning, Error };

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual std::optional<std::u16string> ReadClipboardText() = 0;
  virtual bool WriteClipboardText(const std::u16string& text) = 0;
  // Pictures for the clipboard. Desktops without pictures (recorders, headless) need not
  // override: nothing is placed. Pixels are 0xAARRGGBB, top row first.
  virtual bool WriteClipboardPicture(int width, int height, std::span<const uint32_t> pixels) {
    (void)width;
    (void)height;
    (void)pixels;
    return false;
  }
  // A bitmap (.bmp) file, loaded as the system loads bitmaps.
  virtual bool WriteClipboardBitmapFile(const std::u16string& path) {
    (void)path;
    return false;
  }
  virtual void InjectKeys(const std::vector<KeyStroke>& keys) = 0;
  // Opens a program, document or address; hidden starts the program without a window.
  virtual bool ShellOpen(const std::u16string& file, const std::u16string& parameters,
                         bool hidden) = 0;
  virtual MessageBoxAnswer ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                                          MessageBoxStyle style) = 0;
  // The same with an icon. Desktops that show no icons (recorders, headless) need not override:
  // the box is then shown without one.
  virtual MessageBoxAnswer ShowMessageBoxWithIcon(const std::u16string& text,
                                                  const std::u16string& caption,
                                                  MessageBoxStyle style, MessageBoxIcon icon) {
    (void)icon;
    return ShowMessageBox(text, caption, style);
  }
};

// The real desktop of this platform (on POSIX: no clipboard, keys and boxes are no-ops).
std::unique_ptr<Desktop> MakeSystemDesktop();

}  // namespace kal::platform
