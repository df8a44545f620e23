// The texts of the window's items: the code line, cut candidates and index labels.
#include <algorithm>
#include <string>

#include "ui/candidate_window/candidate_window.h"

namespace kal::ui {

namespace {

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Index of the unit that starts the `n`-th character (n counted from 0); size() when beyond.
size_t UnitOfCharacter(std::u16string_view text, size_t n) {
  size_t unit = 0;
  for (size_t seen = 0; unit < text.size() && seen < n; ++seen) {
    ++unit;
    if (unit < text.size() && IsLowSurrogate(text[unit])) ++unit;
  }
  return unit;
}

size_t CharacterCount(std::u16string_view text) {
  size_t count = 0;
  for (char16_t c : text) count += IsLowSurrogate(c) ? 0 : 1;
  return count;
}

}  // namespace

std::u16string LimitCandidateText(std::u16string_view text, int limit) {
  if (limit < 1 || CharacterCount(text) <= static_cast<size_t>(limit)) {
    return std::u16string(text.substr(0, kMaxItemChars));
  }
  const size_t cut = std::min(UnitOfCharacter(text, static_cast<size_t>(limit)), kMaxItemChars - 1);
  std::u16string out(text.substr(0, cut));
  out += u'\u2026';
  return out;
}

std::u16string CodeLineText(std::u16string_view composition, int cursor, int limit) {
  const size_t at = cursor < 0 ? 0 : std::min(static_cast<size_t>(cursor), composition.size());
  std::u16string line;
  line.reserve(composition.size() + 1);
  line.append(composition.substr(0, at));
  line += u'|';
  line.append(composition.substr(at));
  // A limit below 1 would hide the whole line; such a skin only left the key out.
  size_t keep = limit >= 1 ? static_cast<size_t>(limit) : kMaxItemChars;
  keep = std::min(keep, kMaxItemChars);
  const size_t count = CharacterCount(line);
  if (count > keep) line.erase(0, UnitOfCharacter(line, count - keep));
  return line;
}

std::u16string SlotLabel(int slot, int shown, char16_t suffix, bool letters, bool columns) {
  std::u16string label;
  if (suffix == 0 || columns) {
    label +=
        letters ? static_cast<char16_t>(u'a' + slot) : static_cast<char16_t>(u'0' + shown % 10);
  } else {
    label += letters ? static_cast<char16_t>(u'a' + slot)
                     : static_cast<char16_t>(u'0' + (slot + 1) % 10);
    label += suffix;
  }
  return label;
}

}  // namespace kal::ui
