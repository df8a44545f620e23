/*
 * Converts codes between text and their packed bytes, and defines the order in which records are
 * sorted and searched. Packing measures and writes with the same walk, so the length byte always
 * matches the bytes behind it. The comparators build on each other down to one byte comparison:
 * whole records skip their flags, entries split into code and phrase, and phrases lose their
 * trailer first. Those that take bare pointers trust the length bytes, so callers must pass fields
 * that lie wholly in readable memory.
 */
#include "store/record_ops.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"
#include "store/table_layout.h"

namespace kal::store {

namespace {

constexpr char16_t kKeypadFirst = 0xFF0A;  // full-width ＊
constexpr char16_t kKeypadLast = 0xFF19;   // full-width ９
constexpr size_t kMaxCodeUnits = kMaxPackedBytes;

char16_t PackUnit(char16_t unit) {
  // The sum is cut to 16 bits: U+FF11 plus 0x100 is 0x10011, which becomes 0x0011. The unit then
  // packs into one byte instead of three.
  return (unit >= kKeypadFirst && unit <= kKeypadLast) ? char16_t(unit + 0x100) : unit;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Encodes one code point (or counts its bytes when out is null). Lone surrogates are U+FFFD.
size_t EncodeUtf8(char32_t cp, uint8_t* out) {
  if (cp < 0x80) {
    if (out) out[0] = uint8_t(cp);
    return 1;
  }
  if (cp < 0x800) {
    if (out) {
      out[0] = uint8_t(0xC0 | (cp >> 6));
      out[1] = uint8_t(0x80 | (cp & 0x3F));
    }
    return 2;
  }
  if (cp < 0x10000) {
    if (out) {
      out[0] = uint8_t(0xE0 | (cp >> 12));
      out[1] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
      out[2] = uint8_t(0x80 | (cp & 0x3F));
    }
    return 3;
  }
  if (out) {
    out[0] = uint8_t(0xF0 | (cp >> 18));
    out[1] = uint8_t(0x80 | ((cp >> 12) & 0x3F));
    out[2] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
    out[3] = uint8_t(0x80 | (cp & 0x3F));
  }
  return 4;
}

// Walks the packed form of text; with out null only counts.
size_t PackedBytes(std::u16string_view text, uint8_t* out) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = PackUnit(text[i]);
    char32_t cp = unit;
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step of i keeps
      // the low half from being read again as a lone surrogate.
      cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      cp = 0xFFFD;
    }
    n += EncodeUtf8(cp, out ? out + n : nullptr);
  }
  return n;
}

std::span<const uint8_t> Field(const uint8_t* lengthPrefixed) {
  return {lengthPrefixed + 1, lengthPrefixed[0]};
}

}  // namespace

size_t PackCode(std::u16string_view codeText, uint8_t* out, size_t capacity) {
  const size_t needed = PackedBytes(codeText, nullptr);
  // The measuring call reports the true size even above the limit, so callers must check it
  // themselves.
  if (out == nullptr) return needed;
  // A code longer than a packed code can hold is refused rather than cut to a different code.
  if (codeText.size() > kMaxCodeUnits || needed > kMaxPackedBytes || needed + 1 > capacity) {
    return 0;
  }
  // The limit checked above lets the size fit in one byte. Empty text stores a zero length and
  // returns 0, the same value as a refusal.
  out[0] = uint8_t(needed);
  PackedBytes(codeText, out + 1);
  return needed;
}

size_t UnpackCode(Key code, char16_t* out, size_t capacity) {
  if (out == nullptr || capacity == 0) return 0;
  code = code.first(std::min(code.size(), kMaxPackedBytes));
  const std::u16string text = platform::Utf8ToUtf16(
      std::string_view(reinterpret_cast<const char*>(code.data()), code.size()));
  // One unit is kept for the terminating zero; the capacity check above keeps this subtraction
  // from wrapping.
  const size_t n = std::min(text.size(), capacity - 1);
  for (size_t i = 0; i < n; ++i) {
    out[i] = text[i] < 0x20 ? char16_t(text[i] + 0xFF00) : text[i];
  }
  out[n] = 0;
  return n;
}

size_t UnpackCode(const uint8_t* lengthPrefixed, char16_t* out, size_t capacity) {
  if (lengthPrefixed == nullptr) return 0;
  return UnpackCode(Field(lengthPrefixed), out, capacity);
}

std::u16string UnpackCodeText(Key code) {
  char16_t buffer[kMaxPackedBytes + 1];
  const size_t n = UnpackCode(code, buffer, sizeof buffer / sizeof buffer[0]);
  return std::u16string(buffer, n);
}

int CompareKeyBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  const size_t common = std::min(a.size(), b.size());
  // An empty span may hold a null pointer, which memcmp must not be given even for zero bytes.
  if (common > 0) {
    const int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareKeys(const uint8_t* a, const uint8_t* b) { return CompareKeyBytes(Field(a), Field(b)); }

int CompareEntryParts(std::span<const uint8_t> codeA, std::span<const uint8_t> phraseA,
                      std::span<const uint8_t> codeB, std::span<const uint8_t> phraseB) {
  const int byCode = CompareKeyBytes(codeA, codeB);
  if (byCode != 0) return byCode;
  // Shortens the span it is given, not the stored bytes. In a 7-byte phrase with byte 4 zero, the
  // first 4 bytes remain; the minimum of 4 means at least one byte is always left.
  const auto cutTrailer = [](std::span<const uint8_t>& phrase) {
    const size_t n = phrase.size();
    if (n >= 4 && phrase[n - 3] == 0) {
      phrase = phrase.first(n - 3);
      return true;
    }
    return false;
  };
  const bool trailerA = cutTrailer(phraseA);
  const bool trailerB = cutTrailer(phraseB);
  const int byPhrase = CompareKeyBytes(phraseA, phraseB);
  if (byPhrase != 0) return byPhrase;
  // Trailer contents are never compared, so two phrases that differ only inside their trailers
  // count as equal.
  if (trailerA == trailerB) return 0;
  return trailerA ? 1 : -1;
}

int CompareEntries(const uint8_t* a, const uint8_t* b) {
  const auto codeA = Field(a);
  const auto codeB = Field(b);
  // The phrase fields are read only when the codes are equal: a search key may be a bare code.
  if (const int byCode = CompareKeyBytes(codeA, codeB); byCode != 0) return byCode;
  // The phrase field starts right after the code: with a 3-byte code its length byte is at a + 4.
  return CompareEntryParts(codeA, Field(a + 1 + codeA.size()), codeB, Field(b + 1 + codeB.size()));
}

int CompareRecords(const uint8_t* a, const uint8_t* b) {
  // Leaving the flags out means a record keeps its place when its flags are rewritten.
  return CompareEntries(a + kFlagsSize, b + kFlagsSize);
}

}  // namespace kal::store
