// Escapes, macros, Chinese numerals and calendar offsets of phrase commands, with a fixed clock.
#include "engine/commands/phrase_macros.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/commands/phrase_clock.h"
#include "engine/text/calendar_arithmetic.h"
#include "engine/text/chinese_numerals.h"
#include "platform/text.h"

namespace kal::engine {
namespace {

// A failed parse is reported but does not stop the test, and t starts zeroed so the result is
// defined even then.
platform::LocalTime At(std::string_view text) {
  platform::LocalTime t{};
  EXPECT_TRUE(ParseLocalTime(text, &t)) << text;
  return t;
}

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// One case: the clock reading, the text with its macros and the text expected after expansion.
struct MacroRow {
  const char* now;
  std::u16string text;
  std::u16string expected;
};

TEST(PhraseMacrosTest, FormatsWithAFixedClock) {
  // Lower-case fields give digits and upper-case ones Chinese numerals; doubling the letter pads,
  // so second 0 as SS is 零〇. A known macro with an unknown or absent field becomes #. For the
  // offsets, 400 days after 2024-12-31 is 2026-02-04, which gives 04, and 14 months after December
  // 2024 is February 2026, which gives 二.
  const MacroRow rows[] = {
      {"2024-12-31T09:05:07", u"<time.h>:<time.m>:<time.s>", u"9:5:7"},
      {"2024-12-31T09:05:07", u"<time.hh>:<time.mm>:<time.ss>", u"09:05:07"},
      {"2024-12-31T09:05:07", u"<time.H>时<time.MM>分<time.S>秒", u"九时零五分七秒"},
      {"2024-12-31T10:12:20", u"<time.H>|<time.M>|<time.S>", u"十|十二|二十"},
      {"2024-12-31T21:00:00", u"<time.H>|<time.M>|<time.SS>", u"二十一|〇|零〇"},
      {"2024-12-31T09:05:07", u"<time.x>|<time>", u"#|#"},
      {"2024-12-31T09:05:07", u"<date.yyyy>年<date.m>月<date.d>日", u"2024年12月31日"},
      {"2005-03-04T00:00:00", u"<date.y>/<date.mm>/<date.dd>", u"05/03/04"},
      {"2024-12-31T09:05:07", u"<date.YYYY>|<date.Y>", u"二〇二四|二四"},
      {"2024-03-04T00:00:00", u"<date.M>月<date.D>日|<date.MM>|<date.DD>", u"三月四日|零三|零四"},
      {"2024-10-21T00:00:00", u"<date.M>|<date.D>", u"十|二十一"},
      {"2024-12-31T09:05:07", u"<date.z>|<date.Z>", u"星期二|周二"},
      {"2024-12-29T09:05:07", u"<date.z>|<date.Z>", u"星期日|周日"},
      {"2024-12-31T09:05:07", u"<date.q>|<date>", u"#|#"},
      // Offsets carry as a calendar does.
      {"2024-12-31T09:05:07", u"<date.d+1>|<date.m+1>|<date.yyyy+1>", u"1|1|2025"},
      {"2024-03-01T00:00:00", u"<date.d-1>|<date.m-3>|<date.yy-25>", u"29|12|99"},
      {"2024-12-31T09:05:07", u"<date.dd+400>|<date.M+14>", u"04|二"},
      // The day of the week is not shifted.
      {"2024-12-31T09:05:07", u"<date.z+1>", u"星期二"},
      // Huge offsets stop at the calendar's end instead of overflowing.
      {"2024-12-31T09:05:07", u"<date.yyyy+99999999999999999999>|<date.d-99999999999>", u"9999|1"},
  };
  for (const MacroRow& row : rows) {
    SCOPED_TRACE(Utf8(row.text));
    MacroSources sources;
    sources.now = At(row.now);
    EXPECT_EQ(Utf8(ExpandMacros(row.text, sources)), Utf8(row.expected));
  }
}

TEST(PhraseMacrosTest, LastU16ValueAndClipboard) {
  MacroSources sources;
  sources.now = At("2024-12-31T09:05:07");
  sources.lastOutput = u"工作";
  sources.deselectedText = u"abc";
  sources.storedText = u"存";
  // The three numbers select three separate sources: 1 the last output, 2 the deselected text, 0
  // the stored text. An unknown number or an empty source yields one space rather than nothing, as
  // the next checks show.
  EXPECT_EQ(ExpandMacros(u"<last.1>|<last.2>|<last.0>", sources), u"工作|abc|存");
  EXPECT_EQ(ExpandMacros(u"[<last.9>]", sources), u"[ ]");
  sources.lastOutput = {};
  EXPECT_EQ(ExpandMacros(u"[<last.1>]", sources), u"[ ]");

  // Each UTF-16 unit is written as 0x, its value in decimal and a comma: 中 is 20013 and a is 97.
  EXPECT_EQ(ExpandMacros(u"<u16value.中a>", sources), u"0x20013,0x97,");
  EXPECT_EQ(ExpandMacros(u"<u16value>", sources), u"<u16value>");  // empty: stays
  // The format holds at most 19 characters.
  EXPECT_EQ(ExpandMacros(u"<u16value.aaaaaaaaaaaaaaaaaaaaaaaa>", sources), [] {
    std::u16string s;
    for (int i = 0; i < 19; ++i) s += u"0x97,";
    return s;
  }());

  // No clipboard, or an empty one: the token stays.
  EXPECT_EQ(ExpandMacros(u"<clipboard>", sources), u"<clipboard>");
  int reads = 0;
  // The source is a callback, so the clipboard is read when a token asks for it and not when the
  // sources are set up.
  sources.clipboard = [&reads]() -> std::optional<std::u16string> {
    ++reads;
    return u"<date.d>";
  };
  EXPECT_EQ(reads, 0);
  // Expanded text is not expanded again.
  EXPECT_EQ(ExpandMacros(u"x<clipboard>y", sources), u"x<date.d>y");
  // One token costs one read.
  EXPECT_EQ(reads, 1);
}

TEST(PhraseMacrosTest, UnknownTokensStayAsWritten) {
  MacroSources sources;
  sources.now = At("2024-12-31T09:05:07");
  // Macro names are case-sensitive, so <Date.d> stays. In a<b<date.d> the second bracket starts
  // the token, and the text before it is kept. An unclosed token is copied as it stands.
  EXPECT_EQ(ExpandMacros(u"<foo.d>|<Date.d>|<>|a<b<date.d>|<date.d", sources),
            u"<foo.d>|<Date.d>|<>|a<b31|<date.d");
  // Key tokens have to survive expansion unchanged, because the keyboard command parses them
  // afterwards.
  EXPECT_EQ(ExpandMacros(u"keyboard(<13.2+Ctrl>)", sources), u"keyboard(<13.2+Ctrl>)");
}

TEST(PhraseMacrosTest, Escapes) {
  struct Row {
    std::u16string text, expected;
  };
  // The digits 1 to 5 stand for the characters that have a meaning in phrases: comma, parentheses
  // and angle brackets. \r gives both carriage return and line feed. An unknown escape or a final
  // backslash stays as written.
  const Row rows[] = {
      {u"a\\1b", u"a,b"},     {u"\\2\\3\\4\\5", u"()<>"},
      {u"a\\\\b", u"a\\b"},   {u"a\\rb\\sc\\td", u"a\r\nb c\td"},
      {u"\\q\\0", u"\\q\\0"}, {u"end\\", u"end\\"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ApplyPhraseEscapes(row.text), row.expected) << Utf8(row.text);
  }
  // Escapes come first, so an escaped token is a token.
  MacroSources sources;
  sources.now = At("2024-12-31T09:05:07");
  // The escapes first turn the text into <date.d>, which then expands to the day.
  EXPECT_EQ(ExpandPhrasePart(u"\\4date.d\\5", sources, 128), u"31");
}

TEST(PhraseMacrosTest, PartsAreBounded) {
  MacroSources sources;
  sources.clipboard = [] { return std::optional<std::u16string>(std::u16string(5000, u'x')); };
  // The last argument limits the result, so 5000 clipboard characters shrink to 128.
  EXPECT_EQ(ExpandPhrasePart(u"<clipboard>", sources, 128).size(), 128u);
  // The part is cut to 511 characters before expansion: the token at 511 is not seen whole.
  const std::u16string part = std::u16string(505, u'a') + u"<date.d>";
  EXPECT_EQ(ExpandPhrasePart(part, sources, 1000), part.substr(0, 511));
  // A surrogate pair is never split.
  const std::u16string emoji = std::u16string(127, u'a') + u"\U0001F600";
  EXPECT_EQ(ExpandPhrasePart(emoji, sources, 128), std::u16string(127, u'a'));
}

TEST(ChineseNumeralsTest, Numbers) {
  struct Row {
    int value;
    bool padded;
    std::u16string expected;
  };
  // Padding puts 零 before values below 10 and leaves 10 and above unchanged. Up to 99 the numbers
  // use 十, while 2024 is written digit by digit.
  const Row rows[] = {{0, false, u"〇"},      {7, false, u"七"},         {7, true, u"零七"},
                      {10, false, u"十"},     {10, true, u"十"},         {12, false, u"十二"},
                      {20, false, u"二十"},   {21, false, u"二十一"},    {59, true, u"五十九"},
                      {99, false, u"九十九"}, {2024, false, u"二〇二四"}};
  for (const Row& row : rows) {
    EXPECT_EQ(Utf8(ChineseNumber(row.value, row.padded)), Utf8(row.expected)) << row.value;
  }
  // Larger values are still held to four characters.
  EXPECT_LE(ChineseNumber(123456, false).size(), 4u);
  EXPECT_EQ(ChineseDigits("1905"), u"一九〇五");
}

TEST(CalendarTest, OffsetsCarryLikeACalendar) {
  struct Row {
    CalendarDate from;
    char unit;
    int64_t offset;
    CalendarDate expected;
  };
  // When the target month is shorter, the day moves back to its last day: 31 January plus a month
  // is 29 February in 2024 and 28 February in 2023. Results beyond the calendar stop at 0001-01-01
  // or 9999-12-31, so 9999-12-01 plus a month gives the final day and not the first.
  const Row rows[] = {
      {{2024, 12, 31}, 'd', 1, {2025, 1, 1}},   {{2024, 3, 1}, 'd', -1, {2024, 2, 29}},
      {{2023, 3, 1}, 'd', -1, {2023, 2, 28}},   {{2024, 1, 1}, 'd', 366, {2025, 1, 1}},
      {{2024, 12, 15}, 'm', 1, {2025, 1, 15}},  {{2024, 1, 31}, 'm', 1, {2024, 2, 29}},
      {{2023, 1, 31}, 'm', 1, {2023, 2, 28}},   {{2024, 3, 31}, 'm', -1, {2024, 2, 29}},
      {{2024, 5, 31}, 'm', -12, {2023, 5, 31}}, {{2024, 2, 29}, 'y', 1, {2025, 2, 28}},
      {{2024, 2, 29}, 'y', 4, {2028, 2, 29}},   {{2024, 6, 1}, 'y', -2024, {1, 1, 1}},
      {{9999, 12, 1}, 'm', 1, {9999, 12, 31}},  {{1, 1, 5}, 'd', -10, {1, 1, 1}},
  };
  for (const Row& row : rows) {
    // Units other than d and m are taken as years.
    const CalendarDate got = row.unit == 'd'   ? AddDays(row.from, row.offset)
                             : row.unit == 'm' ? AddMonths(row.from, row.offset)
                                               : AddYears(row.from, row.offset);
    SCOPED_TRACE(testing::Message() << row.from.year << "-" << row.from.month << "-" << row.from.day
                                    << " " << row.unit << row.offset);
    EXPECT_EQ(got.year, row.expected.year);
    EXPECT_EQ(got.month, row.expected.month);
    EXPECT_EQ(got.day, row.expected.day);
  }
  // Tuesday is 2 and Saturday is 6.
  EXPECT_EQ(WeekdayOf({2024, 12, 31}), 2);
  EXPECT_EQ(WeekdayOf({2000, 1, 1}), 6);
  // A broken date from the system clock is brought into range rather than trusted.
  const CalendarDate fixed = AddDays({2024, 13, 40}, 0);
  EXPECT_TRUE(IsValidDate(fixed));
}

TEST(PhraseClockTest, ParsesAndFixesTheMacroTime) {
  platform::LocalTime t{};
  EXPECT_TRUE(ParseLocalTime("2024-12-31T09:05:07", &t));
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.second, 7);
  EXPECT_EQ(t.weekday, 2);
  EXPECT_TRUE(ParseLocalTime("2024-02-29 23:59", &t));
  // A time without seconds sets them to 0. t still held 7 from the first parse, so this shows the
  // field is overwritten.
  EXPECT_EQ(t.second, 0);
  // Rejected in turn: 29 February in a common year, hour 24, a date without a time, empty text, a
  // month without its leading zero and a trailing zone letter.
  for (const char* bad : {"2023-02-29T00:00:00", "2024-12-31T24:00:00", "2024-12-31", "",
                          "2024-1-31T09:05:07", "2024-12-31T09:05:07Z"}) {
    EXPECT_FALSE(ParseLocalTime(bad, &t)) << bad;
  }
  platform::LocalTime fixed = At("2024-12-31T09:05:07");
  fixed.weekday = 5;  // recomputed from the date
  SetMacroTime(fixed);
  EXPECT_EQ(MacroTime().day, 31);
  EXPECT_EQ(MacroTime().weekday, 2);
  // Cleared so that later tests in the same process do not see the fixed time.
  SetMacroTime(std::nullopt);
}

}  // namespace
}  // namespace kal::engine
