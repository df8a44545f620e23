/*
 * Checks the list of written forms BuildNumberForms produces for a typed number: numeral, money
 * amount, dates, digit strings and enclosed digits. Forms turns the result into a vector of UTF-8
 * strings in builder order, and the tests then compare whole lists, fixed positions or mere
 * membership. Because a form that does not apply is left out rather than left blank, the later
 * ones move up, so an index is meaningful only for a given kind of number.
 */
#include "engine/text/number_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace kal::engine {
namespace {

// Reads count and the length beside each text instead of looking for terminators. The order is
// kept, which the tests that use forms[0], forms[1] or at(4) depend on.
std::vector<std::string> Forms(std::u16string_view number) {
  NumberForms forms;
  BuildNumberForms(number, &forms);
  std::vector<std::string> out;
  for (int i = 0; i < forms.count; ++i) {
    out.push_back(platform::Utf16ToUtf8(
        std::u16string_view(forms.text[i], static_cast<size_t>(forms.length[i]))));
  }
  return out;
}

using List = std::vector<std::string>;

TEST(NumberFormsTest, EveryFormInItsOrder) {
  struct Case {
    std::u16string number;
    List forms;
  };
  // A decimal point removes the digit-by-digit and enclosed forms. 1.05 also reads as month 1, day
  // 5, while 123.45 cannot be a date. Two points, as in 2024.5.1, leave neither numeral nor
  // amount.
  const Case cases[] = {
      {u"100", {"一百", "壹佰元整", "一〇〇", "壹零零", "100", "①⑩⑩", "ⅠⅩⅩ", "㈠㈩㈩", "⒈⒑⒑"}},
      {u"123.45", {"一百二十三点四五", "壹佰贰拾叁元肆角伍分", "123.45"}},
      {u"1.05", {"一点零五", "壹元零伍分", "一月五日", "1月5日", "1.05"}},
      {u"1005",
       {"一千零五", "壹仟零伍元整", "一〇〇五", "壹零零伍", "1,005", "①⑩⑩⑤", "ⅠⅩⅩⅤ", "㈠㈩㈩㈤",
        "⒈⒑⒑⒌"}},
      {u"2024.5.1", {"二〇二四年五月一日", "2024年5月1日", "2,024.5.1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Forms(c.number), c.forms) << platform::Utf16ToUtf8(c.number);
  }
}

TEST(NumberFormsTest, NumeralsAndAmounts) {
  struct Case {
    std::u16string number;
    std::string numeral;
    std::string amount;
  };
  // The leading 一 is dropped in 十 and 十五 but kept inside 一百一十, and the amount keeps its 壹
  // throughout. 2.50 keeps its last zero in the numeral but not in the amount, and 3.00 ends in 整
  // like a whole number.
  const Case cases[] = {
      {u"0", "零", "零元整"},
      {u"10", "十", "壹拾元整"},
      {u"15", "十五", "壹拾伍元整"},
      {u"110", "一百一十", "壹佰壹拾元整"},
      {u"10005", "一万零五", "壹万零伍元整"},
      {u"100010", "十万零一十", "壹拾万零壹拾元整"},
      {u"100000005", "一亿零五", "壹亿零伍元整"},
      {u"120000300", "一亿二千万零三百", "壹亿贰仟万零叁佰元整"},
      {u"999999999999", "九千九百九十九亿九千九百九十九万九千九百九十九",
       "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整"},
      {u"1.5", "一点五", "壹元伍角"},
      {u"2.50", "二点五零", "贰元伍角"},
      {u"3.00", "三点零零", "叁元整"},
      {u"0.07", "零点零七", "零元零柒分"},
  };
  for (const Case& c : cases) {
    const List forms = Forms(c.number);
    // Fatal, because the next two lines index the list.
    ASSERT_GE(forms.size(), 2u) << platform::Utf16ToUtf8(c.number);
    EXPECT_EQ(forms[0], c.numeral) << platform::Utf16ToUtf8(c.number);
    EXPECT_EQ(forms[1], c.amount) << platform::Utf16ToUtf8(c.number);
  }
  // Beyond 999,999,999,999 there is no numeral and no amount; the digit forms remain.
  const List big = Forms(u"1000000000000");
  ASSERT_FALSE(big.empty());
  EXPECT_EQ(big[0], "一〇〇〇〇〇〇〇〇〇〇〇〇");
  // Three decimals: a numeral, no amount.
  const List fine = Forms(u"1.234");
  ASSERT_FALSE(fine.empty());
  EXPECT_EQ(fine[0], "一点二三四");
  EXPECT_NE(fine[1], "壹元贰角叁分");
  // The plain number follows the numeral directly, so 1.234 has produced no date either.
  EXPECT_EQ(fine[1], "1.234");
}

TEST(NumberFormsTest, Dates) {
  struct Case {
    std::u16string number;
    std::string characters;  // empty: no date
    std::string digits;      // empty: no date in digits
  };
  // A zero month or day drops that part: 2024.0 is just the year and 2008.12.0 stops at the month.
  // 2.30 passes, so the day is not checked against the length of its month, but day 32 and month
  // 13 fail.
  const Case cases[] = {
      {u"2024.5", "二〇二四年五月", "2024年5月"},
      {u"2024.0", "二〇二四年", "2024年"},
      {u"12.25", "十二月二十五日", "12月25日"},
      {u"2.30", "二月三十日", "2月30日"},
      {u"2008.8.8", "二〇〇八年八月八日", "2008年8月8日"},
      {u"2008.12.0", "二〇〇八年十二月", "2008年12月"},
      {u"800.1.31", "八〇〇年一月三十一日", ""},
      {u"2024.13", "", ""},
      {u"13.5", "", ""},
      {u"2024.1.32", "", ""},
  };
  for (const Case& c : cases) {
    const List forms = Forms(c.number);
    const auto has = [&](const std::string& text) {
      return std::find(forms.begin(), forms.end(), text) != forms.end();
    };
    const auto anyDate = [&]() {
      return std::any_of(forms.begin(), forms.end(), [](const std::string& f) {
        return f.find("月") != std::string::npos || f.find("年") != std::string::npos;
      });
    };
    if (c.characters.empty()) {
      EXPECT_FALSE(anyDate()) << platform::Utf16ToUtf8(c.number);
      continue;
    }
    EXPECT_TRUE(has(c.characters)) << platform::Utf16ToUtf8(c.number);
    if (c.digits.empty()) {
      // Exactly one form with 月 means the date in characters is there and no second one in digits,
      // as for the three-digit year 800.
      EXPECT_EQ(
          std::count_if(forms.begin(), forms.end(),
                        [](const std::string& f) { return f.find("月") != std::string::npos; }),
          1)
          << platform::Utf16ToUtf8(c.number);
    } else {
      EXPECT_TRUE(has(c.digits)) << platform::Utf16ToUtf8(c.number);
    }
  }
}

TEST(NumberFormsTest, SeparatorsAndLimits) {
  EXPECT_EQ(Forms(u"1234567.5").back(), "1,234,567.5");
  // Position 4 follows numeral, amount and the two digit-by-digit forms. Three digits need no
  // comma, yet the form is still listed.
  EXPECT_EQ(Forms(u"123").at(4), "123");
  // 33 integer digits are too many for the separated form; the digit forms stay.
  const std::u16string longNumber(33, u'1');
  for (const std::string& f : Forms(longNumber)) EXPECT_EQ(f.find(','), std::string::npos);
  // No digit, no forms.
  EXPECT_TRUE(Forms(u".").empty());
  EXPECT_TRUE(Forms(u"").empty());
  // The longest number a code can hold still gets its digit forms.
  const std::u16string full(127, u'7');
  // Of the nine forms 100 gets, numeral, amount and separated number drop out, which leaves six.
  EXPECT_EQ(Forms(full).size(), 6u);
}

}  // namespace
}  // namespace kal::engine
