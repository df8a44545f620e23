/*
 * Spells integers and digit strings in Chinese numerals. ChineseNumber composes tens and units for
 * 0 to 99 and hands other values to ChineseDigits, which maps one character at a time through
 * ChineseDigit.
 */
#include "engine/text/chinese_numerals.h"

#include <string>

namespace kal::engine {

namespace {
constexpr size_t kMaxChars = 4;
}

char16_t ChineseDigit(int digit) {
  static constexpr char16_t kDigits[10] = {u'〇', u'一', u'二', u'三', u'四',
                                           u'五', u'六', u'七', u'八', u'九'};
  return digit >= 0 && digit <= 9 ? kDigits[digit] : u'〇';
}

std::u16string ChineseDigits(std::string_view decimal) {
  std::u16string out;
  for (char c : decimal) {
    if (c >= '0' && c <= '9') out += ChineseDigit(c - '0');
  }
  return out;
}

std::u16string ChineseNumber(int value, bool padded) {
  std::u16string out;
  if (value < 0 || value > 99) {
    out = ChineseDigits(std::to_string(value < 0 ? -value : value));
    // The leading digits are the ones kept: 12345 gives 一二三四.
    if (out.size() > kMaxChars) out.resize(kMaxChars);
    return out;
  }
  const int tens = value / 10;
  const int units = value % 10;
  if (tens == 0) {
    // The padding is 零, whereas ChineseDigit writes 0 as 〇.
    if (padded) out += u'零';
    out += ChineseDigit(units);
    return out;
  }
  if (tens > 1) out += ChineseDigit(tens);
  out += u'十';
  if (units != 0) out += ChineseDigit(units);
  return out;
}

}  // namespace kal::engine
