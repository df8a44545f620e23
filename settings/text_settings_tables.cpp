/*
 * Converts the sections that are tables rather than single fields: punctuation, key roots, word
 * rules and key bindings. For each there is an Apply function that takes one line already split
 * into key and value, and a Format function that builds the section body from the group.
 * Punctuation and key roots sit in the IME group and are addressed by key slot; word rules and
 * bindings sit in the KME group. A line whose key is not understood returns false before the group
 * is written.
 */
#include "settings/text_settings_tables.h"

#include <optional>
#include <vector>

#include "settings/key_actions.h"
#include "settings/key_names.h"
#include "settings/key_slot.h"
#include "settings/key_table.h"
#include "settings/text_settings_values.h"

namespace kal::settings {

namespace {

namespace ime = layout::ime;
namespace rule = layout::word_rule;

constexpr std::u16string_view kSmartPunctKey = u"智能标点表";
constexpr std::u16string_view kCaretLeftPunctKey = u"光标左移的标点表";
constexpr std::u16string_view kUseKeyRootsKey = u"使用键位字根表";

// The entry a table line's key selects: its first character as a key slot below 128.
std::optional<uint8_t> EntrySlot(std::u16string_view key) {
  if (key.empty()) return std::nullopt;
  return TextKeySlot(key.front());
}

// Keys missing from the list keep their kind, so a line adds to the table and does not replace it.
// Characters without a slot, and slots above 126, are passed over.
void SetKindOnKeys(const ImeGroupWriter& ime, std::u16string_view keys, uint16_t kind) {
  for (char16_t c : keys) {
    const auto slot = TextKeySlot(c);
    if (slot && *slot <= 126) ime.SetPunctKind(*slot, kind);
  }
}

std::u16string KeysOfKind(const ImeGroup& ime, uint16_t kind) {
  std::u16string keys;
  for (size_t slot = 1; slot < ime::kPunctEntryCount; ++slot) {
    // Kinds are compared for equality, not as bits, so a key appears in the list of one kind at
    // most.
    if (ime.PunctKind(slot) == kind) keys += KeySlotText(static_cast<uint8_t>(slot));
  }
  return keys;
}

// Reads a decimal position of at most three digits at text[pos]; advances pos.
std::optional<unsigned> ReadPosition(std::u16string_view text, size_t& pos) {
  unsigned value = 0;
  size_t digits = 0;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
    // A fourth digit fails the read, which keeps the value at 999 or below; leading zeros count,
    // so 0012 fails too. pos has moved by then, and the callers give up on the whole text.
    if (++digits > 3) return std::nullopt;
    value = value * 10 + (text[pos] - u'0');
    ++pos;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

constexpr unsigned kMinRuleLength = 2;
constexpr unsigned kMaxRuleLength = 30;
constexpr unsigned kMaxCharPosition = 30;
constexpr unsigned kMaxLetterPosition = rule::kLetterMask;  // 127
constexpr size_t kMaxRuleTerms = layout::kme::kWordRuleTerms - 1;

// A term is a side, a character position, F or B, and a code position. R counts from the end of
// the word and is stored as a position from the left: for length 4, R1 becomes 4 - 1 + 1 = 4, so
// R1F2 and L4F2 give the same term.
std::optional<uint16_t> ParseRuleTerm(std::u16string_view term, unsigned length) {
  if (term.empty()) return std::nullopt;
  const char16_t side = term.front();
  const bool fromRight = side == u'R' || side == u'r';
  if (!fromRight && side != u'L' && side != u'l') return std::nullopt;
  size_t pos = 1;
  const auto charPos = ReadPosition(term, pos);
  if (!charPos || *charPos < 1 || *charPos > kMaxCharPosition) return std::nullopt;
  // Signed, because an R position beyond the word falls below 1: length 2 with R5 gives -2, which
  // the range test refuses.
  const int position = fromRight ? static_cast<int>(length) - static_cast<int>(*charPos) + 1
                                 : static_cast<int>(*charPos);
  if (position < 1 || position > static_cast<int>(kMaxCharPosition)) return std::nullopt;
  if (pos >= term.size()) return std::nullopt;
  const char16_t letter = term[pos++];
  const bool flagF = letter == u'F' || letter == u'f';
  if (!flagF && letter != u'B' && letter != u'b') return std::nullopt;
  const auto letterPos = ReadPosition(term, pos);
  // A code position above 127 would spill into the character bits.
  if (!letterPos || *letterPos < 1 || *letterPos > kMaxLetterPosition) return std::nullopt;
  // Anything left after the digits, such as the x of L1F2x, refuses the term.
  if (pos != term.size()) return std::nullopt;
  return MakeWordRuleTerm(static_cast<unsigned>(position), *letterPos, flagF);
}

}  // namespace

// ---- punctuation ---------------------------------------------------------------------------

bool ApplyPunctuationLine(const ImeGroupWriter& ime, std::u16string_view key,
                          std::u16string_view value) {
  if (SameText(key, kSmartPunctKey)) {
    SetKindOnKeys(ime, value, ime::kPunctSmart);
    return true;
  }
  if (SameText(key, kCaretLeftPunctKey)) {
    SetKindOnKeys(ime, value, ime::kPunctCaretLeft);
    return true;
  }
  // Only the first character of the key selects the entry, so "ab" addresses the same one as "a".
  const auto slot = EntrySlot(key);
  if (!slot) return false;
  // The pair separator is looked for after the first character, so "," can open a pair.
  const size_t comma = value.empty() ? std::u16string_view::npos : value.find(u',', 1);
  if (comma != std::u16string_view::npos) {
    // The first comma found splits the pair: "a,b,c" gives "a" and "b,c". In ",x" the comma is the
    // first character, so the value is kept as single text. Overlong parts are cut to one
    // character below the size of their field.
    ime.SetPunctPair(*slot, value.substr(0, comma).substr(0, ime::kPunctFirstChars - 1),
                     value.substr(comma + 1).substr(0, ime::kPunctSecondChars - 1));
  } else {
    ime.SetPunctText(*slot, ime::kPunctSingle, value.substr(0, ime::kPunctTextChars - 1));
  }
  return true;
}

// The two key lists have to follow the entries. An entry line without a pair is read back as
// kPunctSingle, and the list line then gives the key its smart or caret-left kind; with the lists
// first, the entry lines would undo them.
std::u16string FormatPunctuation(const ImeGroup& ime) {
  SettingsTextBuilder out;
  for (size_t slot = 1; slot < ime::kPunctEntryCount; ++slot) {
    const PunctEntry entry = ime.Punct(slot);
    if (entry.kind == ime::kPunctNone) continue;
    const std::u16string key = KeySlotText(static_cast<uint8_t>(slot));
    if (entry.kind == ime::kPunctPair) {
      out.Setting(key, entry.first + u"," + entry.second, false);
    } else {
      out.Setting(key, entry.text, false);
    }
  }
  out.Line(
      u"//智能标点键位表，该表中指定的健位，第一次输入为中文标点，第二次输入删除中文并上屏英文标点"
      u"。");
  out.Line(u"//数字后半角标点行为也受此功能影响，再次输入时删除半角标点并上屏中文标点。");
  out.Spaced(u"智能标点表=", KeysOfKind(ime, ime::kPunctSmart));
  out.Line(u"//光标左移的标点表，该表中指定的键位在输出中文标点符号后，会模拟一次键盘光标左移键");
  out.Spaced(u"光标左移的标点表=", KeysOfKind(ime, ime::kPunctCaretLeft));
  return out.Take();
}

// ---- key roots -----------------------------------------------------------------------------

bool ApplyKeyRootLine(const ImeGroupWriter& ime, std::u16string_view key,
                      std::u16string_view value) {
  if (SameText(key, kUseKeyRootsKey)) {
    // A value that does not begin with 是 clears the flag, an empty one included. The other bits of
    // Features are left alone.
    ime.SetBits(ime_field::kFeatures, layout::features::kUseKeyRoots, value.starts_with(u"是"));
    return true;
  }
  const auto slot = EntrySlot(key);
  if (!slot) return false;
  ime.SetKeyRoot(*slot, value.substr(0, ime::kKeyRootChars - 1));
  return true;
}

std::u16string FormatKeyRoots(const ImeGroup& ime) {
  SettingsTextBuilder out;
  out.Line(ime.Has(ime_field::kFeatures, layout::features::kUseKeyRoots) ? u"使用键位字根表=是"
                                                                         : u"使用键位字根表=否");
  for (size_t slot = 1; slot < ime::kKeyRootCount; ++slot) {
    const std::u16string text = ime.KeyRoot(slot);
    // An empty root writes no line, so reading the text into another group leaves that group's own
    // root for the key in place.
    if (!text.empty()) out.Setting(KeySlotText(static_cast<uint8_t>(slot)), text, false);
  }
  return out.Take();
}

// ---- word rules ----------------------------------------------------------------------------

bool ApplyWordRuleLine(const KmeGroupWriter& kme, std::u16string_view key,
                       std::u16string_view value) {
  // The key is P followed by the word length, 2 to 30. The digits must reach the end of the key,
  // so P4 is taken while P4x and P1 are refused.
  if (key.size() < 2 || (key.front() != u'P' && key.front() != u'p')) return false;
  size_t pos = 1;
  const auto length = ReadPosition(key, pos);
  if (!length || pos != key.size() || *length < kMinRuleLength || *length > kMaxRuleLength) {
    return false;
  }
  // Terms are collected here and stored after the whole value has parsed, so a bad term halfway
  // leaves the group unchanged. An empty value stores an empty rule, which FormatWordRules skips.
  std::vector<uint16_t> terms;
  if (!value.empty()) terms.reserve(kMaxRuleTerms);
  size_t start = 0;
  // Letting start equal the size makes a trailing plus count: "L1F1+" yields an empty last term,
  // which ParseRuleTerm refuses, and the line with it.
  while (!value.empty() && start <= value.size()) {
    size_t plus = value.find(u'+', start);
    if (plus == std::u16string_view::npos) plus = value.size();
    const auto term = ParseRuleTerm(value.substr(start, plus - start), *length);
    if (!term || terms.size() >= kMaxRuleTerms) return false;
    terms.push_back(*term);
    start = plus + 1;
  }
  // Rule 0 takes a copy of every accepted rule and so holds the latest one applied.
  // FormatWordRules begins at length 2 and does not write it.
  kme.SetWordRule(0, terms);
  kme.SetWordRule(*length, terms);
  return true;
}

std::u16string FormatWordRules(const KmeGroup& kme) {
  SettingsTextBuilder out;
  for (unsigned length = kMinRuleLength; length <= kMaxRuleLength; ++length) {
    const std::vector<uint16_t> terms = kme.WordRule(length);
    if (terms.empty()) continue;
    std::u16string line = u"P" + DecimalText(length) + u"=";
    for (size_t i = 0; i < terms.size(); ++i) {
      if (i > 0) line += u'+';
      // L is right for every term, since ParseRuleTerm has already turned R positions into left
      // ones: R1B3 read for length 4 is written as L4B3.
      line += u'L';
      line += DecimalText((terms[i] >> rule::kCharShift) & rule::kCharMask);
      line += (terms[i] & rule::kFlagF) ? u'F' : u'B';
      line += DecimalText(terms[i] & rule::kLetterMask);
    }
    out.Line(line);
  }
  return out.Take();
}

// ---- key bindings --------------------------------------------------------------------------

bool ApplyKeyBindingLine(const KmeGroupWriter& kme, std::u16string_view key,
                         std::u16string_view value) {
  const KeyCode code = ParseKeyName(key);
  if (code == kNoKey) return false;
  // The result is that of SetBinding, so false can also come from there and not just from an
  // unknown key name.
  return SetBinding(kme, code, ParseActions(value));
}

std::u16string FormatKeyBindings(const KmeGroup& kme) {
  SettingsTextBuilder out;
  auto write = [&out](KeyCode key, ActionCode action) {
    // Only keys whose name reads back to them: a slot of a key without a name, or a stray
    // combination on no real key, cannot be told apart from another key in the text.
    const std::u16string name = FormatKeyName(key);
    if (name.empty() || ParseKeyName(name) != key) return;
    out.Setting(name, FormatActions(action), false);
  };
  // The key table has two halves, plain keys at vk and shifted keys at kKeyTableShifted + vk;
  // reading both in one round puts the two lines of a key together. Action 0 writes no line.
  for (uint32_t vk = 0; vk < 256; ++vk) {
    const ActionCode unshifted = kme.KeyBinding(vk);
    if (unshifted != 0 && !UnshiftedKeyName(vk).empty()) write(vk, unshifted);
    const ActionCode shifted = kme.KeyBinding(layout::kme::kKeyTableShifted + vk);
    // The slot offset is not the key code: write gets kKeyShift | vk, the form its check compares
    // with what ParseKeyName returns for the name.
    if (shifted != 0 && !ShiftedKeyName(vk).empty()) write(kKeyShift | vk, shifted);
  }
  for (size_t i = 0; i < kMaxCombos; ++i) {
    const ComboBinding combo = kme.Combo(i);
    // Unused entries are passed over instead of ending the loop, so gaps between combinations do
    // no harm.
    if (combo.keyCode != 0 && combo.Action() != 0) write(combo.keyCode, combo.Action());
  }
  return out.Take();
}

}  // namespace kal::settings
