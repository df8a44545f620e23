// The escapes and macros of phrase-command texts.
//
// Escapes (a backslash and one character): \1 "," \2 "(" \3 ")" \4 "<" \5 ">" \\ one backslash,
// \r CR LF, \s a space, \t a TAB; any other pair stays as it is.
//
// Macros: "<" name ["." format] ">", the format being at most 19 characters. "time" (h m s,
// doubled to pad, H M S in Chinese numerals), "date" (y yyyy Y YYYY m M d D z Z, with a "+n" or
// "-n" offset anywhere in the format), "last" (1 the last output, 2 the composition at the last
// deselection, 0 the text kept in the IME settings; empty gives a space), "u16value" (each
// character of the format as "0x" + decimal code + ","), "clipboard". A token with an unknown
// name or an empty expansion stays as written. Expanded text is not expanded again.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace kal::engine {

inline constexpr size_t kMaxPhrasePartChars = 511;  // of one part before expansion
inline constexpr size_t kMaxMacroFormatChars = 19;

struct MacroSources {
  platform::LocalTime now{};
  std::u16string_view lastOutput;      // <last.1>
  std::u16string_view deselectedText;  // <last.2>
  std::u16string_view storedText;      // <last.0>
  // <clipboard>; asked only when a token needs it. Null: there is no clipboard.
  std::function<std::optional<std::u16string>()> clipboard;
};

std::u16string ApplyPhraseEscapes(std::u16string_view text);
std::u16string ExpandMacros(std::u16string_view text, const MacroSources& sources);

// One part of a phrase command: cut to 511 characters, escapes, then macros; the result holds
// at most `limit` units (a surrogate pair is never split).
std::u16string ExpandPhrasePart(std::u16string_view part, const MacroSources& sources,
                                size_t limit);

// The day a date macro names: the format's offset applied as a calendar does to the field its
// first letter names (y/Y years, m/M months, d/D days; none for others). Exposed for tests.
struct MacroDate {
  int year, month, day, weekday;
};
MacroDate DateForFormat(const platform::LocalTime& now, std::u16string_view format);

}  // namespace kal::engine
