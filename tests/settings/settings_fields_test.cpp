// The field tables: every value a text field can hold survives the whole text, the tables are
// sound, and the window-state fields sit at their documented offsets.
#include "settings/settings_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "settings/text_settings_fields.h"
#include "tests/settings/text_settings_fixture.h"

namespace kal::settings::test {
namespace {

namespace L = layout;

// Values that each rule can store and write back unchanged.
template <GroupId G>
std::vector<uint32_t> Samples(const Field<G>& f) {
  switch (f.rule) {
    case TextRule::Bool:
      return {0, 1};
    case TextRule::Choice: {
      std::vector<uint32_t> values;
      for (const FieldChoice& c : f.choices) values.push_back(c.value);
      return values;
    }
    case TextRule::ChoiceSet:
      return {0, 1, 2, 3};
    case TextRule::Number:
      return {0, 7, 255};
    case TextRule::KeyChar:
      return {0, ';', '=', 10, 16, 25};  // keypad ＊, ０, ９
    case TextRule::KeyList:
      return {0, 1};  // cleared everywhere, or set on a few keys
    default:
      return {};
  }
}

template <GroupId G>
void Store(uint8_t* group, const Field<G>& f, uint32_t value) {
  if (f.rule != TextRule::KeyList) return WriteField(group, f, value);
  for (size_t slot = 0; slot < L::kme::kKeyClassCount; ++slot) {
    uint8_t& classes = group[f.offset + slot];
    const bool on = value != 0 && (slot == ',' || slot == '=' || slot == 16 || slot == 'q');
    classes = on ? classes | f.mask : classes & ~f.mask;
  }
}

class FieldRoundTripTest : public TextSettingsTest {
 protected:
  // Writes the whole text of the edited container, reads it into a shipped one and expects the
  // same bytes; slot 0 of the word rules holds the last rule read in both.
  void ExpectRoundTrip(const std::string& what) {
    const std::u16string text = WriteSettingsText(settings, ModuleGroupTextService());
    std::vector<uint8_t> fresh = BuildDefaultContainer();
    ReadSettingsText(*BindSettings(fresh), ModuleGroupTextService(), text);
    EXPECT_TRUE(fresh == bytes) << what;  // the whole container, without dumping it
    bytes = BuildDefaultContainer();
    settings = *BindSettings(bytes);
  }

  template <GroupId G>
  void Walk(std::span<const Field<G>* const> fields) {
    for (const Field<G>* f : fields) {
      for (uint32_t value : Samples(*f)) {
        Store(GroupOf<G>(), *f, value);
        ExpectRoundTrip(U8(f->key) + " " + std::to_string(value));
      }
    }
  }

  template <GroupId G>
  uint8_t* GroupOf() const {
    if constexpr (G == GroupId::Ime) return settings.WriteIme().Data();
    if constexpr (G == GroupId::Kme) return settings.WriteKme().Data();
    return settings.WriteSkin().Data();
  }
};

TEST_F(FieldRoundTripTest, EveryValueOfEveryTextFieldSurvivesTheText) {
  Walk<GroupId::Ime>(kImeFields);
  Walk<GroupId::Kme>(kKmeFields);
  Walk<GroupId::Skin>(kSkinFields);

  // Text fields, and the custom ones through their own lines.
  struct Line {
    SettingsSection section;
    std::u16string_view key, value;
  };
  const Line lines[] = {
      {SettingsSection::kSkin, u"使用皮肤名称", u"竹影=\"夜\".col"},
      // 45 characters, of which 39 are taken.
      {SettingsSection::kSkin, u"使用皮肤名称",
       u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四"
       u"五"},
      {SettingsSection::kSkin, u"自动竖排的编码前缀", u"zx,zy,abcd"},
      {SettingsSection::kSkin, u"自动竖排的编码前缀", u""},
      {SettingsSection::kIme, u"初始化转换状态", u"与系统转换状态一致"},
      {SettingsSection::kIme, u"初始化转换状态", u"自定义：中文标点+全角+输入法关闭"},
      {SettingsSection::kIme, u"初始化转换状态", u"自定义：英文标点+半角+输入法打开"},
      {SettingsSection::kIme, u"候选列表显示个数", u"1"},
      {SettingsSection::kIme, u"候选列表显示个数", u"10"},
  };
  for (const Line& line : lines) {
    ASSERT_TRUE(Apply(line.section, line.key, line.value)) << U8(line.key);
    ExpectRoundTrip(U8(line.key) + "=" + U8(line.value));
  }
}

// Every key names one field, and every field lies inside its group with bits inside its width.
template <GroupId G>
void ExpectSoundTable(std::span<const Field<G>* const> fields, size_t groupSize) {
  std::set<std::u16string_view> keys;
  for (const Field<G>* f : fields) {
    size_t bytes = 4;
    if (f->width == FieldWidth::U8) bytes = 1;
    if (f->width == FieldWidth::U16) bytes = 2;
    if (f->width == FieldWidth::U64) bytes = 8;
    if (f->width == FieldWidth::Text) bytes = 2 * f->chars;
    if (f->width == FieldWidth::KeyClassBit) bytes = L::kme::kKeyClassCount;
    EXPECT_GE(f->offset, L::kSectionHeaderSize) << f->offset;
    EXPECT_LE(f->offset + bytes, groupSize) << f->offset;
    if (bytes < 4 && f->width != FieldWidth::KeyClassBit) {
      EXPECT_EQ(f->mask >> (8 * bytes), 0u) << f->offset;
    }
    for (const FieldChoice& c : f->choices) {
      EXPECT_NE(c.value, 0u) << U8(c.text);
      EXPECT_EQ((c.value << FieldShift(*f)) & ~f->mask, 0u) << U8(c.text);
    }
    if (f->rule == TextRule::None || f->rule == TextRule::Fixed) continue;
    EXPECT_TRUE(keys.insert(f->key).second) << U8(f->key);
    if (!f->alias.empty()) {
      EXPECT_TRUE(keys.insert(f->alias).second) << U8(f->alias);
    }
  }
}

TEST(FieldTablesTest, KeysAreUniqueAndFieldsLieInsideTheirGroups) {
  ExpectSoundTable<GroupId::Ime>(kImeFields, L::ime::kSize);
  ExpectSoundTable<GroupId::Kme>(kKmeFields, L::kme::kSize);
  ExpectSoundTable<GroupId::Skin>(kSkinFields, L::skin::kSize);
  ExpectSoundTable<GroupId::Soft>(kSoftFields, L::soft::kSize);
}

// A line reaches the field whose key it names in any case of ASCII letters, or whose alias it
// names exactly, and no field for any other name: each name is applied to a shipped group and
// compared with the field's own key applied to another.
template <GroupId G>
void ExpectLinesFindTheirField(std::span<const Field<G>* const> fields, size_t groupSize) {
  const std::vector<uint8_t> shipped = BuildDefaultContainer();
  const auto groupOf = [](const Settings& s) {
    if constexpr (G == GroupId::Ime) return s.WriteIme().Data();
    if constexpr (G == GroupId::Kme) return s.WriteKme().Data();
    return s.WriteSkin().Data();
  };
  const auto apply = [&](std::u16string_view key, std::u16string_view value) {
    std::vector<uint8_t> bytes = shipped;
    uint8_t* group = groupOf(*BindSettings(bytes));
    const bool taken = ApplyFieldLine<G>(fields, group, ~0u, key, value);
    return std::make_pair(taken, std::vector<uint8_t>(group, group + groupSize));
  };
  const auto cased = [](std::u16string_view text, bool upper) {
    std::u16string out(text);
    for (char16_t& c : out) {
      if (upper && c >= u'a' && c <= u'z') c = c - u'a' + u'A';
      if (!upper && c >= u'A' && c <= u'Z') c = c - u'A' + u'a';
    }
    return out;
  };
  for (const Field<G>* f : fields) {
    if (f->rule == TextRule::None || f->rule == TextRule::Fixed || f->key.empty()) continue;
    std::vector<std::u16string> names = {cased(f->key, true), cased(f->key, false)};
    if (!f->alias.empty()) names.emplace_back(f->alias);
    for (std::u16string_view value : {u"是", u"7", u"abc"}) {
      const auto expected = apply(f->key, value);
      for (const std::u16string& name : names) {
        EXPECT_TRUE(apply(name, value) == expected) << U8(name) << "=" << U8(value);
      }
    }
    // Names that are no key: one unit more or less, an alias in another case.
    std::vector<std::u16string> strays = {std::u16string(f->key) + u"x",
                                          std::u16string(f->key.substr(0, f->key.size() - 1))};
    const std::u16string upperAlias = cased(f->alias, true);
    if (upperAlias != f->alias && cased(f->key, false) != cased(f->alias, false)) {
      strays.push_back(upperAlias);
    }
    for (const std::u16string& stray : strays) {
      bool named = false;
      for (const Field<G>* other : fields) {
        if (other->rule == TextRule::None || other->rule == TextRule::Fixed) continue;
        named = named || cased(other->key, false) == cased(stray, false) || other->alias == stray;
      }
      if (!named) {
        EXPECT_FALSE(apply(stray, u"1").first) << U8(stray);
      }
    }
  }
}

TEST(FieldTablesTest, LinesFindTheirFieldByKeyInAnyCaseOrByAlias) {
  ExpectLinesFindTheirField<GroupId::Ime>(kImeFields, L::ime::kSize);
  ExpectLinesFindTheirField<GroupId::Kme>(kKmeFields, L::kme::kSize);
  ExpectLinesFindTheirField<GroupId::Skin>(kSkinFields, L::skin::kSize);
}

// The window state that the documented layout gives no field of its own lives in reserved bytes
// of the skin group; the other reserved bytes stay as they are.
TEST_F(TextSettingsTest, WindowStateInTheSkinGroupsReservedBytes) {
  uint8_t* skin = settings.WriteSkin().Data();
  auto i32 = [&](size_t at) {
    return static_cast<int32_t>(skin[at] | (skin[at + 1] << 8) | (skin[at + 2] << 16) |
                                (static_cast<uint32_t>(skin[at + 3]) << 24));
  };
  // Shipped: the status bar not placed (the eight 0xFF bytes), no fixed candidate position.
  const SkinGroup view = settings.Skin();
  EXPECT_EQ(view.GetSigned(skin_field::kStatusBarX), -1);
  EXPECT_EQ(view.GetSigned(skin_field::kStatusBarY), -1);
  EXPECT_EQ(view.GetSigned(skin_field::kCandidateFixedX), 0);
  EXPECT_EQ(view.GetSigned(skin_field::kCandidateFixedY), 0);
  EXPECT_EQ(view.Get(skin_field::kCandidateFontWeight), 0u);

  // Mark the bytes no field names, then write every window-state field.
  const std::pair<size_t, size_t> reserved[] = {{36, 40},   {208, 212}, {308, 312},
                                                {403, 404}, {664, 692}, {708, 732}};
  for (const auto& [from, to] : reserved) {
    for (size_t at = from; at < to; ++at) skin[at] = 0xA5;
  }
  const SkinGroupWriter w = settings.WriteSkin();
  w.Set(skin_field::kStatusBarX, static_cast<uint32_t>(-20));
  w.Set(skin_field::kStatusBarY, 1040);
  w.Set(skin_field::kCandidateFixedX, 300);
  w.Set(skin_field::kCandidateFixedY, static_cast<uint32_t>(-5));
  w.SetText(skin_field::kCurrentSkinName, u"夜色.col");
  w.Set(skin_field::kCandidateFontWeight, 700);
  w.Set(skin_field::kCandidateFontItalic, 1);
  w.Set(skin_field::kCandidateFontUnderline, 1);
  w.Set(skin_field::kCandidateFontStrikeOut, 1);
  w.Set(skin_field::kCandidateFontColour, 0x00336699);
  w.Set(skin_field::kCodeFontWeight, 400);
  w.Set(skin_field::kCodeFontItalic, 1);
  w.Set(skin_field::kCodeFontUnderline, 0);
  w.Set(skin_field::kCodeFontStrikeOut, 1);
  w.Set(skin_field::kCodeFontColour, 0x00FFFFFF);
  w.SetBits(skin_field::kSkinFlags, L::skin_flags::kCustomFonts, true);

  EXPECT_EQ(i32(692), -20);
  EXPECT_EQ(i32(696), 1040);
  EXPECT_EQ(i32(700), 300);
  EXPECT_EQ(i32(704), -5);
  EXPECT_EQ(skin[536], u'夜' & 0xFF);
  EXPECT_EQ(skin[537], u'夜' >> 8);
  EXPECT_EQ(i32(296), 700);
  EXPECT_EQ(skin[300], 1);
  EXPECT_EQ(skin[301], 1);
  EXPECT_EQ(skin[302], 1);
  EXPECT_EQ(i32(304), 0x00336699);
  EXPECT_EQ(i32(396), 400);
  EXPECT_EQ(skin[400], 1);
  EXPECT_EQ(skin[401], 0);
  EXPECT_EQ(skin[402], 1);
  EXPECT_EQ(i32(404), 0x00FFFFFF);
  EXPECT_TRUE(view.Has(skin_field::kCustomFonts));
  EXPECT_EQ(view.Text(skin_field::kCurrentSkinName), u"夜色.col");

  // The text form neither writes nor clears them, and leaves the reserved bytes.
  const std::vector<uint8_t> before = bytes;
  ReadSettingsText(settings, ModuleGroupTextService(),
                   WriteSettingsText(settings, ModuleGroupTextService()));
  EXPECT_EQ(bytes, before);
  EXPECT_TRUE(Skin(u"使用皮肤名称", u"兰.col"));
  for (const auto& [from, to] : reserved) {
    for (size_t at = from; at < to; ++at) EXPECT_EQ(skin[at], 0xA5) << at;
  }
  EXPECT_EQ(i32(692), -20);
  EXPECT_EQ(i32(404), 0x00FFFFFF);
}

}  // namespace
}  // namespace kal::settings::test
