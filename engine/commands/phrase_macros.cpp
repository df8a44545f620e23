/*
 * Expands one part of a phrase command: the part is cut to a length, its backslash escapes are
 * replaced, then its <name.format> tokens, and the result is cut to the caller's limit.
 * ExpandPhrasePart runs these steps in order; ExpandMacros finds the tokens and ExpandToken
 * chooses the macro by name, giving text, or nothing when the token stays as written. Time,
 * earlier texts and the clipboard come in through MacroSources, so no state is kept between calls.
 */
#include "engine/commands/phrase_macros.h"

#include <string>

#include "engine/text/calendar_arithmetic.h"
#include "engine/text/chinese_numerals.h"

namespace kal::engine {

namespace {

// Offsets beyond this many units are read as this many (the calendar clamps the date anyway).
constexpr int64_t kMaxOffset = 10'000'000;

// Widens char by char, which is right only for ASCII; the callers pass decimal digits.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// With padded set, 7 gives "07" and 12 stays "12".
std::u16string Decimal(int value, bool padded) {
  std::string text = std::to_string(value);
  if (padded && value >= 0 && value < 10) text.insert(text.begin(), '0');
  return Ascii(text);
}

// The first "+" or "-" followed by a decimal number; 0 when there is none.
int64_t FormatOffset(std::u16string_view format) {
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    // A sign counts only directly before a digit, so "d+-3" skips the plus and gives -3.
    if ((format[i] != u'+' && format[i] != u'-') || format[i + 1] < u'0' || format[i + 1] > u'9') {
      continue;
    }
    int64_t value = 0;
    for (size_t k = i + 1; k < format.size() && format[k] >= u'0' && format[k] <= u'9'; ++k) {
      value = value * 10 + (format[k] - u'0');
      // Clamping after each digit keeps a long number from overflowing: the value never exceeds
      // 10,000,000 * 10 + 9 before it is cut back.
      if (value > kMaxOffset) value = kMaxOffset;
    }
    return format[i] == u'-' ? -value : value;
  }
  return 0;
}

// Looks at the first two characters only: "dd+1" is padded, "d+1" is not.
bool Doubled(std::u16string_view format) { return format.size() >= 2 && format[1] == format[0]; }

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::u16string TimeMacro(const platform::LocalTime& now, std::u16string_view format) {
  // "#" marks a missing or unknown format. As it is not empty, ExpandToken replaces the token with
  // it and does not leave the token as written.
  if (format.empty()) return u"#";
  const bool padded = Doubled(format);
  switch (format[0]) {
    case u'h':
      return Decimal(now.hour, padded);
    case u'm':
      return Decimal(now.minute, padded);
    case u's':
      return Decimal(now.second, padded);
    case u'H':
      return ChineseNumber(now.hour, padded);
    case u'M':
      return ChineseNumber(now.minute, padded);
    case u'S':
      return ChineseNumber(now.second, padded);
    default:
      return u"#";
  }
}

std::u16string DateMacro(const platform::LocalTime& now, std::u16string_view format) {
  static constexpr std::u16string_view kWeekdays[7] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                                       u"星期四", u"星期五", u"星期六"};
  static constexpr std::u16string_view kShortWeekdays[7] = {u"周日", u"周一", u"周二", u"周三",
                                                            u"周四", u"周五", u"周六"};
  if (format.empty()) return u"#";
  const MacroDate date = DateForFormat(now, format);
  const bool padded = Doubled(format);
  switch (format[0]) {
    case u'y':
    case u'Y': {
      // Four letters of the same case give the whole year, anything shorter the last two digits:
      // for 2005, "yyyy" gives "2005" and "yy" or "y" gives "05". The capital forms put the same
      // digits through ChineseDigits.
      const bool fullYear = StartsWith(format, format[0] == u'y' ? u"yyyy" : u"YYYY");
      std::string digits = std::to_string(date.year);
      if (!fullYear) {
        digits = std::to_string(date.year % 100);
        if (digits.size() < 2) digits.insert(digits.begin(), '0');
      }
      return format[0] == u'y' ? Ascii(digits) : ChineseDigits(digits);
    }
    case u'm':
      return Decimal(date.month, padded);
    case u'M':
      return ChineseNumber(date.month, padded);
    case u'd':
      return Decimal(date.day, padded);
    case u'D':
      return ChineseNumber(date.day, padded);
    case u'z':
      // The weekday is used as an index without a test, so it must be 0 for Sunday up to 6 for
      // Saturday.
      return std::u16string(kWeekdays[date.weekday]);
    case u'Z':
      return std::u16string(kShortWeekdays[date.weekday]);
    default:
      return u"#";
  }
}

std::u16string LastMacro(const MacroSources& sources, std::u16string_view format) {
  std::u16string text;
  if (!format.empty()) {
    if (format[0] == u'1') text = sources.lastOutput;
    if (format[0] == u'2') text = sources.deselectedText;
    if (format[0] == u'0') text = sources.storedText;
  }
  // A missing text becomes one space, because ExpandToken would take an empty one as no expansion
  // and show the token itself.
  if (text.empty()) text = u" ";
  return text;
}

std::u16string U16ValueMacro(std::u16string_view format) {
  std::u16string out;
  for (char16_t unit : format) {
    out += u"0x";
    out += Ascii(std::to_string(static_cast<unsigned>(unit)));
    out += u',';
  }
  return out;
}

// The expansion of one token, or nothing when it stays as written.
std::optional<std::u16string> ExpandToken(std::u16string_view name, std::u16string_view format,
                                          const MacroSources& sources) {
  std::u16string text;
  if (name == u"time") {
    text = TimeMacro(sources.now, format);
  } else if (name == u"date") {
    text = DateMacro(sources.now, format);
  } else if (name == u"last") {
    text = LastMacro(sources, format);
  } else if (name == u"u16value") {
    text = U16ValueMacro(format);
  } else if (name == u"clipboard") {
    if (sources.clipboard) {
      if (auto clip = sources.clipboard()) text = std::move(*clip);
    }
  } else {
    return std::nullopt;
  }
  // Empty text counts as no expansion, so a clipboard token stays visible as written when the
  // clipboard gives no text.
  if (text.empty()) return std::nullopt;
  return text;
}

void CutTo(std::u16string& text, size_t limit) {
  if (text.size() <= limit) return;
  // With a limit of 128 and a high surrogate as the 128th unit, 127 units are kept.
  size_t keep = limit;
  // Do not leave the high half of a pair behind.
  if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
  text.resize(keep);
}

}  // namespace

MacroDate DateForFormat(const platform::LocalTime& now, std::u16string_view format) {
  CalendarDate date{now.year, now.month, now.day};
  if (!IsValidDate(date)) date = AddDays(date, 0);  // brought into range
  const int weekday = WeekdayOf(date);              // the day of the week is never shifted
  const int64_t offset = FormatOffset(format);
  if (!format.empty() && offset != 0) {
    // The first letter of the format also chooses the unit of the offset: "d+1" on 31 January
    // gives 1 February, "y-1" goes back a year. Other letters, such as "z", ignore it.
    switch (format[0]) {
      case u'y':
      case u'Y':
        date = AddYears(date, offset);
        break;
      case u'm':
      case u'M':
        date = AddMonths(date, offset);
        break;
      case u'd':
      case u'D':
        date = AddDays(date, offset);
        break;
      default:
        break;
    }
  }
  return MacroDate{date.year, date.month, date.day, weekday};
}

std::u16string ApplyPhraseEscapes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is copied. Each pair is consumed
    // whole, so two backslashes followed by "1" give "\1" and not a comma.
    if (text[i] != u'\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char16_t next = text[++i];
    switch (next) {
      case u'1':
        out += u',';
        break;
      case u'2':
        out += u'(';
        break;
      case u'3':
        out += u')';
        break;
      case u'4':
        out += u'<';
        break;
      case u'5':
        out += u'>';
        break;
      case u'\\':
        out += u'\\';
        break;
      case u'r':
        out += u"\r\n";
        break;
      case u's':
        out += u' ';
        break;
      case u't':
        out += u'\t';
        break;
      default:
        // An unknown escape keeps its backslash, so "\x" stays "\x".
        out += u'\\';
        out += next;
        break;
    }
  }
  return out;
}

std::u16string ExpandMacros(std::u16string_view text, const MacroSources& sources) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'<') {
      out += text[i++];
      continue;
    }
    const size_t close = text.find(u'>', i + 1);
    // With no ">" left no further token can close, so the rest is copied in one go.
    if (close == std::u16string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    const std::u16string_view token = text.substr(i + 1, close - i - 1);
    const size_t dot = token.find(u'.');
    const std::u16string_view name = token.substr(0, dot);
    // Only the first dot separates name and format: "date.y.m" has the format "y.m". Without a dot
    // the name is the whole token and the format is empty.
    const std::u16string_view format = dot == std::u16string_view::npos
                                           ? std::u16string_view()
                                           : token.substr(dot + 1).substr(0, kMaxMacroFormatChars);
    // In "<b<time.h>" the first token is "b<time.h", whose name is unknown, so only its "<" is
    // copied and the scan then finds "<time.h>". An expansion is appended without being scanned
    // again, so a "<" in clipboard text starts no macro.
    if (auto expansion = ExpandToken(name, format, sources)) {
      out += *expansion;
      i = close + 1;
    } else {
      // Stays as written; a "<" inside may still start a token.
      out += text[i++];
    }
  }
  return out;
}

std::u16string ExpandPhrasePart(std::u16string_view part, const MacroSources& sources,
                                size_t limit) {
  // Escapes come first, so text brought in by a macro keeps its backslashes, and a "<" written as
  // "\4" can still open a token. The length limit on the part applies before both steps.
  std::u16string text =
      ExpandMacros(ApplyPhraseEscapes(part.substr(0, kMaxPhrasePartChars)), sources);
  // Cut only now, because a macro such as the clipboard can make the text far longer than the part
  // was.
  CutTo(text, limit);
  return text;
}

}  // namespace kal::engine
