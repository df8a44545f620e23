// Key scripts: a compact text for a sequence of key presses, used by `kalime type`, `kalime
// shell` and the tests. Printable ASCII characters type themselves (upper-case letters and
// shifted symbols with Shift); "{Name}" is a named key, "{Shift}" alone a modifier tap,
// "{Ctrl+Shift+a}" a chord, "{Wait:600}" advances the clock; "{{" and "}}" type braces.
// "{Command:514:3:2}" sends a numbered window command (a and b optional, 0 when left out) as a
// click in the module's own windows does; "{Menu:3:2}" is candidate-menu item 3 on page slot 2
// (command 514; the slot is optional, 0 meaning the selected candidate).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_key_event.h"

namespace kal::host {

// Modifier keys held around a press, side-specific as a physical keyboard has them.
enum HeldModifier : uint8_t {
  kHeldLeftShift = 0x01,
  kHeldRightShift = 0x02,
  kHeldLeftControl = 0x04,
  kHeldRightControl = 0x08,
  kHeldLeftAlt = 0x10,
  kHeldRightAlt = 0x20,
};

enum class ScriptStepKind { Press, ModifierTap, Wait, WindowCommand };

struct ScriptStep {
  ScriptStepKind kind = ScriptStepKind::Press;
  std::string label;       // the script text of the step: "a", "{Enter}", "{Ctrl+Space}"
  uint8_t virtualKey = 0;  // the key pressed or tapped (generic VK for modifiers)
  uint16_t scanCode = 0;
  bool extended = false;
  uint8_t held = 0;  // HeldModifier bits, pressed before the key, released after
  uint32_t waitMilliseconds = 0;
  int command = 0, commandA = 0, commandB = 0;  // a window command and its two arguments
};

// The window command the candidate menu sends, with a = the menu item, b = the page slot.
inline constexpr int kCandidateMenuCommand = 514;
inline constexpr int kCandidateMenuItems = 9;

// Parses a whole script. On failure returns false and describes the first bad spot in error
// (for example "unknown key name {Foo} at offset 3").
bool ParseKeyScript(std::string_view script, std::vector<ScriptStep>* steps, std::string* error);

// The raw events of one step, in the order a keyboard sends them: held modifiers down, the key
// down and up, the modifiers up in reverse order. A wait and a window command have no events.
std::vector<KeyEvent> ExpandStep(const ScriptStep& step);

// A raw event stream written back as a key script, so that keys the engine injects can be shown
// the way they would be typed: each key-down with the modifiers held at that moment ("{Ctrl+v}",
// "A", "{Backspace}", "{{"), and a modifier pressed and released with no key between as a tap
// ("{RShift}"). Key-ups leave no text. A key with no name is written "{VK:5B}" (its hex code).
std::string KeyScriptText(std::span<const KeyEvent> events);

// The scan code and extended flag a US keyboard sends for a virtual key (0 when unknown).
KeyEvent KeyEventFor(uint8_t virtualKey, bool keyUp);

}  // namespace kal::host
