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

// Windows virtual-key codes the hosts, their key scripts and the engine's injected keys use.
namespace vk {
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kEnter = 0x0D;
inline constexpr uint8_t kShift = 0x10;
inline constexpr uint8_t kControl = 0x11;
inline constexpr uint8_t kAlt = 0x12;
inline constexpr uint8_t kCapsLock = 0x14;
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kSpace = 0x20;
inline constexpr uint8_t kPageUp = 0x21;
inline constexpr uint8_t kPageDown = 0x22;
inline constexpr uint8_t kEnd = 0x23;
inline constexpr uint8_t kHome = 0x24;
inline constexpr uint8_t kLeft = 0x25;
inline constexpr uint8_t kUp = 0x26;
inline constexpr uint8_t kRight = 0x27;
inline constexpr uint8_t kDown = 0x28;
inline constexpr uint8_t kDelete = 0x2E;
inline constexpr uint8_t kNumpad0 = 0x60;
inline constexpr uint8_t kMultiply = 0x6A;
inline constexpr uint8_t kAdd = 0x6B;
inline constexpr uint8_t kSubtract = 0x6D;
inline constexpr uint8_t kDecimal = 0x6E;
inline constexpr uint8_t kDivide = 0x6F;
inline constexpr uint8_t kF1 = 0x70;
inline constexpr uint8_t kLeftShift = 0xA0;
inline constexpr uint8_t kRightShift = 0xA1;
inline constexpr uint8_t kLeftControl = 0xA2;
inline constexpr uint8_t kRightControl = 0xA3;
inline constexpr uint8_t kLeftAlt = 0xA4;
inline constexpr uint8_t kRightAlt = 0xA5;
inline constexpr uint8_t kOemPeriod = 0xBE;
// The key the engine injects after its Backspaces to say "now put the replacement text".
inline constexpr uint8_t kEraseMarker = 0x07;
}  // namespace vk

// Scan codes (set 1) of the modifier keys, where the right-hand Ctrl and Alt carry the extended
// flag, and of the keys the engine injects.
namespace scan {
inline constexpr uint16_t kLeftShift = 0x2A;
inline constexpr uint16_t kRightShift = 0x36;
inline constexpr uint16_t kControl = 0x1D;
inline constexpr uint16_t kAlt = 0x38;
inline constexpr uint16_t kCapsLock = 0x3A;
// The arrows are extended keys.
inline constexpr uint16_t kLeftArrow = 0x4B;
}  // namespace scan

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
