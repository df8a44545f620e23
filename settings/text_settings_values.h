// Values of setting lines: booleans, numbers, key characters, and the line builder of the
// writers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kal::settings {

// An ASCII capital as its small letter; any other unit as it is.
char16_t LowerAscii(char16_t c);

// Equal when they differ at most in the case of ASCII letters.
bool SameText(std::u16string_view a, std::u16string_view b);

// How a boolean key reads its value: "是" is yes; with kAllowToggle "切换" inverts the current
// value; with kAllowShi the pinyin "shi" is yes too (only in lower case when shiLowerCaseOnly).
// Anything else is no. kShiLowerCaseOnly: "shi" counts only in lower case (the skin group).
enum BoolRule : unsigned { kBoolPlain = 0, kAllowToggle = 1, kAllowShi = 2, kShiLowerCaseOnly = 4 };
bool ParseSettingBool(std::u16string_view value, bool current, unsigned rules,
                      bool shiLowerCaseOnly = false);
std::u16string_view YesNo(bool on);  // "是" / "否"

// A decimal number as the settings store it: leading digits (after optional spaces and sign),
// modulo 256; 0 when there are none.
uint8_t ParseSettingByte(std::u16string_view value);

// The key slot of a lead-key value's first character; 0 when empty or no key character.
uint8_t LeadKeySlot(std::u16string_view value);
// The text of a key slot: empty for 0, the full-width keypad character below 32.
std::u16string KeySlotText(uint8_t slot);

// Accumulates the lines of a written text, each ended by CR LF.
class SettingsTextBuilder {
 public:
  void Line(std::u16string_view text);
  void Line(std::u16string_view a, std::u16string_view b);
  // A line followed by an empty line.
  void Spaced(std::u16string_view text);
  void Spaced(std::u16string_view a, std::u16string_view b);
  // "key=value", followed by an empty line when spaced.
  void Setting(std::u16string_view key, std::u16string_view value, bool spaced);
  void Empty() { text_ += u"\r\n"; }
  const std::u16string& Text() const { return text_; }
  std::u16string Take() { return std::move(text_); }

 private:
  std::u16string text_;
};

std::u16string DecimalText(unsigned value);

}  // namespace kal::settings
