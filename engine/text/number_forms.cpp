/*
 * Turns a typed number into the texts it can be offered as. BuildNumberForms checks the
 * characters, splits the number at its points once, then lets one builder after another write
 * through a Writer into the next free slot of NumberForms. A builder returns false when the number
 * doesn't suit its form, and the slot then goes to the next builder, so the order of the offers is
 * the order of the results. Builders index digit tables without a range check and rely on the
 * characters having been checked first.
 */
#include "engine/text/number_forms.h"

#include <cstdint>

namespace kal::engine {

namespace {

// Indexed by digit value, so the order of the characters is the mapping. ToCapital also uses a
// position found here as an index into kCapitalDigits, so the two must stay aligned.
constexpr std::u16string_view kNumeralDigits = u"零一二三四五六七八九";
constexpr std::u16string_view kYearDigits = u"〇一二三四五六七八九";
constexpr std::u16string_view kCapitalDigits = u"零壹贰叁肆伍陆柒捌玖";
constexpr char16_t kCircledOne = 0x2460;        // ① .. ⑨, ⑩ for 0
constexpr char16_t kRomanOne = 0x2160;          // Ⅰ .. Ⅸ, Ⅹ for 0
constexpr char16_t kParenthesisedOne = 0x3220;  // ㈠ .. ㈨, ㈩ for 0
constexpr char16_t kFullStopOne = 0x2488;       // ⒈ .. ⒐, ⒑ for 0

constexpr uint64_t kLargestNumeral = 999999999999ull;
constexpr int kMaxCommaDigits = 32;

// Appends to one fixed buffer; remembers when something did not fit.
class Writer {
 public:
  Writer(char16_t* out, int capacity) : out_(out), capacity_(capacity) {}
  void Put(char16_t c) {
    // Units past the capacity are dropped and the flag stays set, so builders write without checks
    // and the caller asks Ok() once at the end.
    if (length_ < capacity_) {
      out_[length_++] = c;
    } else {
      overflow_ = true;
    }
  }
  void Put(std::u16string_view s) {
    for (char16_t c : s) Put(c);
  }
  int Length() const { return length_; }
  bool Ok() const { return !overflow_; }
  std::u16string_view Text() const { return {out_, static_cast<size_t>(length_)}; }

 private:
  char16_t* out_;
  int capacity_;
  int length_ = 0;
  bool overflow_ = false;
};

bool IsPlainDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
int DigitOf(char16_t c) { return c - u'0'; }

// The value of a run of digits; false when it has more than maxDigits significant digits.
bool ValueOf(std::u16string_view digits, int maxDigits, uint64_t* value) {
  uint64_t v = 0;
  int significant = 0;
  for (char16_t c : digits) {
    if (!IsPlainDigit(c)) return false;
    // Leading zeros don't use up the digit limit: 0005 has one significant digit. An empty run
    // passes with the value 0, which lets .5 be read with an integer part of 0.
    if (significant == 0 && c == u'0') continue;
    // With the limits used here, 12 and 9, v can't overflow 64 bits.
    if (++significant > maxDigits) return false;
    v = v * 10 + static_cast<uint64_t>(DigitOf(c));
  }
  *value = v;
  return true;
}

// The views point into the typed text, which must outlive the struct.
struct Number {
  std::u16string_view text;
  std::u16string_view integer;     // before the first point
  std::u16string_view fraction;    // between the first and a second point
  std::u16string_view afterFirst;  // everything after the first point
  std::u16string_view parts[3];    // split at the points (dates)
  int points = 0;
};

Number Split(std::u16string_view text) {
  Number n;
  n.text = text;
  size_t start = 0;
  int part = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'.') continue;
    if (part < 3) n.parts[part] = text.substr(start, i - start);
    ++part;
    start = i + 1;
  }
  n.points = part - 1;
  const size_t point = text.find(u'.');
  n.integer = text.substr(0, point);
  if (point != std::u16string_view::npos) {
    n.afterFirst = text.substr(point + 1);
    n.fraction = n.afterFirst.substr(0, n.afterFirst.find(u'.'));
  }
  return n;
}

// 1..9999 with 千 百 十 and 零 for skipped places inside the group.
void ReadGroup(uint64_t group, Writer& out) {
  static constexpr char16_t kPlaces[4] = {u'千', u'百', u'十', 0};
  const int digits[4] = {static_cast<int>(group / 1000 % 10), static_cast<int>(group / 100 % 10),
                         static_cast<int>(group / 10 % 10), static_cast<int>(group % 10)};
  bool started = false;
  bool skipped = false;
  for (int i = 0; i < 4; ++i) {
    if (digits[i] == 0) {
      // A zero counts as skipped only after a digit was written, and 零 waits for the next nonzero
      // digit: 1001 gives 一千零一, one 零 for two zeros, and 1200 gives 一千二百 with none at the end.
      skipped = skipped || started;
      continue;
    }
    if (skipped) out.Put(u'零');
    skipped = false;
    out.Put(kNumeralDigits[static_cast<size_t>(digits[i])]);
    if (kPlaces[i] != 0) out.Put(kPlaces[i]);
    started = true;
  }
}

// The integer read with 十 百 千 万 亿; a number from 10 to 19 (at the front) starts with 十.
void ReadInteger(uint64_t value, Writer& out) {
  if (value == 0) {
    out.Put(u'零');
    return;
  }
  char16_t buffer[64];
  Writer reading(buffer, 64);
  // Four decimal digits per group, the highest counting 亿. The 12-digit limit in IntegerValue
  // keeps that group at 9999 or less, as ReadGroup needs.
  const uint64_t groups[3] = {value / 100000000, value / 10000 % 10000, value % 10000};
  static constexpr char16_t kGroupUnits[3] = {u'亿', u'万', 0};
  bool gap = false;
  for (int g = 0; g < 3; ++g) {
    if (groups[g] == 0) {
      gap = gap || reading.Length() > 0;
      continue;
    }
    // 零 joins two groups when a whole group between them is empty or this one has no thousands
    // digit: 100000005 gives 一亿零五 and 10500 gives 一万零五百. ReadGroup itself writes nothing for
    // leading zeros.
    if (reading.Length() > 0 && (gap || groups[g] < 1000)) reading.Put(u'零');
    gap = false;
    ReadGroup(groups[g], reading);
    if (kGroupUnits[g] != 0) reading.Put(kGroupUnits[g]);
  }
  std::u16string_view text = reading.Text();
  // Only the very front is shortened: 110000 turns from 一十一万 into 十一万, while 110 stays 一百一十. This
  // is why the reading goes to a buffer first: a Writer can't take back a unit.
  if (text.size() >= 2 && text[0] == u'一' && text[1] == u'十') text.remove_prefix(1);
  out.Put(text);
}

char16_t ToCapital(char16_t c) {
  switch (c) {
    case u'十':
      return u'拾';
    case u'百':
      return u'佰';
    case u'千':
      return u'仟';
    default:
      break;
  }
  // 零 maps to itself; 万 and 亿 aren't found and pass unchanged.
  const size_t digit = kNumeralDigits.find(c);
  return digit == std::u16string_view::npos ? c : kCapitalDigits[digit];
}

bool IntegerValue(const Number& n, uint64_t* value) {
  return ValueOf(n.integer, 12, value) && *value <= kLargestNumeral;
}

// 1. 一百二十三点四五
bool ChineseNumeral(const Number& n, Writer& out) {
  uint64_t value = 0;
  if (n.points > 1 || !IntegerValue(n, &value)) return false;
  ReadInteger(value, out);
  // Fraction digits are read one by one and zeros at the end stay: 0.50 gives 零点五零, while 3. gives
  // just 三.
  if (!n.fraction.empty()) {
    out.Put(u'点');
    for (char16_t c : n.fraction) out.Put(kNumeralDigits[static_cast<size_t>(DigitOf(c))]);
  }
  return true;
}

// 2. 壹佰贰拾叁元肆角伍分
bool CapitalAmount(const Number& n, Writer& out) {
  uint64_t value = 0;
  if (n.points > 1 || n.fraction.size() > 2 || !IntegerValue(n, &value)) return false;
  char16_t buffer[64];
  Writer reading(buffer, 64);
  ReadInteger(value, reading);
  const std::u16string_view text = reading.Text();
  // ReadInteger drops the 一 before a leading 十, but an amount spells it out: 15 gives 壹拾伍元整.
  if (!text.empty() && text[0] == u'十') out.Put(u'壹');
  for (char16_t c : text) out.Put(ToCapital(c));
  out.Put(u'元');
  // Missing decimals count as 0, so 3, 3. and 3.00 all end in 整.
  const int tenth = n.fraction.size() >= 1 ? DigitOf(n.fraction[0]) : 0;
  const int hundredth = n.fraction.size() >= 2 ? DigitOf(n.fraction[1]) : 0;
  if (tenth == 0 && hundredth == 0) {
    out.Put(u'整');
    return true;
  }
  if (tenth != 0) {
    out.Put(kCapitalDigits[static_cast<size_t>(tenth)]);
    out.Put(u'角');
  } else {
    // 零 stands in for the empty 角 place: 1.05 gives 壹元零伍分.
    out.Put(u'零');
  }
  if (hundredth != 0) {
    out.Put(kCapitalDigits[static_cast<size_t>(hundredth)]);
    out.Put(u'分');
  }
  return true;
}

// A date read from the points: which parts are present.
struct Date {
  uint64_t year = 0, month = 0, day = 0;
  bool hasYear = false, hasMonth = false, hasDay = false;
};

bool ParseDate(const Number& n, Date* date) {
  if (n.points < 1 || n.points > 2) return false;
  uint64_t v[3] = {};
  for (int i = 0; i <= n.points; ++i) {
    if (!ValueOf(n.parts[i], 9, &v[i])) return false;
  }
  if (n.points == 2) {
    // A day of 0 or an empty last part means no day, so 2024.5. still reads as year and month. The
    // month itself must be present.
    if (v[0] < 1 || v[0] > 9998 || v[1] < 1 || v[1] > 12 || v[2] >= 32) return false;
    *date = {v[0], v[1], v[2], true, true, v[2] != 0};
    return true;
  }
  // With one point the size of the first part decides: 2024.5 is year and month, 5.20 is month and
  // day. A first part such as 13 or 3000 fits neither and fails.
  if (v[0] >= 1000 && v[0] <= 2999) {
    // An empty or 0 month leaves the year alone: 2024. gives 二〇二四年.
    if (v[1] > 12) return false;
    *date = {v[0], v[1], 0, true, v[1] != 0, false};
    return true;
  }
  if (v[0] >= 1 && v[0] <= 12 && v[1] >= 1 && v[1] <= 31) {
    *date = {0, v[0], v[1], false, true, true};
    return true;
  }
  return false;
}

void PutArabic(uint64_t value, Writer& out) {
  // Twenty places hold the largest uint64_t. Digits come out lowest first and are written back to
  // front; the do loop gives 0 its one digit.
  char16_t digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out.Put(digits[--n]);
}

// Months and days: 十, 十一 .. 十九, 二十 .. 三十一.
void PutMonthOrDay(uint64_t value, Writer& out) {
  const uint64_t tens = value / 10;
  const uint64_t units = value % 10;
  if (tens >= 2) out.Put(kNumeralDigits[tens]);
  if (tens >= 1) out.Put(u'十');
  if (units != 0 || tens == 0) out.Put(kNumeralDigits[units]);
}

void PutYearDigits(uint64_t year, Writer& out) {
  char16_t digits[20];
  int n = 0;
  do {
    digits[n++] = kYearDigits[year % 10];
    year /= 10;
  } while (year > 0);
  while (n > 0) out.Put(digits[--n]);
}

// 3. 二〇二四年五月一日
bool DateInCharacters(const Number& n, Writer& out) {
  Date d;
  if (!ParseDate(n, &d)) return false;
  if (d.hasYear) {
    PutYearDigits(d.year, out);
    out.Put(u'年');
  }
  if (d.hasMonth) {
    PutMonthOrDay(d.month, out);
    out.Put(u'月');
  }
  if (d.hasDay) {
    PutMonthOrDay(d.day, out);
    out.Put(u'日');
  }
  return true;
}

// 4. 2024年5月1日
bool DateInDigits(const Number& n, Writer& out) {
  Date d;
  if (!ParseDate(n, &d)) return false;
  // With two points ParseDate takes years 1 to 9998, so this form is narrower: 800.5.1 is offered
  // in characters only.
  if (d.hasYear && (d.year < 1000 || d.year > 2999)) return false;
  if (d.hasYear) {
    PutArabic(d.year, out);
    out.Put(u'年');
  }
  if (d.hasMonth) {
    PutArabic(d.month, out);
    out.Put(u'月');
  }
  if (d.hasDay) {
    PutArabic(d.day, out);
    out.Put(u'日');
  }
  return true;
}

// 5, 6, 8 to 11: every digit on its own; a point makes the form fail.
bool DigitByDigit(const Number& n, std::u16string_view names, Writer& out) {
  if (n.points > 0) return false;
  for (char16_t c : n.text) out.Put(names[static_cast<size_t>(DigitOf(c))]);
  return true;
}

bool EnclosedDigits(const Number& n, char16_t one, Writer& out) {
  if (n.points > 0) return false;
  for (char16_t c : n.text) {
    const int d = DigitOf(c);
    // The symbols for 1 to 9 run upwards from one, with ten right behind them: among the circled
    // digits 3 gives 0x2462 and 0 gives 0x2469, so 10 becomes ①⑩.
    out.Put(static_cast<char16_t>(d == 0 ? one + 9 : one + d - 1));
  }
  return true;
}

// 7. 1,234.5
bool ThousandsSeparated(const Number& n, Writer& out) {
  const int digits = static_cast<int>(n.integer.size());
  if (digits > kMaxCommaDigits) return false;
  for (int i = 0; i < digits; ++i) {
    // A comma goes where a multiple of three digits remains: in 1234 at i = 1, with 3 left. The
    // test on i keeps 123 from starting with one.
    if (i > 0 && (digits - i) % 3 == 0) out.Put(u',');
    out.Put(n.integer[static_cast<size_t>(i)]);
  }
  if (n.points > 0) {
    out.Put(u'.');
    // Everything behind the first point is copied, further points included: 1234.5.6 gives
    // 1,234.5.6.
    out.Put(n.afterFirst);
  }
  return true;
}

}  // namespace

void BuildNumberForms(std::u16string_view number, NumberForms* forms) {
  forms->count = 0;
  bool anyDigit = false;
  for (char16_t c : number) {
    if (!IsPlainDigit(c) && c != u'.') return;
    anyDigit = anyDigit || IsPlainDigit(c);
  }
  // Without this a lone point would pass as the integer 0 and be offered as 零.
  if (!anyDigit) return;
  const Number n = Split(number);

  auto offer = [&](auto build) {
    // count moves on only after success, so whatever a refused form wrote lies outside the result.
    // The slot is one unit longer than the Writer's capacity, which leaves room for the
    // terminating 0.
    char16_t* out = forms->text[forms->count];
    Writer writer(out, kMaxNumberFormUnits);
    if (!build(writer) || !writer.Ok() || writer.Length() == 0) return;
    out[writer.Length()] = 0;
    forms->length[forms->count] = writer.Length();
    ++forms->count;
  };
  // These offers can fill every slot, so another one needs a larger kMaxNumberForms.
  offer([&](Writer& w) { return ChineseNumeral(n, w); });
  offer([&](Writer& w) { return CapitalAmount(n, w); });
  offer([&](Writer& w) { return DateInCharacters(n, w); });
  offer([&](Writer& w) { return DateInDigits(n, w); });
  offer([&](Writer& w) { return DigitByDigit(n, kYearDigits, w); });
  offer([&](Writer& w) { return DigitByDigit(n, kCapitalDigits, w); });
  offer([&](Writer& w) { return ThousandsSeparated(n, w); });
  offer([&](Writer& w) { return EnclosedDigits(n, kCircledOne, w); });
  offer([&](Writer& w) { return EnclosedDigits(n, kRomanOne, w); });
  offer([&](Writer& w) { return EnclosedDigits(n, kParenthesisedOne, w); });
  offer([&](Writer& w) { return EnclosedDigits(n, kFullStopOne, w); });
}

}  // namespace kal::engine
