// Record operations shared with the other programs: packing codes, and the comparators that fix
// the order of every table.
//
// A "length-prefixed" string is one length byte followed by that many bytes. A code field is a
// length-prefixed code, followed (in entry records) by a length-prefixed phrase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kal::store {

// Packed code bytes without their length byte.
using Key = std::span<const uint8_t>;

// Compares two code fields; negative, zero or positive. The first argument is the record of the
// table, the second the key being searched for.
using Comparator = int (*)(const uint8_t* a, const uint8_t* b);

// Packs a code: the keypad forms U+FF0A..U+FF19 become U+000A..U+0019, then UTF-8.
// With out == nullptr returns the bytes packing needs (may exceed 250). With an out buffer writes
// the length byte and the bytes and returns their number; 0 when they exceed 250 bytes or do not
// fit in capacity (which counts the length byte). A code of more than 250 units cannot be packed.
size_t PackCode(std::u16string_view codeText, uint8_t* out, size_t capacity);

// Unpacks code bytes (at most 250 are read): UTF-8 to UTF-16, units below U+0020 back to
// U+FF0A..U+FF19. Writes at most capacity - 1 units and a terminating zero; returns the units
// written (without the zero). capacity 0 writes nothing.
size_t UnpackCode(Key code, char16_t* out, size_t capacity);
// Same for a length-prefixed code.
size_t UnpackCode(const uint8_t* lengthPrefixed, char16_t* out, size_t capacity);
std::u16string UnpackCodeText(Key code);

// Unsigned byte order; a proper prefix sorts first. Returns -1, 0 or 1.
int CompareKeyBytes(std::span<const uint8_t> a, std::span<const uint8_t> b);
// The same on two length-prefixed strings.
int CompareKeys(const uint8_t* a, const uint8_t* b);

// Codes first, then phrases. A phrase of length L >= 4 whose byte L - 3 is zero carries a
// three-byte trailer that does not belong to the word: it is compared without the trailer, and
// when the rest is equal the phrase with the trailer is greater.
int CompareEntryParts(std::span<const uint8_t> codeA, std::span<const uint8_t> phraseA,
                      std::span<const uint8_t> codeB, std::span<const uint8_t> phraseB);
// The same on two code fields (length-prefixed code, then length-prefixed phrase).
int CompareEntries(const uint8_t* a, const uint8_t* b);
// CompareEntries on two whole records (after their flags words).
int CompareRecords(const uint8_t* a, const uint8_t* b);

}  // namespace kal::store
