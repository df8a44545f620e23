// Chinese numerals of the date and time macros.
#pragma once

#include <string>
#include <string_view>

namespace kal::engine {

// The digit characters 〇 一 二 三 四 五 六 七 八 九.
char16_t ChineseDigit(int digit);

// Decimal digits written one by one ("2024" -> 二〇二四); other characters are dropped.
std::u16string ChineseDigits(std::string_view decimal);

// A value below 100 as a Chinese number: 十 for a tens digit 1, the digit and 十 for 2 to 9, a
// units 0 after tens dropped (10 十, 12 十二, 20 二十, 21 二十一, 7 七). When padded, a value
// below 10 is written with its leading 0 as 零 (零七). Values outside 0..99 are written digit
// by digit. At most 4 characters.
std::u16string ChineseNumber(int value, bool padded);

}  // namespace kal::engine
