// "---config@key=value" header lines of code-table text. They may stand anywhere in a file and
// apply to all of its entries, so a reader scans the whole text for them first.
#pragma once

#include <cstdint>
#include <string_view>

#include "tabletools/text_lines.h"

namespace kal::tabletools {

struct TextHeader {
  uint32_t fileCategory = 0;  // category of unmarked entries; 0 = not set
  uint16_t globalOrder = 0;   // order value of entries without "#序"; 0 = not set
  uint16_t initialOrder = 0;  // start of the per-key order counters (full build); 0 = not set
};

// Applies one header line (a line classified as LineKind::Header). Unknown keys are ignored.
void ApplyHeaderLine(std::u16string_view line, TextHeader& header);

// Scans every header line of the text; a key given twice takes its last value.
TextHeader ScanHeaderLines(std::u16string_view text, ReadPath path);

// Category of a "码表分类" value ("主码-系统码表" ... "主码-N"); 0 when the value names none.
uint32_t CategoryFromHeaderValue(std::u16string_view value);

// Decimal digits up to the first non-digit, kept to the low 16 bits; 0 without digits.
uint16_t ParseOrderNumber(std::u16string_view digits);

// The class number N of "#类N" and "主码-N" as a category: 15 + N with N limited to 1..16.
uint32_t ClassCategory(std::u16string_view number);

}  // namespace kal::tabletools
