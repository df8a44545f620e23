/*
 * Converts the engine's key strokes into one SendInput batch, which the system does not interleave
 * with other input.
 */
#include "host/win32/key_injection.h"

#include <windows.h>

#include <vector>

#include "host/host_key_event.h"

namespace kal::host::win32 {

void InjectKeyStrokes(std::span<const platform::KeyStroke> keys) {
  if (keys.empty()) return;
  // The elements start zeroed, and a zero time field makes the system supply its own time stamp.
  // Unset fields therefore need no assignment below.
  std::vector<INPUT> inputs(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const platform::KeyStroke& key = keys[i];
    WORD scan = key.scanCode;
    if (key.virtualKey == vk::kCapsLock) {
      scan = scan::kCapsLock;
    } else if (scan == 0) {
      scan = static_cast<WORD>(MapVirtualKeyW(key.virtualKey, MAPVK_VK_TO_VSC));
    }
    INPUT& input = inputs[i];
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key.virtualKey;
    input.ki.wScan = scan;
    input.ki.dwFlags =
        (key.keyUp ? KEYEVENTF_KEYUP : 0) | (key.extended ? KEYEVENTF_EXTENDEDKEY : 0);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace kal::host::win32
