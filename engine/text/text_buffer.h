// Small text conversions into fixed buffers: the per-key path must not allocate.
#pragma once

#include <cstdint>

namespace kal::engine {

// UTF-8 to UTF-16 into out (at most capacity units, no terminator written); invalid sequences
// become U+FFFD. Stops before a character that does not fit whole. Returns the units written.
int DecodeUtf8(const uint8_t* bytes, int length, char16_t* out, int capacity);
// UTF-16 to UTF-8 (lone surrogates become U+FFFD); stops before a character that does not fit.
int EncodeUtf8(const char16_t* text, int length, uint8_t* out, int capacity);
// Characters (not continuation bytes) in UTF-8 text.
int CountUtf8Chars(const uint8_t* bytes, int length);
// Copies at most capacity units; returns the units copied.
int CopyUnits(const char16_t* from, int length, char16_t* out, int capacity);

}  // namespace kal::engine
