/*
 * Turns the value part of a setting line into a bool, byte or key slot, and builds such lines back
 * into text. The parsers keep no state and report no error: text they cannot read becomes false or
 * 0. The builder gathers its lines in one string, so calls must come in the order the lines are to
 * appear.
 */
#include "settings/text_settings_values.h"

#include "settings/key_slot.h"

namespace kal::settings {

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c; }

bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool ParseSettingBool(std::u16string_view value, bool current, unsigned rules,
                      bool shiLowerCaseOnly) {
  if (value == u"是") return true;
  if ((rules & kAllowToggle) && value == u"切换") return !current;
  if (rules & kAllowShi) {
    if (shiLowerCaseOnly ? value == u"shi" : SameText(value, u"shi")) return true;
  }
  return false;
}

std::u16string_view YesNo(bool on) { return on ? u"是" : u"否"; }

uint8_t ParseSettingByte(std::u16string_view value) {
  size_t i = 0;
  while (i < value.size() && (value[i] == u' ' || value[i] == u'\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) {
    negative = value[i] == u'-';
    ++i;
  }
  unsigned result = 0;
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
    // Masking at each digit keeps long input from overflowing and still gives the value modulo
    // 256: "300" runs 3, 30, 44.
    result = (result * 10 + (value[i] - u'0')) & 0xFF;
  }
  // "-1" gives 255; the mask brings the 256 of "-0" back to 0.
  return static_cast<uint8_t>(negative ? (0x100 - result) & 0xFF : result);
}

uint8_t LeadKeySlot(std::u16string_view value) {
  // front() is undefined on an empty view, so this test comes first.
  if (value.empty()) return 0;
  return TextKeySlot(value.front()).value_or(0);
}

std::u16string KeySlotText(uint8_t slot) {
  const char16_t c = CharFromKeySlot(slot);
  return c == 0 ? std::u16string() : std::u16string(1, c);
}

void SettingsTextBuilder::Line(std::u16string_view text) {
  text_ += text;
  text_ += u"\r\n";
}

void SettingsTextBuilder::Line(std::u16string_view a, std::u16string_view b) {
  text_ += a;
  Line(b);
}

void SettingsTextBuilder::Spaced(std::u16string_view text) {
  Line(text);
  Empty();
}

void SettingsTextBuilder::Spaced(std::u16string_view a, std::u16string_view b) {
  Line(a, b);
  Empty();
}

void SettingsTextBuilder::Setting(std::u16string_view key, std::u16string_view value, bool spaced) {
  text_ += key;
  text_ += u'=';
  Line(value);
  if (spaced) Empty();
}

std::u16string DecimalText(unsigned value) {
  std::u16string digits;
  // The body runs once even for 0, which gives "0" rather than an empty string.
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

}  // namespace kal::settings
