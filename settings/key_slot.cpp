/*
 * Converts key characters to table slots and back by moving the full-width keypad characters down
 * or up by 0xFF00.
 */
#include "settings/key_slot.h"

namespace kal::settings {

namespace {
constexpr char16_t kFullWidthBase = 0xFF00;
constexpr char16_t kKeypadFirst = 0xFF0A;     // ＊
constexpr char16_t kKeypadLast = 0xFF19;      // ９
constexpr char16_t kFullWidthComma = 0xFF0C;  // ， is no keypad key
}  // namespace

std::optional<uint8_t> KeySlotFromChar(char16_t c) {
  if (c >= kKeypadFirst && c <= kKeypadLast) {
    if (c == kFullWidthComma) return std::nullopt;
    // U+FF10, the full-width 0, becomes slot 16.
    return static_cast<uint8_t>(c - kFullWidthBase);
  }
  if (c >= 1 && c <= 127) return static_cast<uint8_t>(c);
  return std::nullopt;
}

std::optional<uint8_t> TextKeySlot(char16_t c) {
  // Must come first: KeySlotFromChar would accept a line feed (10), which has the same slot as ＊.
  if (c < 0x20) return std::nullopt;
  return KeySlotFromChar(c);
}

char16_t CharFromKeySlot(uint8_t slot) {
  if (slot == 0) return 0;
  if (slot < 32) return static_cast<char16_t>(kFullWidthBase + slot);
  return slot;
}

}  // namespace kal::settings
