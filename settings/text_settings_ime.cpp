/*
 * Reads and writes the IME group's settings through the field table, with the group's own Features
 * word deciding which lines are taken and shown. The field_text functions convert values that need
 * more than a plain rule: a mode spread over two fields, a style tied to a capability and a count
 * with a fallback. Their parsers accept any value and settle on a default for text they do not
 * know.
 */
#include "settings/text_settings_ime.h"

#include "settings/text_settings_fields.h"
#include "settings/text_settings_values.h"

namespace kal::settings {

namespace {

namespace feat = layout::features;

// Initial conversion mode bits (IMM32).
constexpr uint32_t kModeNative = 0x1;
constexpr uint32_t kModeFullShape = 0x8;
constexpr uint32_t kModeNoConversion = 0x100;
constexpr uint32_t kModeSymbol = 0x400;
constexpr uint32_t kModeFollowSystem = kModeNative | kModeSymbol;

bool HasText(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

}  // namespace

namespace field_text {

// kInitialMode tells a custom mode from following the system. Custom text is searched for its
// parts, so their order and separators do not matter: 中文标点+全角 gives 0x1 | 0x400 | 0x8 = 0x409, and
// unknown text gives 0x1.
bool ParseInitialMode(uint8_t* group, std::u16string_view value) {
  const ImeGroupWriter ime(group);
  if (SameText(value, u"与系统转换状态一致")) {
    ime.Set(ime_field::kInitialMode, false);
    ime.Set(ime_field::kConversionMode, kModeFollowSystem);
    return true;
  }
  uint32_t mode = kModeNative;
  if (HasText(value, u"中文标点")) mode |= kModeSymbol;
  if (HasText(value, u"全角")) mode |= kModeFullShape;
  if (HasText(value, u"输入法关闭")) mode |= kModeNoConversion;
  ime.Set(ime_field::kInitialMode, true);
  ime.Set(ime_field::kConversionMode, mode);
  return true;
}

std::u16string FormatInitialMode(const uint8_t* group) {
  const ImeGroup ime(group);
  if (!ime.Has(ime_field::kInitialMode)) return u"与系统转换状态一致";
  const uint32_t mode = ime.Get(ime_field::kConversionMode);
  std::u16string custom = u"自定义：";
  // Both states of a bit are spelled out, but the parser looks only for the words of a set bit;
  // 英文标点, 半角 and 输入法打开 read back as clear bits.
  custom += (mode & kModeSymbol) ? u"中文标点+" : u"英文标点+";
  custom += (mode & kModeFullShape) ? u"全角+" : u"半角+";
  custom += (mode & kModeNoConversion) ? u"输入法关闭" : u"输入法打开";
  return custom;
}

// Without the TSF capability every value clears the style.
bool ParseWindowStyle(uint8_t* group, std::u16string_view value) {
  const ImeGroupWriter ime(group);
  uint32_t style = 0;
  if (ime.View().Has(ime_field::kFeatures, feat::kHasTsf)) {
    style = ChoiceValue(ime_field::kWindowStyle, value);
  }
  ime.Set(ime_field::kWindowStyle, style);
  return true;
}

// "10" is 10, a first digit 1..9 that digit, anything else 5.
bool ParseDisplayCount(uint8_t* group, std::u16string_view value) {
  uint32_t count = layout::list_options::kDefaultDisplayCount;
  // Tested ahead of the digit branch, which would take "10" as 1, just as it takes "12" as 1.
  if (value == u"10") {
    count = 10;
  } else if (!value.empty() && value.front() >= u'1' && value.front() <= u'9') {
    count = value.front() - u'0';
  }
  ImeGroupWriter(group).Set(ime_field::kDisplayCount, count);
  return true;
}

}  // namespace field_text

bool ApplyImeSetting(const ImeGroupWriter& ime, std::u16string_view key,
                     std::u16string_view value) {
  // Features is read anew for each line, so a change made by an earlier line already counts here.
  return ApplyFieldLine<GroupId::Ime>(kImeFields, ime.Data(), ime.View().Get(ime_field::kFeatures),
                                      key, value);
}

std::u16string FormatImeSettings(const ImeGroup& ime) {
  return FormatFields<GroupId::Ime>(kImeFields, ime.Data(), ime.Get(ime_field::kFeatures));
}

}  // namespace kal::settings
