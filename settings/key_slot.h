// Key slots: the index under which a key character is kept in every per-key settings table.
// The numeric keypad keys, written as the full-width characters ＊＋－．／０-９ (U+FF0A to
// U+FF19, except U+FF0C), take the control-character slots 10 to 25 that no printable key uses;
// every other key uses its own code 1 to 127. Code tables pack keypad keys the same way.
#pragma once

#include <cstdint>
#include <optional>

namespace kal::settings {

// Nothing for a character that has no slot (0, above 127, or a full-width character that is not
// a keypad key, such as "，").
std::optional<uint8_t> KeySlotFromChar(char16_t c);
// As KeySlotFromChar, with 0 (the slot of no key) for a character that has none.
inline uint8_t KeySlotOrNone(char16_t c) { return KeySlotFromChar(c).value_or(0); }
// The character written for a slot: below 32 the full-width keypad form 0xFF00 + slot, else the
// slot itself; slot 0 means no key and gives 0.
char16_t CharFromKeySlot(uint8_t slot);
// The slot a character of the settings text names. As KeySlotFromChar, but a control character
// below U+0020 names none: the text writes slots below 32 in their full-width forms, so a raw
// control character read as a key would be written back as a character that names nothing.
std::optional<uint8_t> TextKeySlot(char16_t c);

}  // namespace kal::settings
