#include "settings/text_settings_groups.h"

#include <algorithm>
#include <vector>

#include "settings/key_slot.h"
#include "settings/text_settings_values.h"

namespace kal::settings {

namespace {

namespace kf = layout::kme_flags;
namespace kc = layout::key_class;
namespace sf = layout::skin_flags;

// ---- kme -------------------------------------------------------------------------------------

struct KmeBoolKey {
  std::u16string_view key;
  uint32_t bit;
  unsigned rules;
};

constexpr KmeBoolKey kKmeBoolKeys[] = {
    {u"仅在空码时显示后续编码", kf::kNextCodeOnlyWhenEmpty, kAllowToggle | kAllowShi},
    {u"自动上屏仅限全码", kf::kAutoCommitFullCodeOnly, kAllowToggle | kAllowShi},
    {u"智能顶屏仅限全码", kf::kTopCommitFullCodeOnly, kAllowToggle | kAllowShi},
    {u"以最简模式识别上/顶/清屏", kf::kSimplestMode, kAllowToggle | kAllowShi},
    {u"开启首键查询", kf::kQueryFirstKey, kAllowToggle | kAllowShi},
    {u"开启查询键重复输入", kf::kQueryKeyRepeats, kAllowToggle},
    {u"查询输入只查单字", kf::kQuerySingleCharsOnly, kAllowToggle | kAllowShi},
};

enum class KmeByte { kAutoCommit, kEmptyTop, kEmptyClear, kShowWord, kShowNext };

struct KmeNumberKey {
  std::u16string_view key;
  KmeByte field;
};

constexpr KmeNumberKey kKmeNumberKeys[] = {
    {u"候选唯一自动上屏码长", KmeByte::kAutoCommit}, {u"空码顶屏码长", KmeByte::kEmptyTop},
    {u"智能动态上屏码长", KmeByte::kEmptyTop},       {u"空码清屏码长", KmeByte::kEmptyClear},
    {u"空码自动清除码长", KmeByte::kEmptyClear},     {u"显示码表词语码长", KmeByte::kShowWord},
    {u"显示后续编码码长", KmeByte::kShowNext},
};

void SetKmeByte(const KmeGroupWriter& kme, KmeByte field, uint8_t value) {
  switch (field) {
    case KmeByte::kAutoCommit:
      return kme.SetAutoCommitLength(value);
    case KmeByte::kEmptyTop:
      return kme.SetEmptyTopCommitLength(value);
    case KmeByte::kEmptyClear:
      return kme.SetEmptyClearLength(value);
    case KmeByte::kShowWord:
      return kme.SetShowWordCodeLength(value);
    case KmeByte::kShowNext:
      return kme.SetShowNextCodeLength(value);
  }
}

struct KeyListKey {
  std::u16string_view key;
  uint8_t bit;
};

constexpr KeyListKey kKeyListKeys[] = {
    {u"上屏引导键", kc::kCommitLead},
    {u"编码截止键", kc::kCodeTerminator},
    {u"数字后英文标点", kc::kEnglishAfterDigit},
};

void ApplyKeyList(const KmeGroupWriter& kme, uint8_t bit, std::u16string_view value) {
  for (size_t slot = 0; slot < layout::kme::kKeyClassCount; ++slot) {
    kme.SetKeyClassBits(slot, bit, false);
  }
  for (char16_t c : value) {
    if (const auto slot = KeySlotFromChar(c)) kme.SetKeyClassBits(*slot, bit, true);
  }
}

std::u16string KeyListText(const KmeGroup& kme, uint8_t bit) {
  std::u16string keys;
  // Slots 1..127 are the ones a key character can name.
  for (size_t slot = 1; slot < 128; ++slot) {
    if (kme.HasKeyClass(slot, bit)) keys += KeySlotText(static_cast<uint8_t>(slot));
  }
  return keys;
}

// ---- skin ------------------------------------------------------------------------------------

struct SkinBoolKey {
  std::u16string_view key;
  std::u16string_view pinyin;  // must be written in lower case; empty for none
  uint32_t bit;
  unsigned rules;
};

constexpr SkinBoolKey kSkinBoolKeys[] = {
    {u"候选序号是否可见", u"houxuanxuhaoshifoukejian", sf::kShowCandidateNumbers,
     kAllowToggle | kAllowShi},
    {u"编码提示是否可见", u"bianmatishishifoukejian", sf::kShowCodeHint, kAllowToggle | kAllowShi},
    {u"界面按钮是否可见", u"jiemiananniusihfoukejian", sf::kShowButtons, kAllowToggle | kAllowShi},
    {u"英文和引导模式自动切换竖排窗口", u"", sf::kAutoVerticalWindow, kBoolPlain},
    {u"从右向左的文本", u"", sf::kRightToLeft, kAllowToggle},
};

constexpr uint32_t kListStyleMask = sf::kListHorizontal | sf::kListLeftVertical;
constexpr uint32_t kCaretStyleMask = sf::kCaretBar | sf::kCaretLine;

uint32_t WithBits(uint32_t word, uint32_t mask, uint32_t bits) { return (word & ~mask) | bits; }

void ApplyVerticalPrefixes(const SkinGroupWriter& skin, std::u16string_view value) {
  for (size_t i = 0; i < layout::skin::kVerticalPrefixMax; ++i) skin.SetVerticalPrefix(i, u"");
  size_t count = 0;
  size_t pos = 0;
  while (pos <= value.size() && count < layout::skin::kVerticalPrefixMax) {
    size_t comma = value.find(u',', pos);
    if (comma == std::u16string_view::npos) comma = value.size();
    const std::u16string_view piece = value.substr(pos, comma - pos);
    // An empty prefix would match every code; "zx,,zy" and a trailing "," mean none.
    if (!piece.empty()) {
      skin.SetVerticalPrefix(count++, piece.substr(0, layout::skin::kVerticalPrefixChars - 1));
    }
    pos = comma + 1;
  }
  skin.SetVerticalPrefixCount(count);
}

// Whole lines of `text` that fit into capacity - 1 characters.
size_t FittingLength(std::u16string_view text, size_t room) {
  if (text.size() <= room) return text.size();
  size_t fit = 0;
  size_t pos = 0;
  while (true) {
    const size_t end = text.find(u"\r\n", pos);
    if (end == std::u16string_view::npos || end + 2 > room) break;
    fit = end + 2;
    pos = fit;
  }
  return fit;
}

}  // namespace

bool ApplyKmeSetting(const KmeGroupWriter& kme, std::u16string_view key,
                     std::u16string_view value) {
  const KmeGroup view = kme.View();
  for (const auto& k : kKmeNumberKeys) {
    if (SameText(key, k.key)) {
      SetKmeByte(kme, k.field, ParseSettingByte(value));
      return true;
    }
  }
  for (const auto& k : kKmeBoolKeys) {
    if (SameText(key, k.key)) {
      kme.SetFlagBits(k.bit, ParseSettingBool(value, view.HasFlag(k.bit), k.rules));
      return true;
    }
  }
  if (SameText(key, u"查询输入字符") || SameText(key, u"万能键")) {
    kme.SetQueryKeySlot(LeadKeySlot(value));
    return true;
  }
  if (SameText(key, u"临时英文引导字符")) {
    kme.SetEnglishLeadSlot(LeadKeySlot(value));
    return true;
  }
  if (SameText(key, u"临时辅码引导字符")) {
    kme.SetAuxLeadSlot(LeadKeySlot(value));
    return true;
  }
  if (SameText(key, u"临时次显引导字符")) {
    kme.SetSecondaryLeadSlot(LeadKeySlot(value));
    return true;
  }
  for (const auto& k : kKeyListKeys) {
    if (SameText(key, k.key)) {
      ApplyKeyList(kme, k.bit, value);
      return true;
    }
  }
  return false;
}

std::u16string FormatKmeSettings(const KmeGroup& kme) {
  auto flag = [&kme](uint32_t bit) { return YesNo(kme.HasFlag(bit)); };
  SettingsTextBuilder out;
  out.Empty();
  out.Line(u"候选唯一自动上屏码长=", DecimalText(kme.AutoCommitLength()));
  out.Line(u"空码顶屏码长=", DecimalText(kme.EmptyTopCommitLength()));
  out.Line(u"空码清屏码长=", DecimalText(kme.EmptyClearLength()));
  out.Line(u"显示码表词语码长=", DecimalText(kme.ShowWordCodeLength()));
  out.Spaced(u"显示后续编码码长=", DecimalText(kme.ShowNextCodeLength()));
  out.Line(u"//如果未设置 显示后续编码码长，此项设置无效");
  out.Spaced(u"仅在空码时显示后续编码=", flag(kf::kNextCodeOnlyWhenEmpty));
  out.Line(u"//仅在第一候选为全码输入(与输入编码完全匹配)时执行自动上屏");
  out.Spaced(u"自动上屏仅限全码=", flag(kf::kAutoCommitFullCodeOnly));
  out.Line(u"//仅在第一候选为全码输入(与输入编码完全匹配)时执行顶屏操作");
  out.Spaced(u"智能顶屏仅限全码=", flag(kf::kTopCommitFullCodeOnly));
  out.Line(u"//此项为是时, 自动上屏/智能顶屏/空码清屏行为如下:");
  out.Line(u"//如自动上屏码长为4, 仅在第4码时判断自动上屏, 清屏同理");
  out.Line(u"//如顶屏码长为4, 仅在第5码时判断顶屏");
  out.Spaced(u"以最简模式识别上/顶/清屏=", flag(kf::kSimplestMode));
  out.Line(u"开启首键查询=", flag(kf::kQueryFirstKey));
  out.Line(u"开启查询键重复输入=", flag(kf::kQueryKeyRepeats));
  out.Spaced(u"查询输入只查单字=", flag(kf::kQuerySingleCharsOnly));
  out.Line(
      u"//以下内容如无需定义，在 = 后留空。如设定需包含小键盘字符的，请使用全角字符指定，"
      u"如：１２３４５６７８９０＋－＊／．");
  out.Line(u"//查询字符即万能键");
  out.Spaced(u"查询输入字符=", KeySlotText(kme.QueryKeySlot()));
  out.Line(u"//开启临时英文输入状态，此时可使用快捷日期、人民币大写金额输入");
  out.Spaced(u"临时英文引导字符=", KeySlotText(kme.EnglishLeadSlot()));
  out.Line(u"//如该引导符设为“~”，则“~abc”检索辅码中的“abc”开头的编码");
  out.Spaced(u"临时辅码引导字符=", KeySlotText(kme.AuxLeadSlot()));
  out.Line(u"//如该引导符设为“~”，则“~abc”检索次显码表中的“abc”开头的编码");
  out.Spaced(u"临时次显引导字符=", KeySlotText(kme.SecondaryLeadSlot()));
  out.Line(u"//当首键输入引导键时，无论码长，在候选唯一时自动上屏");
  out.Spaced(u"上屏引导键=", KeyListText(kme, kc::kCommitLead));
  out.Line(u"//如果输入后有候选，则自动上屏");
  out.Spaced(u"编码截止键=", KeyListText(kme, kc::kCodeTerminator));
  out.Line(u"//如果在输入数字后立即输入如下符号，则总是以英文符号上屏");
  out.Spaced(u"数字后英文标点=", KeyListText(kme, kc::kEnglishAfterDigit));
  return out.Take();
}

bool ApplySkinSetting(const SkinGroupWriter& skin, std::u16string_view key,
                      std::u16string_view value) {
  const SkinGroup view = skin.View();
  for (const auto& k : kSkinBoolKeys) {
    if (SameText(key, k.key) || (!k.pinyin.empty() && key == k.pinyin)) {
      const bool current = view.HasSkinFlag(k.bit);
      skin.SetSkinFlagBits(k.bit, ParseSettingBool(value, current, k.rules, true));
      return true;
    }
  }
  if (SameText(key, u"自动竖排的编码前缀")) {
    ApplyVerticalPrefixes(skin, value);
    return true;
  }
  if (SameText(key, u"使用皮肤名称") || key == u"shiyongpifumingcheng") {
    skin.SetSkinName(value.substr(0, layout::skin::kSkinNameTextMax));
    return true;
  }
  if (SameText(key, u"候选列表排列样式")) {
    uint32_t style = 0;
    if (SameText(value, u"横排")) style = sf::kListHorizontal;
    if (SameText(value, u"左起纵向")) style = sf::kListLeftVertical;
    skin.SetSkinFlags(WithBits(view.SkinFlags(), kListStyleMask, style));
    return true;
  }
  if (SameText(key, u"光标样式")) {
    uint32_t style = 0;
    if (SameText(value, u"竖线")) style = sf::kCaretBar;
    if (SameText(value, u"横线")) style = sf::kCaretLine;
    skin.SetSkinFlags(WithBits(view.SkinFlags(), kCaretStyleMask, style));
    return true;
  }
  if (SameText(key, u"光标宽度")) {
    skin.SetSkinFlagBits(sf::kCaretWidthOne, value == u"1");
    return true;
  }
  return false;
}

std::u16string FormatSkinSettings(const SkinGroup& skin) {
  const uint32_t flags = skin.SkinFlags();
  auto flag = [flags](uint32_t bit) { return YesNo((flags & bit) != 0); };
  SettingsTextBuilder out;
  out.Empty();
  out.Line(u"候选序号是否可见=", flag(sf::kShowCandidateNumbers));
  out.Line(u"编码提示是否可见=", flag(sf::kShowCodeHint));
  out.Line(u"界面按钮是否可见=", flag(sf::kShowButtons));
  out.Spaced(u"英文和引导模式自动切换竖排窗口=", flag(sf::kAutoVerticalWindow));
  out.Line(
      u"//如果当前输入以下列编码开头，程序自动切换竖排窗口，最多可以定义16组编码，"
      u"每组编码最长4个字符，每组之间使用英文,分割，如zx,zy,zz");
  std::u16string prefixes;
  for (size_t i = 0; i < skin.VerticalPrefixCount(); ++i) {
    if (i > 0) prefixes += u',';
    prefixes += skin.VerticalPrefix(i);
  }
  out.Spaced(u"自动竖排的编码前缀=", prefixes);
  out.Spaced(u"从右向左的文本=", flag(sf::kRightToLeft));
  out.Spaced(u"使用皮肤名称=", skin.SkinName());
  out.Line(u"//可选：“横排”、“竖排”、“左起纵向”之一");
  std::u16string_view list = u"竖排";
  if (flags & sf::kListLeftVertical) list = u"左起纵向";
  if (flags & sf::kListHorizontal) list = u"横排";
  out.Spaced(u"候选列表排列样式=", list);
  out.Line(u"//可选：“横线”、“竖线”、“不显示”之一");
  std::u16string_view caret = u"不显示";
  if (flags & sf::kCaretLine) caret = u"横线";
  if (flags & sf::kCaretBar) caret = u"竖线";
  out.Spaced(u"光标样式=", caret);
  out.Line(u"//可选：“1”、“2”之一");
  out.Spaced((flags & sf::kCaretWidthOne) ? u"光标宽度=1" : u"光标宽度=2");
  return out.Take();
}

int ParseGroupLine(void* group, const char16_t* key, const char16_t* value, int kind) {
  if (group == nullptr || key == nullptr || value == nullptr) return 1;
  uint8_t* bytes = static_cast<uint8_t*>(group);
  const std::u16string_view k(key);
  const std::u16string_view v(value);
  bool applied = false;
  if (kind == kGroupKindKme) applied = ApplyKmeSetting(KmeGroupWriter(bytes), k, v);
  if (kind == kGroupKindSkin) applied = ApplySkinSetting(SkinGroupWriter(bytes), k, v);
  return applied ? 0 : 1;
}

int FormatGroup(void* group, char16_t* buffer, int capacity, int kind) {
  if (buffer == nullptr || capacity <= 0) return 0;
  buffer[0] = 0;
  if (group == nullptr) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(group);
  std::u16string text;
  if (kind == kGroupKindKme) text = FormatKmeSettings(KmeGroup(bytes));
  if (kind == kGroupKindSkin) text = FormatSkinSettings(SkinGroup(bytes));
  const size_t length = FittingLength(text, static_cast<size_t>(capacity) - 1);
  std::copy_n(text.data(), length, buffer);
  buffer[length] = 0;
  return static_cast<int>(length);
}

}  // namespace kal::settings
