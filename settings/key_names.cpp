#include "settings/key_names.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kal::settings {

namespace {

struct KeyNames {
  std::u16string_view unshifted;
  std::u16string_view shifted;
};

using KeyNameTable = std::array<KeyNames, 256>;

KeyNameTable BuildKeyNameTable() {
  KeyNameTable t{};
  static constexpr char16_t kLower[] = u"abcdefghijklmnopqrstuvwxyz";
  static constexpr char16_t kUpper[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (unsigned i = 0; i < 26; ++i) {
    t[0x41 + i] = {std::u16string_view(kLower + i, 1), std::u16string_view(kUpper + i, 1)};
  }
  static constexpr char16_t kDigits[] = u"0123456789";
  static constexpr char16_t kDigitShifted[] = u")!@#$%^&*(";
  for (unsigned i = 0; i < 10; ++i) {
    t[0x30 + i] = {std::u16string_view(kDigits + i, 1), std::u16string_view(kDigitShifted + i, 1)};
  }
  static constexpr uint8_t kPunctKeys[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
                                           0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
  static constexpr char16_t kPunct[] = u";=,-./`[\\]'";
  static constexpr char16_t kPunctShifted[] = u":+<_>?~{|}\"";
  for (unsigned i = 0; i < sizeof(kPunctKeys); ++i) {
    t[kPunctKeys[i]] = {std::u16string_view(kPunct + i, 1),
                        std::u16string_view(kPunctShifted + i, 1)};
  }
  t[0x20] = {u" ", u""};
  static constexpr char16_t kPadDigits[] = u"０１２３４５６７８９";
  for (unsigned i = 0; i < 10; ++i) t[0x60 + i] = {std::u16string_view(kPadDigits + i, 1), u""};
  t[0x6A] = {u"＊", u""};
  t[0x6B] = {u"＋", u""};
  t[0x6D] = {u"－", u""};
  t[0x6E] = {u"．", u""};
  t[0x6F] = {u"／", u""};
  t[0x08] = {u"键Backspace", u""};
  t[0x09] = {u"键Tab", u""};
  t[0x0D] = {u"键Enter", u"键Enter"};
  t[0x14] = {u"键CapsLock", u""};
  t[0x1B] = {u"键Esc", u""};
  t[0x10] = {u"键Shift", u"键Shift"};
  t[0x11] = {u"键Ctrl", u""};
  t[0x12] = {u"键Alt", u""};
  t[0x13] = {u"键Pause", u""};
  t[0x2C] = {u"键PrtSc", u""};
  t[0x2D] = {u"键Insert", u""};
  t[0x2E] = {u"键Delete", u""};
  t[0x21] = {u"键PageUp", u""};
  t[0x22] = {u"键PageDown", u""};
  t[0x23] = {u"键End", u""};
  t[0x24] = {u"键Home", u""};
  t[0x25] = {u"键左箭头", u""};
  t[0x26] = {u"键上箭头", u""};
  t[0x27] = {u"键右箭头", u""};
  t[0x28] = {u"键下箭头", u""};
  static constexpr std::u16string_view kFunctionKeys[24] = {
      u"键F1",  u"键F2",  u"键F3",  u"键F4",  u"键F5",  u"键F6",  u"键F7",  u"键F8",
      u"键F9",  u"键F10", u"键F11", u"键F12", u"键F13", u"键F14", u"键F15", u"键F16",
      u"键F17", u"键F18", u"键F19", u"键F20", u"键F21", u"键F22", u"键F23", u"键F24"};
  for (unsigned i = 0; i < 24; ++i) t[0x70 + i] = {kFunctionKeys[i], u""};
  t[0x90] = {u"键NumLock", u""};
  t[0x91] = {u"键Scroll", u""};
  t[0xA0] = {u"键左Shift", u""};
  t[0xA1] = {u"键右Shift", u""};
  t[0xA2] = {u"键左Ctrl", u""};
  t[0xA3] = {u"键右Ctrl", u""};
  t[0xA4] = {u"键左Alt", u""};
  t[0xA5] = {u"键右Alt", u""};
  return t;
}

const KeyNameTable& Names() {
  static const KeyNameTable table = BuildKeyNameTable();
  return table;
}

struct Modifier {
  std::u16string_view suffix;
  KeyCode bits;
};

// Generic forms first, then left, then right: the order in which the suffixes are looked for.
constexpr Modifier kModifiers[] = {
    {u"+键Ctrl", kKeyCtrl},        {u"+键Alt", kKeyAlt},        {u"+键Shift", kKeyShift},
    {u"+键左Ctrl", kKeyLeftCtrl},  {u"+键左Alt", kKeyLeftAlt},  {u"+键左Shift", kKeyLeftShift},
    {u"+键右Ctrl", kKeyRightCtrl}, {u"+键右Alt", kKeyRightAlt}, {u"+键右Shift", kKeyRightShift},
};
static_assert(std::ranges::all_of(kModifiers,
                                  [](const Modifier& m) { return m.suffix.starts_with(u'+'); }));

constexpr char16_t kKeyPrefix = u'键';

// The virtual keys with a "键" name, longest name first.
struct NamedKey {
  std::u16string_view name;
  uint32_t virtualKey;
};

const std::vector<NamedKey>& NamedKeysLongestFirst() {
  static const std::vector<NamedKey> keys = [] {
    std::vector<NamedKey> all;
    const auto& names = Names();
    for (uint32_t vk = 0; vk < 256; ++vk) {
      const auto name = names[vk].unshifted;
      if (!name.empty() && name.front() == kKeyPrefix) all.push_back({name, vk});
    }
    std::stable_sort(all.begin(), all.end(), [](const NamedKey& a, const NamedKey& b) {
      return a.name.size() > b.name.size();
    });
    return all;
  }();
  return keys;
}

// The virtual key whose "键" name is the longest prefix of text; 0 when none matches. Longest
// first, so that "键F13" is not read as "键F1" and "键左Shift" not as a shorter name. (Two names
// of one length cannot both be prefixes.) Settings texts name hundreds of keys: the names are
// looked at in that order, and the first match is the answer.
uint32_t MatchNamedKey(std::u16string_view text) {
  for (const NamedKey& key : NamedKeysLongestFirst()) {
    if (text.starts_with(key.name)) return key.virtualKey;
  }
  return 0;
}

// The key of each ASCII character by the name table: the first key (from 0x30 on) whose
// unshifted or shifted name is that character alone.
const std::array<KeyCode, 128>& AsciiCharacterKeys() {
  static const std::array<KeyCode, 128> keys = [] {
    std::array<KeyCode, 128> all;
    all.fill(kNoKey);
    const auto& names = Names();
    for (char16_t c = 0; c < 128; ++c) {
      for (uint32_t vk = 0x30; vk < 256; ++vk) {
        if (names[vk].unshifted.size() == 1 && names[vk].unshifted[0] == c) {
          all[c] = vk;
          break;
        }
        if (names[vk].shifted.size() == 1 && names[vk].shifted[0] == c) {
          all[c] = kKeyShift | vk;
          break;
        }
      }
    }
    return all;
  }();
  return keys;
}

// Base key from a single character at the start of the text, with Shift for the shifted
// symbols; kNoKey when the character names no key.
KeyCode MatchCharacterKey(char16_t c) {
  if (c >= 0xFF10 && c <= 0xFF19) return 0x60 + (c - 0xFF10);
  switch (c) {
    case u'＊':
      return 0x6A;
    case u'＋':
      return 0x6B;
    case u'－':
      return 0x6D;
    case u'．':
      return 0x6E;
    case u'／':
      return 0x6F;
    case u' ':
      return kVkSpace;
    case u'\t':
      return kVkTab;
    default:
      break;
  }
  if (c >= u'a' && c <= u'z') return 0x41 + (c - u'a');
  if (c >= u'A' && c <= u'Z') return kKeyShift | (0x41 + (c - u'A'));
  if (c >= u'0' && c <= u'9') return 0x30 + (c - u'0');
  // Punctuation and the shifted digits, from the name table itself.
  return c < 0x80 ? AsciiCharacterKeys()[c] : kNoKey;
}

}  // namespace

std::u16string_view UnshiftedKeyName(uint32_t virtualKey) {
  return virtualKey < 256 ? Names()[virtualKey].unshifted : std::u16string_view{};
}

std::u16string_view ShiftedKeyName(uint32_t virtualKey) {
  return virtualKey < 256 ? Names()[virtualKey].shifted : std::u16string_view{};
}

std::u16string_view KeyNameInHalf(KeyCode key) {
  const KeyCode unshifted = key & ~kKeyShift;
  if (unshifted >= 0xFF) return {};
  return (key & kKeyShift) ? ShiftedKeyName(unshifted) : UnshiftedKeyName(unshifted);
}

KeyCode ParseKeyName(std::u16string_view text) {
  if (text.empty()) return kNoKey;
  // Every suffix begins with '+': only the places of a '+' are looked at, not the whole text
  // once per suffix.
  KeyCode modifiers = 0;
  for (size_t plus = text.find(u'+'); plus != std::u16string_view::npos;
       plus = text.find(u'+', plus + 1)) {
    const std::u16string_view rest = text.substr(plus);
    for (const auto& m : kModifiers) {
      if (rest.starts_with(m.suffix)) modifiers |= m.bits;
    }
  }
  if (text.front() == kKeyPrefix) {
    const uint32_t vk = MatchNamedKey(text);
    return vk == 0 ? kNoKey : (modifiers | vk);
  }
  const KeyCode base = MatchCharacterKey(text.front());
  return base == kNoKey ? kNoKey : (modifiers | base);
}

std::u16string FormatKeyName(KeyCode key) {
  if (key == kNoKey) return {};
  // The bare name only when it reads back as this very code: "键Enter" is the shifted name of
  // Enter too, and would come back unshifted.
  const auto alone = KeyNameInHalf(key);
  if (!alone.empty() && ParseKeyName(alone) == key) return std::u16string(alone);

  std::u16string out(UnshiftedKeyName(VirtualKeyOf(key)));
  auto append = [&out](std::u16string_view suffix) {
    if (out.size() + suffix.size() <= kMaxKeyNameLength) out += suffix;
  };
  // One modifier family: both sides when both are present, else the side, else generic.
  auto family = [&](KeyCode generic, KeyCode left, KeyCode right, std::u16string_view g,
                    std::u16string_view l, std::u16string_view r) {
    const bool hasLeft = (key & left) == left;
    const bool hasRight = (key & right) == right;
    if (hasLeft) append(l);
    if (hasRight) append(r);
    if (!hasLeft && !hasRight && (key & generic)) append(g);
  };
  family(kKeyShift, kKeyLeftShift, kKeyRightShift, u"+键Shift", u"+键左Shift", u"+键右Shift");
  family(kKeyAlt, kKeyLeftAlt, kKeyRightAlt, u"+键Alt", u"+键左Alt", u"+键右Alt");
  family(kKeyCtrl, kKeyLeftCtrl, kKeyRightCtrl, u"+键Ctrl", u"+键左Ctrl", u"+键右Ctrl");
  return out;
}

}  // namespace kal::settings
