/*
 * Recognises the command in an output text and takes its argument apart. FindCommandWord picks the
 * word and cuts out the argument, CommitKindOf maps the match to a commit kind, and the remaining
 * functions each parse or rewrite one sort of argument. No state is kept between calls. Matches
 * and parsed parts are mostly views into the caller's text, so that text must outlive them.
 */
#include "engine/commands/command_words.h"

#include <algorithm>

namespace kal::engine {

namespace {

// Folds A to Z only; any other character has to match exactly.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

size_t FindIgnoringCase(std::u16string_view text, std::u16string_view word) {
  if (word.size() > text.size()) return std::u16string_view::npos;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (EqualIgnoringCase(text.substr(i, word.size()), word)) return i;
  }
  return std::u16string_view::npos;
}

// The text after position `open` (just past the "(") up to the last ")"; without a closing
// ")" after it, the rest of the text.
std::u16string_view ArgumentFrom(std::u16string_view text, size_t open) {
  // Searching from the end keeps brackets inside the argument: "run(a(1).txt)" yields "a(1).txt".
  // The test against `open` matters for words found mid-text, where the only ")" may stand before
  // the command, as in "a)keyboard(<37>".
  const size_t close = text.rfind(u')');
  std::u16string_view argument = close != std::u16string_view::npos && close >= open
                                     ? text.substr(open, close - open)
                                     : text.substr(open);
  return argument.substr(0, kMaxCommandArgumentChars);
}

// Decimal digits at text[at], saturating at `limit`; the digits read are counted in *used.
int ReadNumber(std::u16string_view text, size_t at, int limit, size_t* used) {
  // Clamping at every digit prevents overflow: with a limit of 100000 the sum never passes
  // 1000009. Digits beyond the limit are still consumed and counted. No digit at all gives 0 with
  // *used 0, which is how callers tell it from a written "0".
  int value = 0;
  size_t i = at;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    value = std::min(limit, value * 10 + (text[i] - u'0'));
    ++i;
  }
  *used = i - at;
  return value;
}

void AppendPercentByte(std::u16string& out, unsigned byte) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  out += u'%';
  out += kHex[(byte >> 4) & 0xF];
  out += kHex[byte & 0xF];
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

// One part of a set( argument: quoted up to the next quote, else up to `end`. `rest` receives
// what follows the part's terminator; false when the terminator is missing.
bool TakeSetPart(std::u16string_view& text, char16_t end, std::u16string_view* part) {
  // Inside quotes the terminator is ordinary text, so "a,b" in quotes is one section. Whatever
  // stands between the closing quote and the terminator is dropped.
  if (!text.empty() && text.front() == u'"') {
    const size_t quote = text.find(u'"', 1);
    if (quote == std::u16string_view::npos) return false;
    *part = text.substr(1, quote - 1);
    text.remove_prefix(quote + 1);
    // An `end` of 0 marks the last part, which needs no terminator.
    if (end == 0) return true;
    const size_t stop = text.find(end);
    if (stop == std::u16string_view::npos) return false;
    text.remove_prefix(stop + 1);
    return true;
  }
  const size_t stop = end == 0 ? std::u16string_view::npos : text.find(end);
  if (stop == std::u16string_view::npos && end != 0) return false;
  *part = text.substr(0, stop);
  text.remove_prefix(stop == std::u16string_view::npos ? text.size() : stop + 1);
  return true;
}

}  // namespace

// A word at the start wins over one further on: "run(x) keyboard(<37>)" is a run command. The
// argument is a view into `text`, and wordStart stays 0 for the leading words.
CommandMatch FindCommandWord(std::u16string_view text) {
  struct Leading {
    std::u16string_view word;
    CommandWord kind;
  };
  static constexpr Leading kLeading[] = {
      {u"run(", CommandWord::Run},         {u"readfile(", CommandWord::ReadFile},
      {u"help(", CommandWord::Help},       {u"set(", CommandWord::Set},
      {u"convert(", CommandWord::Convert}, {u"skbd(", CommandWord::SoftKeyboard},
      {u"config(", CommandWord::Config},
  };
  CommandMatch match;
  for (const Leading& leading : kLeading) {
    if (StartsWithIgnoringCase(text, leading.word)) {
      match.word = leading.kind;
      match.argument = ArgumentFrom(text, leading.word.size());
      return match;
    }
  }
  static constexpr Leading kAnywhere[] = {{u"keyboard(", CommandWord::Keyboard},
                                          {u"newkey(", CommandWord::NewKey}};
  // The table order decides, not the position: a text holding both words is a keyboard command
  // even if "newkey(" comes first.
  for (const Leading& anywhere : kAnywhere) {
    const size_t at = FindIgnoringCase(text, anywhere.word);
    if (at != std::u16string_view::npos) {
      match.word = anywhere.kind;
      match.wordStart = at;
      match.argument = ArgumentFrom(text, at + anywhere.word.size());
      return match;
    }
  }
  return match;
}

uint32_t CommitKindOf(const CommandMatch& match) {
  switch (match.word) {
    case CommandWord::Run:
      return command_kind::kRun;
    case CommandWord::ReadFile:
      return command_kind::kReadFile;
    case CommandWord::Help:
      return command_kind::kHelp;
    case CommandWord::Set:
      return command_kind::kSet;
    case CommandWord::Convert:
      return command_kind::kConvert;
    case CommandWord::SoftKeyboard:
      return command_kind::kSoftKeyboard;
    case CommandWord::Config:
      return command_kind::kConfig;
    case CommandWord::Keyboard:
      // A wordStart above 0 means there is text in front of the command, which has its own commit
      // kind.
      return match.wordStart > 0 ? command_kind::kKeyboardAfterText : command_kind::kKeyboard;
    case CommandWord::NewKey:
      return command_kind::kNewKey;
    case CommandWord::None:
      break;
  }
  return 0x1000;
}

// With the folder "D:\ime\", "%apppath%\help\a.txt" becomes "D:\ime\help\a.txt". The backslash
// after the word is dropped because the folder brings its own. Elsewhere in the argument the word
// is left alone.
std::u16string WithProgramFolder(std::u16string_view argument, std::u16string_view programFolder) {
  static constexpr std::u16string_view kWord = u"%apppath%";
  if (!StartsWithIgnoringCase(argument, kWord)) return std::u16string(argument);
  std::u16string_view rest = argument.substr(kWord.size());
  if (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
  std::u16string out(programFolder);
  out += rest;
  return out;
}

bool IsWebAddress(std::u16string_view target) { return StartsWithIgnoringCase(target, u"http://"); }

std::u16string PercentEncodeAddress(std::u16string_view address) {
  std::u16string out;
  for (size_t i = 0; i < address.size(); ++i) {
    uint32_t cp = address[i];
    // ASCII passes unchanged, including spaces and "%", so parts that are already encoded are not
    // encoded twice.
    if (cp < 0x80) {
      if (out.size() + 1 > kMaxCommandArgumentChars) break;
      out += static_cast<char16_t>(cp);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < address.size() && address[i + 1] >= 0xDC00 &&
        address[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of i skips the second half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (address[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // Half a pair on its own has no UTF-8 form, so the replacement character is encoded instead,
      // as "%EF%BF%BD".
      cp = 0xFFFD;
    }
    unsigned bytes[4];
    int n = 0;
    if (cp < 0x800) {
      bytes[n++] = 0xC0 | (cp >> 6);
      bytes[n++] = 0x80 | (cp & 0x3F);
    } else if (cp < 0x10000) {
      bytes[n++] = 0xE0 | (cp >> 12);
      bytes[n++] = 0x80 | ((cp >> 6) & 0x3F);
      bytes[n++] = 0x80 | (cp & 0x3F);
    } else {
      bytes[n++] = 0xF0 | (cp >> 18);
      bytes[n++] = 0x80 | ((cp >> 12) & 0x3F);
      bytes[n++] = 0x80 | ((cp >> 6) & 0x3F);
      bytes[n++] = 0x80 | (cp & 0x3F);
    }
    // Each byte takes three characters, so U+4E2D needs nine for "%E4%B8%AD". Stopping here,
    // rather than skipping the character, avoids an address with a gap in the middle.
    if (out.size() + 3 * static_cast<size_t>(n) > kMaxCommandArgumentChars) break;
    for (int k = 0; k < n; ++k) AppendPercentByte(out, bytes[k]);
  }
  return out;
}

std::vector<platform::KeyStroke> KeyboardKeyStrokes(std::u16string_view argument) {
  std::vector<platform::KeyStroke> keys;
  auto press = [&](uint16_t vk, bool up) {
    platform::KeyStroke k;
    k.virtualKey = vk;
    k.keyUp = up;
    // Among the keys pressed here as modifiers, only the Windows key carries the extended flag.
    k.extended = vk == kVkLeftWindows;
    keys.push_back(k);
  };
  size_t i = 0;
  while (i < argument.size()) {
    if (argument[i] != u'<') {
      ++i;
      continue;
    }
    const size_t close = argument.find(u'>', i + 1);
    if (close == std::u16string_view::npos) break;
    const std::u16string_view token = argument.substr(i + 1, close - i - 1);
    // Moves past the token before it is checked; otherwise the `continue` below would read the
    // same token forever.
    i = close + 1;
    size_t used = 0;
    const int vk = ReadNumber(token, 0, 100000, &used);
    // Also drops numbers that were clamped to 100000.
    if (used == 0 || vk < 1 || vk > 254) continue;
    // The count follows the token's "." wherever it stands, also after a modifier
    // ("<37+Shift.2>").
    int count = 1;
    const size_t dot = token.find(u'.', used);
    if (dot != std::u16string_view::npos) {
      size_t countDigits = 0;
      const int n = ReadNumber(token, dot + 1, 100000, &countDigits);
      // A count outside 1 to 256 is not clamped but ignored, so ".0" and ".300" both press the key
      // once.
      if (countDigits > 0 && n >= 1 && n <= 256) count = n;
    }
    const bool win = FindIgnoringCase(token, u"+Win") != std::u16string_view::npos;
    const bool ctrl = FindIgnoringCase(token, u"+Ctrl") != std::u16string_view::npos;
    const bool shift = FindIgnoringCase(token, u"+Shift") != std::u16string_view::npos;
    const bool alt = FindIgnoringCase(token, u"+Alt") != std::u16string_view::npos;
    // "<37+Shift.2>" gives six strokes: Shift down, 37 down, up, down, up, Shift up. The modifiers
    // are held across all repeats, and each one pressed is released below so that no key stays
    // down.
    if (win) press(kVkLeftWindows, false);
    if (ctrl) press(kVkControl, false);
    if (shift) press(kVkShift, false);
    if (alt) press(kVkAlt, false);
    for (int n = 0; n < count; ++n) {
      press(static_cast<uint16_t>(vk), false);
      press(static_cast<uint16_t>(vk), true);
    }
    if (ctrl) press(kVkControl, true);
    if (shift) press(kVkShift, true);
    if (alt) press(kVkAlt, true);
    if (win) press(kVkLeftWindows, true);
  }
  return keys;
}

bool ParseSetArgument(std::u16string_view argument, SetArgument* out) {
  std::u16string_view rest = argument;
  // Parts are collected in a local, so *out is untouched when parsing fails.
  SetArgument parsed;
  if (!TakeSetPart(rest, u',', &parsed.section)) return false;
  if (!TakeSetPart(rest, u'=', &parsed.key)) return false;
  if (!rest.empty() && rest.front() == u'"') {
    if (!TakeSetPart(rest, 0, &parsed.value)) return false;
  } else {
    // Without a ")" the search gives npos and the value runs to the end.
    parsed.value = rest.substr(0, rest.find(u')'));
  }
  // Only the section is trimmed; blanks in key and value are kept. The test for emptiness comes
  // after, so a section of blanks is refused.
  parsed.section = Trimmed(parsed.section);
  if (parsed.section.empty() || parsed.key.empty()) return false;
  *out = parsed;
  return true;
}

HelpArgument ParseHelpArgument(std::u16string_view argument) {
  HelpArgument help;
  const size_t comma = argument.find(u',');
  help.page = Trimmed(argument.substr(0, comma));
  if (comma == std::u16string_view::npos) return help;
  std::u16string_view rest = argument.substr(comma + 1);
  const size_t second = rest.find(u',');
  // A width without a height is ignored: "page,600" leaves both at 0, while "page,600,400" sets
  // them.
  if (second == std::u16string_view::npos) return help;
  size_t used = 0;
  const std::u16string_view width = Trimmed(rest.substr(0, second));
  const std::u16string_view height = Trimmed(rest.substr(second + 1));
  help.width = ReadNumber(width, 0, 100000, &used);
  if (used == 0) help.width = 0;
  help.height = ReadNumber(height, 0, 100000, &used);
  if (used == 0) help.height = 0;
  return help;
}

ConvertArgument ParseConvertArgument(std::u16string_view argument) {
  ConvertArgument convert;
  const size_t comma = argument.find(u',');
  convert.mode = Trimmed(argument.substr(0, comma));
  // Splits at the first comma only, so "a,b,c" gives mode "a" and value "b,c".
  if (comma != std::u16string_view::npos) convert.value = Trimmed(argument.substr(comma + 1));
  return convert;
}

std::u16string LowerExtension(std::u16string_view path) {
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return {};
  const std::u16string_view ext = path.substr(dot + 1);
  // A separator after the dot means the dot belongs to a folder: "dir.x\file" has no extension,
  // while "A.TXT" gives "txt".
  if (ext.find_first_of(u"\\/") != std::u16string_view::npos) return {};
  std::u16string out(ext);
  for (char16_t& c : out) c = LowerAscii(c);
  return out;
}

}  // namespace kal::engine
