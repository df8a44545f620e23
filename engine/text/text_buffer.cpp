/*
 * Converts text between UTF-8 and UTF-16, counts and copies it, in buffers the caller owns. The
 * functions hold no state and write no terminator. Each converter settles one whole character,
 * checks that it fits and only then writes, so a full buffer never ends in half a character.
 */
#include "engine/text/text_buffer.h"

namespace kal::engine {

int DecodeUtf8(const uint8_t* bytes, int length, char16_t* out, int capacity) {
  int written = 0;
  int i = 0;
  while (i < length) {
    uint32_t cp = 0xFFFD;
    const uint8_t b = bytes[i];
    int need = 0;
    if (b < 0x80) {
      // 0xC0 and 0xC1 could only start overlong forms, so the range begins at 0xC2. They keep
      // U+FFFD and need = 0, like a stray continuation byte.
      cp = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
    }
    int used = 1;
    if (need > 0) {
      bool ok = i + need < length;
      if (ok) {
        for (int k = 1; k <= need; ++k) {
          const uint8_t c = bytes[i + k];
          if ((c & 0xC0) != 0x80) {
            ok = false;
            break;
          }
          cp = (cp << 6) | (c & 0x3F);
        }
      }
      const bool overlong = (need == 2 && cp < 0x800) || (need == 3 && cp < 0x10000);
      // A bad sequence consumes only its lead byte and decoding resumes at the next one: E4 BD 41
      // gives U+FFFD, U+FFFD and A.
      if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
      } else {
        used = need + 1;
      }
    }
    const int units = cp >= 0x10000 ? 2 : 1;
    if (written + units > capacity) break;
    // U+1F600 less 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00.
    if (units == 2) {
      cp -= 0x10000;
      out[written++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[written++] = static_cast<char16_t>(cp);
    }
    i += used;
  }
  return written;
}

int EncodeUtf8(const char16_t* text, int length, uint8_t* out, int capacity) {
  int written = 0;
  for (int i = 0; i < length; ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins the halves again: 0xD83D and 0xDE00 give 0x1F600. The extra step of i keeps the low
      // half from being read as a lone surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    uint8_t buf[4];
    int n = 0;
    if (cp < 0x80) {
      buf[n++] = static_cast<uint8_t>(cp);
    } else if (cp < 0x800) {
      buf[n++] = static_cast<uint8_t>(0xC0 | (cp >> 6));
      buf[n++] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      buf[n++] = static_cast<uint8_t>(0xE0 | (cp >> 12));
      buf[n++] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      buf[n++] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    } else {
      buf[n++] = static_cast<uint8_t>(0xF0 | (cp >> 18));
      buf[n++] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
      buf[n++] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      buf[n++] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    }
    if (written + n > capacity) break;
    for (int k = 0; k < n; ++k) out[written++] = buf[k];
  }
  return written;
}

int CountUtf8Chars(const uint8_t* bytes, int length) {
  int chars = 0;
  for (int i = 0; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) ++chars;
  }
  return chars;
}

int CopyUnits(const char16_t* from, int length, char16_t* out, int capacity) {
  const int n = length < capacity ? length : capacity;
  for (int i = 0; i < n; ++i) out[i] = from[i];
  // A negative length or capacity copies nothing and must not come back as a count.
  return n < 0 ? 0 : n;
}

}  // namespace kal::engine
