/*
 * Collects the file-wide settings of a code-table text. ScanHeaderLines walks all lines, lets
 * ClassifyLine confirm the candidates, and passes each header line to ApplyHeaderLine, which
 * splits it into key and value and updates the shared TextHeader. The number parsers accept
 * malformed input and return a value within range instead of failing.
 */
#include "tabletools/text_header.h"

namespace kal::tabletools {

namespace {

constexpr std::u16string_view kHeaderPrefix = u"---config@";

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

uint16_t ParseOrderNumber(std::u16string_view digits) {
  uint32_t value = 0;
  for (const char16_t c : digits) {
    if (!IsDigit(c)) break;
    // Masking at each digit keeps the product small enough for 32 bits and wraps the result:
    // "70000" gives 4464.
    value = (value * 10 + (c - u'0')) & 0xFFFF;
  }
  return static_cast<uint16_t>(value);
}

uint32_t ClassCategory(std::u16string_view number) {
  bool negative = false;
  size_t i = 0;
  if (i < number.size() && (number[i] == u'-' || number[i] == u'+')) {
    negative = number[i] == u'-';
    ++i;
  }
  uint32_t n = 0;
  for (; i < number.size() && IsDigit(number[i]); ++i) {
    n = n * 10 + (number[i] - u'0');
    if (n > 16) n = 17;  // saturate: anything above 16 counts as 16
  }
  // A negative, zero or missing number counts as class 1. So "3" gives category 18, "40" gives 31,
  // and "-5" or an empty text gives 16.
  if (negative || n < 1) n = 1;
  if (n > 16) n = 16;
  return 15 + n;
}

uint32_t CategoryFromHeaderValue(std::u16string_view value) {
  if (value == u"主码-系统码表") return 1;
  if (value == u"主码-用户码表") return 2;
  if (value == u"主码-次显码表") return 3;
  if (value == u"辅码码表") return 4;
  // Must come after the exact names, which share this prefix: their text has no leading digits and
  // would end up as class 1, category 16.
  if (value.starts_with(u"主码-")) return ClassCategory(value.substr(3));
  return 0;
}

void ApplyHeaderLine(std::u16string_view line, TextHeader& header) {
  if (!line.starts_with(kHeaderPrefix)) return;
  line.remove_prefix(kHeaderPrefix.size());
  // Splits at the first "=", so a value may contain further ones. A line without "=" is ignored.
  const size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return;
  const std::u16string_view key = line.substr(0, eq);
  const std::u16string_view value = line.substr(eq + 1);
  if (key == u"码表分类") {
    // An unrecognized value leaves an earlier category in place, whereas an order value without
    // digits resets its field to 0.
    if (const uint32_t category = CategoryFromHeaderValue(value)) header.fileCategory = category;
  } else if (key == u"全局排序数值") {
    header.globalOrder = ParseOrderNumber(value);
  } else if (key == u"初始化排序数值") {
    header.initialOrder = ParseOrderNumber(value);
  }
}

TextHeader ScanHeaderLines(std::u16string_view text, ReadPath path) {
  TextHeader header;
  LineScanner scanner(text);
  std::u16string_view line;
  while (scanner.Next(line)) {
    if (!line.starts_with(kHeaderPrefix)) continue;  // cheap test before classifying
    const TextLine classified = ClassifyLine(line, path);
    if (classified.kind == LineKind::Header) ApplyHeaderLine(classified.text, header);
  }
  return header;
}

}  // namespace kal::tabletools
