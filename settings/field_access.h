// Little-endian loads and stores and bounded UTF-16 text fields over raw group bytes. Sections
// may start at any offset in a damaged file, so every access goes through memcpy (no alignment
// assumption); callers guarantee that the field lies inside the group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kal::settings {

inline uint8_t LoadU8(const uint8_t* p, size_t offset) { return p[offset]; }

inline uint16_t LoadU16(const uint8_t* p, size_t offset) {
  return static_cast<uint16_t>(p[offset] | (p[offset + 1] << 8));
}

inline uint32_t LoadU32(const uint8_t* p, size_t offset) {
  return static_cast<uint32_t>(p[offset]) | (static_cast<uint32_t>(p[offset + 1]) << 8) |
         (static_cast<uint32_t>(p[offset + 2]) << 16) |
         (static_cast<uint32_t>(p[offset + 3]) << 24);
}

inline uint64_t LoadU64(const uint8_t* p, size_t offset) {
  return static_cast<uint64_t>(LoadU32(p, offset)) |
         (static_cast<uint64_t>(LoadU32(p, offset + 4)) << 32);
}

inline int32_t LoadI32(const uint8_t* p, size_t offset) {
  return static_cast<int32_t>(LoadU32(p, offset));
}

inline void StoreU8(uint8_t* p, size_t offset, uint8_t value) { p[offset] = value; }

inline void StoreU16(uint8_t* p, size_t offset, uint16_t value) {
  p[offset] = static_cast<uint8_t>(value);
  p[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreU32(uint8_t* p, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void StoreU64(uint8_t* p, size_t offset, uint64_t value) {
  StoreU32(p, offset, static_cast<uint32_t>(value));
  StoreU32(p, offset + 4, static_cast<uint32_t>(value >> 32));
}

inline void StoreI32(uint8_t* p, size_t offset, int32_t value) {
  StoreU32(p, offset, static_cast<uint32_t>(value));
}

// Reads a text field of `chars` UTF-16 units: up to the first NUL, and never more than
// chars - 1 units even when another process left the field without a terminator.
inline std::u16string LoadText(const uint8_t* p, size_t offset, size_t chars) {
  std::u16string text;
  for (size_t i = 0; i + 1 < chars; ++i) {
    const char16_t unit = static_cast<char16_t>(LoadU16(p, offset + 2 * i));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// Stores at most chars - 1 units, the terminator, and zeros to the end of the field.
inline void StoreText(uint8_t* p, size_t offset, size_t chars, std::u16string_view text) {
  if (chars == 0) return;
  const size_t n = text.size() < chars - 1 ? text.size() : chars - 1;
  for (size_t i = 0; i < n; ++i) StoreU16(p, offset + 2 * i, static_cast<uint16_t>(text[i]));
  std::memset(p + offset + 2 * n, 0, 2 * (chars - n));
}

}  // namespace kal::settings
