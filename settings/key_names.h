// Names of keys as the text form and the key-function editor show them ("a", "A", "键Enter",
// "１", "1+键Ctrl"), and their conversion to and from `KeyCode`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/key_code.h"

namespace kal::settings {

// The unshifted and shifted name of a virtual key; empty when the key has none in that half.
// A key without an unshifted name has no slot of its own and can only be bound as a
// combination.
std::u16string_view UnshiftedKeyName(uint32_t virtualKey);
std::u16string_view ShiftedKeyName(uint32_t virtualKey);

// The name in the half the Shift bit selects, or empty.
std::u16string_view KeyNameInHalf(KeyCode key);

// kNoKey when the text names no key. Modifier suffixes ("+键Ctrl", "+键左Shift", ...) may
// appear anywhere; the base key is read from the start of the text.
KeyCode ParseKeyName(std::u16string_view text);

// At most 63 characters; always reads back through ParseKeyName to the same code for keys
// that have a name.
std::u16string FormatKeyName(KeyCode key);

inline constexpr size_t kMaxKeyNameLength = 63;

}  // namespace kal::settings
