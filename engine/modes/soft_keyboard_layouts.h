// The soft keyboard's keys and its thirteen layouts: which virtual key each of the 60 keys of the
// picture stands for, which typed keys map to a key, and the characters each layout puts on the
// 58 keys that can carry one. Both the hosts' key test and the soft keyboard's window read them.
#pragma once

#include <cstdint>

namespace kal::engine {

inline constexpr int kSoftKeyCount = 60;      // keys of the picture, 0..59
inline constexpr int kSoftKeyPairCount = 58;  // keys 0..57 may carry characters
inline constexpr int kSoftKeyboardLayouts = 13;
inline constexpr int kPcLayout = 1;  // types the keys as they are
inline constexpr int kSoftKeyShift = 41;

// One key's characters; 0 means none.
struct SoftKeyPair {
  char16_t normal = 0;
  char16_t shifted = 0;
};

struct SoftKeyboardLayout {
  SoftKeyPair keys[kSoftKeyPairCount] = {};
};

// Layout 1..13 ("PC 键盘" … "特殊符号"); null for any other number.
const SoftKeyboardLayout* FindSoftKeyboardLayout(int layout);

// The virtual key a click on key 0..59 sends; 0 outside that range.
uint8_t SoftKeyVirtualKey(int key);

// The key of a typed character key (the 47 keys that type characters on a PC keyboard); -1 for
// every other virtual key.
int SoftKeyForVirtualKey(uint8_t virtualKey);

// What a typed key gives on a layout (the shifted character while Shift is down); 0 when the
// layout, the key or the slot has none. A space in a slot counts as none.
char16_t SoftKeyCharacter(int layout, uint8_t virtualKey, bool shift);

}  // namespace kal::engine
