/*
 * Decodes in a single pass: ASCII maps to itself, 0x80 becomes the euro sign, and a valid lead and
 * trail pair picks one cell of a flat table with 190 cells per lead byte.
 */
#include "tabletools/gbk.h"

#include <cstdint>

namespace kal::tabletools {

namespace {

constexpr uint8_t kFirstLead = 0x81;
constexpr uint8_t kLastLead = 0xFE;
constexpr int kTrailsPerLead = 190;  // 0x40..0xFE without 0x7F

const uint16_t kDoubleByte[] = {
#include "tabletools/gbk_table.inc"
};
static_assert(sizeof(kDoubleByte) / sizeof(kDoubleByte[0]) ==
              (kLastLead - kFirstLead + 1) * kTrailsPerLead);

// Closes the gap at 0x7F so that trails are contiguous: 0x7E gives 62 and 0x80 gives 63.
int TrailIndex(uint8_t trail) {
  if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return -1;
  return trail < 0x7F ? trail - 0x40 : trail - 0x41;
}

}  // namespace

std::u16string DecodeGbk(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      out.push_back(b);
      continue;
    }
    if (b == 0x80) {
      out.push_back(u'\u20AC');
      continue;
    }
    if (b == 0xFF || i + 1 >= bytes.size()) {
      out.push_back(u'\uFFFD');
      continue;
    }
    const int trail = TrailIndex(static_cast<uint8_t>(bytes[i + 1]));
    if (trail < 0) {
      out.push_back(u'\uFFFD');
      continue;
    }
    // Bytes B0 A1 read cell 47 * 190 + 96 = 9026. A zero cell marks an undefined pair, which is
    // consumed whole as one U+FFFD.
    const uint16_t unit = kDoubleByte[(b - kFirstLead) * kTrailsPerLead + trail];
    out.push_back(unit ? static_cast<char16_t>(unit) : u'\uFFFD');
    ++i;
  }
  return out;
}

}  // namespace kal::tabletools
