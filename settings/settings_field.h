// One field of a settings group, described once: where it lies (offset, width, the bits of a
// word it occupies), how a number reads (range), its shipped value, and how the text form reads
// and writes it (key, alias, value rule, capability, comment lines). The group views read and
// write fields through these descriptions, the text form walks the group's table of them, and
// the shipped container is filled from their shipped values.
//
// A field is typed by its group, so a field of one group cannot be read from another.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "settings/field_access.h"

namespace kal::settings {

enum class GroupId : uint8_t { Ime, Kme, Skin, Soft };

enum class FieldWidth : uint8_t {
  U8,
  U16,
  U32,
  I32,
  U64,
  Text,         // UTF-16, `chars` units including the terminator
  KeyClassBit,  // bit `mask` of every entry of the u8[256] key-class table at `offset`
};

// How the text form reads and writes a field.
enum class TextRule : uint8_t {
  None,       // no text key: run-time state, identity, window state, structured tables
  Bool,       // "是"/"否" on the field's bit; `boolRules` as in text_settings_values.h
  Choice,     // one of `choices`; written as the first choice whose bits are all set
  ChoiceSet,  // every choice whose text the value contains; written as "text," for each
  Number,     // decimal, stored modulo 256
  KeyChar,    // one key character, stored as its key slot (0 none)
  KeyList,    // key characters; the key-class bit is set on their slots and cleared elsewhere
  TextValue,  // a text, at most `textMax` characters taken from the value
  Fixed,      // written as key=`otherText`; never read (a line shown in place of another)
  Custom,     // `parse` and `format`
};

struct FieldChoice {
  std::u16string_view text{};
  uint32_t value;  // in the field's own units (after the mask's shift)
};

// Alias compared exactly (the skin group's pinyin keys must be written in lower case).
template <GroupId G>
struct Field {
  uint16_t offset = 0;  // from the start of the section, header included
  FieldWidth width = FieldWidth::U32;
  uint32_t mask = 0;   // the bits of the word the field occupies; 0 for the whole field
  uint16_t chars = 0;  // Text: size in units, terminator included
  // A number outside min..max reads as `fallback` (no range when max is 0).
  uint32_t min = 0;
  uint32_t max = 0;
  uint32_t fallback = 0;
  // The shipped value of a whole field (mask 0); bit fields ship inside their word.
  uint64_t shipped = 0;
  std::u16string_view shippedText{};

  std::u16string_view key{};
  std::u16string_view alias{};
  TextRule rule = TextRule::None;
  unsigned boolRules = 0;
  std::span<const FieldChoice> choices{};
  std::u16string_view otherText{};  // Choice, ChoiceSet, Fixed: written when no choice matches
  uint32_t otherValue = 0;          // Choice: stored for a value that names no choice
  uint16_t textMax = 0;             // Text: characters taken from a value
  uint32_t needs = 0;               // `Features` capabilities without which the key is inert
  uint32_t shownWith = 0;           // written only with these capabilities
  uint32_t shownWithout = 0;        // written only without them
  std::u16string_view before{};     // lines written in front, each ended by '\n'
  bool spaced = false;              // an empty line follows
  bool (*parse)(uint8_t* group, std::u16string_view value) = nullptr;
  std::u16string (*format)(const uint8_t* group) = nullptr;
};

template <GroupId G>
constexpr unsigned FieldShift(const Field<G>& f) {
  return f.mask == 0 ? 0u : static_cast<unsigned>(std::countr_zero(f.mask));
}

// The raw stored value of a numeric field, before mask and range.
template <GroupId G>
inline uint64_t LoadFieldWord(const uint8_t* p, const Field<G>& f) {
  switch (f.width) {
    case FieldWidth::U8:
      return LoadU8(p, f.offset);
    case FieldWidth::U16:
      return LoadU16(p, f.offset);
    case FieldWidth::U32:
    case FieldWidth::I32:
      return LoadU32(p, f.offset);
    case FieldWidth::U64:
      return LoadU64(p, f.offset);
    default:
      return 0;
  }
}

template <GroupId G>
inline void StoreFieldWord(uint8_t* p, const Field<G>& f, uint64_t value) {
  switch (f.width) {
    case FieldWidth::U8:
      return StoreU8(p, f.offset, static_cast<uint8_t>(value));
    case FieldWidth::U16:
      return StoreU16(p, f.offset, static_cast<uint16_t>(value));
    case FieldWidth::U32:
    case FieldWidth::I32:
      return StoreU32(p, f.offset, static_cast<uint32_t>(value));
    case FieldWidth::U64:
      return StoreU64(p, f.offset, value);
    default:
      return;
  }
}

// A numeric field's value: its bits shifted down, then the range applied.
template <GroupId G>
inline uint32_t ReadField(const uint8_t* p, const Field<G>& f) {
  uint32_t value = static_cast<uint32_t>(LoadFieldWord(p, f));
  if (f.mask != 0) value = (value & f.mask) >> FieldShift(f);
  if (f.max != 0 && (value < f.min || value > f.max)) value = f.fallback;
  return value;
}

// Stores a numeric field; the other bits of its word keep their values.
template <GroupId G>
inline void WriteField(uint8_t* p, const Field<G>& f, uint64_t value) {
  if (f.mask == 0) return StoreFieldWord(p, f, value);
  const uint32_t word = static_cast<uint32_t>(LoadFieldWord(p, f));
  const uint32_t bits = static_cast<uint32_t>(value << FieldShift(f)) & f.mask;
  StoreFieldWord(p, f, (word & ~f.mask) | bits);
}

}  // namespace kal::settings
