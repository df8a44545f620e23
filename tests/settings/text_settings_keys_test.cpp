// The keys of the ime, kme and skin sections and the table sections, one line at a time.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "settings/text_settings_groups.h"
#include "settings/text_settings_tables.h"
#include "settings/text_settings_values.h"
#include "tests/settings/text_settings_fixture.h"

namespace kal::settings::test {
namespace {

namespace L = layout;
namespace opt = L::options;
namespace feat = L::features;

// Rows share one settings object, so each first forces its bit to the before value. That makes the
// result depend on the line under test alone, not on the shipped value or on an earlier row.
TEST_F(TextSettingsTest, Booleans) {
  enum Group { kIme, kKme, kSkin };
  struct Case {
    Group group;
    std::u16string_view key;
    std::u16string_view value;
    // Starting value of the bit. Only a false to true row tells a real toggle from a value read as
    // "no", because both end at false when the bit starts out true.
    bool before;
    bool after;
  };
  // Which words count as "yes" depends on the key and not only on the section: "shi" turns on
  // 开启首键查询 but leaves 开启查询键重复输入 off, though both are bits of the same kme flags word.
  const Case cases[] = {
      // "切换" only where allowed.
      {kIme, u"隐藏候选窗口", u"切换", false, true},
      {kIme, u"隐藏候选窗口", u"切换", true, false},
      {kIme, u"是否开启命令直通车", u"切换", true, false},
      {kIme, u"隐藏候选窗口", u"shi", false, false},  // no pinyin in the ime group
      {kIme, u"隐藏候选窗口", u"否", true, false},
      {kIme, u"隐藏候选窗口", u"是", false, true},
      {kIme, u"capslock转英文标点", u"是", false, true},  // keys ignore letter case
      // "shi" where allowed, in any case outside the skin group.
      {kKme, u"开启首键查询", u"shi", false, true},
      {kKme, u"开启首键查询", u"SHI", false, true},
      {kKme, u"开启首键查询", u"切换", true, false},
      {kKme, u"开启查询键重复输入", u"shi", false, false},
      {kKme, u"开启查询键重复输入", u"切换", false, true},
      {kSkin, u"候选序号是否可见", u"shi", false, true},
      {kSkin, u"候选序号是否可见", u"Shi", false, false},
      {kSkin, u"houxuanxuhaoshifoukejian", u"是", false, true},
      {kSkin, u"jiemiananniusihfoukejian", u"shi", false, true},
      {kSkin, u"英文和引导模式自动切换竖排窗口", u"切换", true, false},
      {kSkin, u"从右向左的文本", u"切换", false, true},
  };
  // Apply must return true in every row, even where the value is not a word the key knows. A known
  // key with an odd value still counts as handled; the stored bit shows what became of it.
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.key) + "=" + U8(c.value));
    bool after = false;
    switch (c.group) {
      case kIme: {
        // The ime group keeps its switches in two words. Two of the keys used here live in the
        // features word and the rest in the options word, so the mask alone does not say where to
        // look.
        const uint32_t bit = c.key == u"是否开启命令直通车"   ? feat::kCommandShortcut
                             : c.key == u"capslock转英文标点" ? feat::kCapsLockEnglishPunct
                                                              : opt::kHideCandidateWindow;
        // Tells the word by comparing masks. This works only while neither feature mask has the
        // same numeric value as kHideCandidateWindow, so check that before adding a key to the
        // chain above.
        const bool inFeatures = bit != opt::kHideCandidateWindow;
        if (inFeatures) {
          settings.WriteIme().SetBits(ime_field::kFeatures, bit, c.before);
        } else {
          settings.WriteIme().SetBits(ime_field::kOptions, bit, c.before);
        }
        EXPECT_TRUE(Ime(c.key, c.value));
        after = inFeatures ? settings.Ime().Has(ime_field::kFeatures, bit)
                           : settings.Ime().Has(ime_field::kOptions, bit);
        break;
      }
      case kKme: {
        // Any kme key other than 开启首键查询 is taken to be the repeat switch; a row with a third key
        // needs its own branch here.
        const uint32_t bit = c.key == u"开启首键查询" ? L::kme_flags::kQueryFirstKey
                                                      : L::kme_flags::kQueryKeyRepeats;
        settings.WriteKme().SetBits(kme_field::kFlags, bit, c.before);
        EXPECT_TRUE(Kme(c.key, c.value));
        after = settings.Kme().Has(kme_field::kFlags, bit);
        break;
      }
      case kSkin: {
        // The default serves both spellings of the candidate number key, Chinese and pinyin. The
        // prefix tests below replace it for the other keys, so a new skin row with a new prefix
        // needs a test of its own.
        uint32_t bit = L::skin_flags::kShowCandidateNumbers;
        if (c.key.starts_with(u"jiemian")) bit = L::skin_flags::kShowButtons;
        if (c.key.starts_with(u"英文")) bit = L::skin_flags::kAutoVerticalWindow;
        if (c.key.starts_with(u"从右")) bit = L::skin_flags::kRightToLeft;
        settings.WriteSkin().SetBits(skin_field::kSkinFlags, bit, c.before);
        EXPECT_TRUE(Skin(c.key, c.value));
        after = settings.Skin().Has(skin_field::kSkinFlags, bit);
        break;
      }
    }
    EXPECT_EQ(after, c.after);
  }
  // Pinyin keys of the skin group only in lower case.
  EXPECT_FALSE(Skin(u"HOUXUANXUHAOSHIFOUKEJIAN", u"是"));
}

TEST_F(TextSettingsTest, ImeChoices) {
  // This view is taken once and read again after each change. It shows the later writes because it
  // looks at the bound bytes and is not a snapshot of them.
  const ImeGroup ime = settings.Ime();
  // Read anew on each call, since the lines applied in between change the word.
  auto features = [&] { return ime.Get(ime_field::kFeatures); };
  // Two keys write the same three low bits of the features word, so the last line read wins: 2
  // from the first key, then 1 from the second, then 2 again.
  EXPECT_TRUE(Ime(u"空码时空格行为", u"上屏英文+空格"));
  EXPECT_EQ(features() & 7, 2u);
  EXPECT_TRUE(Ime(u"英文状态时空格行为", u"上屏英文"));
  EXPECT_EQ(features() & 7, 1u);
  // The field held 1 before this line, so the 2 below shows that the misspelt value is written as
  // a choice and does not leave the old one standing.
  EXPECT_TRUE(Ime(u"空码时空格行为", u"清屛"));  // misspelt
  EXPECT_EQ(features() & 7, 2u);

  // Following the system clears the custom flag and also stores a mode of its own, so flag and
  // mode word have to be checked together.
  EXPECT_TRUE(Ime(u"初始化转换状态", u"与系统转换状态一致"));
  EXPECT_FALSE(ime.Has(ime_field::kFeatures, feat::kCustomInitialMode));
  EXPECT_EQ(ime.Get(ime_field::kConversionMode), 0x401u);
  EXPECT_TRUE(Ime(u"初始化转换状态", u"自定义：中文标点+全角+输入法关闭"));
  EXPECT_TRUE(ime.Has(ime_field::kFeatures, feat::kCustomInitialMode));
  EXPECT_EQ(ime.Get(ime_field::kConversionMode), 0x509u);
  // The mode is replaced, not merged: 0x509 from the line before drops to 1, so the 0x508 part has
  // to be cleared when the opposite choices are read.
  EXPECT_TRUE(Ime(u"初始化转换状态", u"自定义：英文标点+半角+输入法打开"));
  EXPECT_EQ(ime.Get(ime_field::kConversionMode), 1u);

  // The TSF styles need the TSF capability.
  settings.WriteIme().SetBits(ime_field::kFeatures, feat::kHasTsf, false);
  // A TSF style is switched on first, so the zero expected below has to come from the line itself:
  // without the capability the style key is still accepted, but it falls back to style 0.
  settings.WriteIme().SetBits(ime_field::kOptions, opt::kTsfClassic, true);
  EXPECT_TRUE(Ime(u"编码窗口样式", u"TSF-嵌入编码"));
  EXPECT_EQ(ime.Get(ime_field::kOptions) & 0x7000, 0u);
  // Here the whole key depends on the capability, so the line is refused with false. The style key
  // above only loses some of its values and therefore still returns true.
  EXPECT_FALSE(Ime(u"是否嵌入状态栏窗口", u"是"));
  settings.WriteIme().SetBits(ime_field::kFeatures, feat::kHasTsf, true);
  // The lower case prefix checks that letter case is ignored in this value too. With the
  // capability on, the same choice now gives 0x1000.
  EXPECT_TRUE(Ime(u"编码窗口样式", u"tsf-嵌入编码"));
  EXPECT_EQ(ime.Get(ime_field::kOptions) & 0x7000, 0x1000u);
  EXPECT_TRUE(Ime(u"编码窗口样式", u"IME-传统样式"));
  EXPECT_EQ(ime.Get(ime_field::kOptions) & 0x7000, 0u);

  // Capabilities gate the association and temporary-word keys.
  settings.WriteIme().SetBits(ime_field::kFeatures, feat::kHasAssociation | feat::kHasTempWords,
                              false);
  // The bit is cleared beforehand so that the check after the refused lines can show they did not
  // set it.
  settings.WriteIme().SetBits(ime_field::kOptions, opt::kTempWords, false);
  EXPECT_FALSE(Ime(u"是否在上屏时开启词语联想", u"是"));
  EXPECT_FALSE(Ime(u"临时词功能开启", u"是"));
  EXPECT_FALSE(ime.Has(ime_field::kOptions, opt::kTempWords));
  // The ime section is written without a group service, so null is enough here. The writer has to
  // leave out the keys that the reader refuses, or its own text would hold lines that cannot be
  // applied.
  const std::u16string text = WriteSettingsText(settings, nullptr);
  EXPECT_EQ(text.find(u"临时词功能开启"), std::u16string::npos);
  EXPECT_EQ(text.find(u"是否在上屏时开启词语联想"), std::u16string::npos);

  struct Case {
    std::u16string_view key, value;
    const ImeField& word;
    // The mask cuts the choice out of its word, and expected is the masked value left in place,
    // not shifted down. A display count of 10 sits in the top four bits and so reads 0xA0000000.
    uint32_t mask, expected;
  };
  // The order of rows matters, since each starts from what the last one left. 主 after 主+辅 has to
  // drop 0x10000 (0x18000 to 0x8000), and 跟随光标 after 跟随状态栏 has to clear 0x80. A display count of 0
  // follows 7, so the 5 it gives is a real fallback and not a leftover.
  const Case cases[] = {
      {u"候选窗口位置", u"固定位置", ime_field::kOptions, 0xC0, 0x40},
      {u"候选窗口位置", u"跟随状态栏", ime_field::kOptions, 0xC0, 0x80},
      {u"候选窗口位置", u"跟随光标", ime_field::kOptions, 0xC0, 0},
      {u"输入方案", u"主+辅", ime_field::kOptions, 0x18000, 0x18000},
      {u"输入方案", u"主", ime_field::kOptions, 0x18000, 0x8000},
      {u"输入方案", u"辅", ime_field::kOptions, 0x18000, 0x10000},
      {u"输入方案", u"混", ime_field::kOptions, 0x18000, 0x10000},
      {u"候选列表排序依据", u"按编码排序,单字先见,", ime_field::kListOptions, 0x18, 0x18},
      {u"候选列表排序依据", u"码表原始序", ime_field::kListOptions, 0x18, 0},
      {u"候选列表显示个数", u"10", ime_field::kListOptions, 0xF0000000, 0xA0000000},
      {u"候选列表显示个数", u"7", ime_field::kListOptions, 0xF0000000, 0x70000000},
      {u"候选列表显示个数", u"0", ime_field::kListOptions, 0xF0000000, 0x50000000},
      {u"候选列表显示个数", u"x", ime_field::kListOptions, 0xF0000000, 0x50000000},
      {u"词频调整", u"逐渐调整", ime_field::kListOptions, 7, 2},
      {u"词频调整", u"累加上屏数", ime_field::kListOptions, 7, 4},
      {u"词频调整", u"禁止调整", ime_field::kListOptions, 7, 0},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Ime(c.key, c.value));
    EXPECT_EQ(ime.Get(c.word) & c.mask, c.expected) << U8(c.key) << "=" << U8(c.value);
  }
  // An unknown key is the case that returns false; an unknown value of a known key, such as "x"
  // for the display count above, returns true and stores a fallback.
  EXPECT_FALSE(Ime(u"没有这个键", u"是"));
}

// The shipped data carries the association table, so the shipped settings offer the switch; it
// keeps its shipped value (off) until the user turns it on.
TEST_F(TextSettingsTest, ShippedSettingsOfferAssociation) {
  const std::u16string text = WriteSettingsText(settings, nullptr);
  // The search text runs up to the line end, so a longer value that merely begins with 否 would not
  // match.
  EXPECT_NE(text.find(u"是否在上屏时开启词语联想=否\r\n"), std::u16string::npos);
  EXPECT_TRUE(Ime(u"是否在上屏时开启词语联想", u"是"));
  EXPECT_TRUE(settings.Ime().Has(ime_field::kOptions, opt::kAssociateOnCommit));
}

// Numeric fields take whatever the text gives and never refuse the line; key fields hold one slot
// number, with 0 for no key.
TEST_F(TextSettingsTest, KmeNumbersAndKeys) {
  const KmeGroup kme = settings.Kme();
  EXPECT_TRUE(Kme(u"候选唯一自动上屏码长", u"260"));  // modulo 256
  EXPECT_EQ(kme.Get(kme_field::kAutoCommitLength), 4);
  EXPECT_TRUE(Kme(u"智能动态上屏码长", u"3"));
  EXPECT_EQ(kme.Get(kme_field::kEmptyTopCommitLength), 3);
  EXPECT_TRUE(Kme(u"空码自动清除码长", u"5"));
  EXPECT_EQ(kme.Get(kme_field::kEmptyClearLength), 5);
  // Text without digits is accepted and reads as 0.
  EXPECT_TRUE(Kme(u"显示后续编码码长", u"abc"));
  EXPECT_EQ(kme.Get(kme_field::kShowNextCodeLength), 0);

  // A full-width character names the keypad key whose slot is its code less 0xFF00: U+FF0A gives
  // 10. The key 查询输入字符 further down writes this same field.
  EXPECT_TRUE(Kme(u"万能键", u"＊"));
  EXPECT_EQ(kme.Get(kme_field::kQueryKey), 10);
  // Only the first character counts; the "x" is dropped without failing the line.
  EXPECT_TRUE(Kme(u"临时英文引导字符", u"~x"));
  EXPECT_EQ(kme.Get(kme_field::kEnglishLeadKey), u'~');
  // U+FF0C has the full-width form but stands for no keypad key, so it gives 0 and not 12.
  EXPECT_TRUE(Kme(u"临时辅码引导字符", u"，"));  // no key character
  EXPECT_EQ(kme.Get(kme_field::kAuxLeadKey), 0);
  // An empty value clears the lead key: the field goes from 10, set by 万能键 above, to 0.
  EXPECT_TRUE(Kme(u"查询输入字符", u""));
  EXPECT_EQ(kme.Get(kme_field::kQueryKey), 0);

  // A key list marks one class bit on every key it names. Here those are a, b and keypad slot 16
  // (U+FF10 less 0xFF00); 中 names no key and is skipped without failing the line.
  EXPECT_TRUE(Kme(u"上屏引导键", u"ab０中"));
  EXPECT_TRUE(kme.HasKeyClass(u'a', L::key_class::kCommitLead));
  EXPECT_TRUE(kme.HasKeyClass(16, L::key_class::kCommitLead));
  // A list line replaces the whole set, so the reader has to take the class bit off all keys
  // before it marks the new ones.
  EXPECT_TRUE(Kme(u"上屏引导键", u"b"));
  EXPECT_FALSE(kme.HasKeyClass(u'a', L::key_class::kCommitLead));
  EXPECT_FALSE(kme.HasKeyClass(16, L::key_class::kCommitLead));
  // The engine's code-element bits are left alone.
  EXPECT_TRUE(kme.HasKeyClass(u'a', L::key_class::kCodeElement));
  // An empty list is valid and leaves no key in the class.
  EXPECT_TRUE(Kme(u"数字后英文标点", u""));
  EXPECT_FALSE(kme.HasKeyClass(u',', L::key_class::kEnglishAfterDigit));

  // The formatter writes the stored state, not the text once typed: 260 comes back as 4, "~x" as
  // "~", and the key list as its last value, b.
  const std::u16string text = FormatKmeSettings(kme);
  EXPECT_NE(text.find(u"\r\n上屏引导键=b\r\n\r\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"\r\n候选唯一自动上屏码长=4\r\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"\r\n临时英文引导字符=~\r\n\r\n"), std::u16string::npos);
}

TEST_F(TextSettingsTest, SkinValues) {
  const SkinGroup skin = settings.Skin();
  // Builds "p0,p1,...,p19", four entries more than the table of 16 can hold. The surplus is
  // dropped and the line still succeeds, so the last kept entry is p15.
  std::u16string twenty;
  for (int i = 0; i < 20; ++i)
    twenty += (i ? u"," : u"") + std::u16string(u"p") + DecimalText(static_cast<unsigned>(i));
  EXPECT_TRUE(Skin(u"自动竖排的编码前缀", twenty));
  EXPECT_EQ(skin.VerticalPrefixCount(), 16u);
  EXPECT_EQ(skin.VerticalPrefix(15), u"p15");
  // Prefixes are cut to four characters, and empty pieces between or after commas are skipped, so
  // the four pieces leave two entries.
  EXPECT_TRUE(Skin(u"自动竖排的编码前缀", u"abcdef,,zz,"));
  EXPECT_EQ(skin.VerticalPrefixCount(), 2u);
  EXPECT_EQ(skin.VerticalPrefix(0), u"abcd");
  EXPECT_EQ(skin.VerticalPrefix(1), u"zz");
  // An index at or past the count reads as empty, even though the longer list before had put p2 in
  // this place.
  EXPECT_EQ(skin.VerticalPrefix(2), u"");
  EXPECT_TRUE(Skin(u"自动竖排的编码前缀", u""));
  EXPECT_EQ(skin.VerticalPrefixCount(), 0u);

  // The name is cut to 39 characters instead of being refused.
  EXPECT_TRUE(Skin(u"shiyongpifumingcheng", std::u16string(50, u'n')));
  EXPECT_EQ(skin.Text(skin_field::kSkinName), std::u16string(39, u'n'));
  // The arrangement occupies two bits (0x18), and 竖排 is the choice stored as 0, so reading it has
  // to clear both.
  EXPECT_TRUE(Skin(u"候选列表排列样式", u"左起纵向"));
  EXPECT_EQ(skin.Get(skin_field::kSkinFlags) & 0x18, 0x10u);
  EXPECT_TRUE(Skin(u"候选列表排列样式", u"竖排"));
  EXPECT_EQ(skin.Get(skin_field::kSkinFlags) & 0x18, 0u);
  EXPECT_TRUE(Skin(u"光标样式", u"横线"));
  EXPECT_EQ(skin.Get(skin_field::kSkinFlags) & 0x300, 0x200u);
  // The width is one flag, not a number: "1" sets it and "3" clears it.
  EXPECT_TRUE(Skin(u"光标宽度", u"1"));
  EXPECT_TRUE(skin.Has(skin_field::kSkinFlags, L::skin_flags::kCaretWidthOne));
  EXPECT_TRUE(Skin(u"光标宽度", u"3"));
  EXPECT_FALSE(skin.Has(skin_field::kSkinFlags, L::skin_flags::kCaretWidthOne));
}

TEST_F(TextSettingsTest, WordRules) {
  const KmeGroup kme = settings.Kme();
  const SettingsSection rules = SettingsSection::kWordRules;
  // A term packs the character position into the high byte and the code position into the low one,
  // so L1B1 is 0x0101. F adds 0x8000, and R counts from the end of the word: in P4, R1 is
  // character 4, so r1f2 becomes 0x8402. Letter case is ignored in key and value.
  EXPECT_TRUE(Apply(rules, u"p4", u"L1B1+r1f2+l2b127"));
  EXPECT_EQ(kme.WordRule(4), (std::vector<uint16_t>{0x0101, 0x8402, 0x027F}));
  // Slot 0 is no word length; it mirrors the rule that was applied last.
  EXPECT_EQ(kme.WordRule(0), kme.WordRule(4));

  // Kept to show that a faulty line changes nothing: the reader has to check all terms before it
  // stores any, as "L1B1+" starts with a good one.
  const std::vector<uint16_t> before = kme.WordRule(2);
  // R3 fails because a two-character word has no third character from the end. The other rows
  // cover positions out of range, unknown letters, missing numbers and text left over after a
  // term.
  const std::u16string_view faulty[][2] = {
      {u"P2", u"L1B128"},  // code position would spill into the character bits
      {u"P2", u"L1B0"},   {u"P2", u"L31B1"}, {u"P2", u"L0B1"}, {u"P2", u"R3B1"}, {u"P2", u"L1X1"},
      {u"P2", u"L1B1+"},  {u"P2", u"L1B1x"}, {u"P2", u"LB1"},  {u"P2", u"L1B"},
  };
  for (const auto& f : faulty) {
    EXPECT_FALSE(Apply(rules, f[0], f[1])) << U8(f[1]);
    EXPECT_EQ(kme.WordRule(2), before) << U8(f[1]);
  }
  const std::vector<uint16_t> rule30 = kme.WordRule(30);
  // Rules exist for lengths 2 to 30, so P1 and P31 lie just outside. The others lack a number,
  // start with the wrong letter or have text after the number.
  for (std::u16string_view key : {u"P1", u"P31", u"P", u"Q2", u"P2x"}) {
    EXPECT_FALSE(Apply(rules, key, u"L1B1")) << U8(key);
  }
  EXPECT_TRUE(kme.WordRule(1).empty());
  EXPECT_TRUE(kme.WordRule(31).empty());

  // One term more than the 127 allowed. A rule that is too long is refused as a whole, unlike the
  // texts and lists elsewhere, which are cut.
  std::u16string many;
  for (int i = 0; i < 128; ++i) many += i ? u"+L1B1" : u"L1B1";
  EXPECT_FALSE(Apply(rules, u"P5", many));
  // Dropping the first five characters, "L1B1+", leaves exactly 127 terms and a valid start.
  EXPECT_TRUE(Apply(rules, u"P5", std::u16string_view(many).substr(5)));
  EXPECT_EQ(kme.WordRule(5).size(), 127u);

  EXPECT_TRUE(Apply(rules, u"P6", u"L1F3+L6B1"));
  EXPECT_NE(FormatWordRules(kme).find(u"\r\nP6=L1F3+L6B1\r\n"), std::u16string::npos);
}

TEST_F(TextSettingsTest, PunctuationAndKeyRoots) {
  const ImeGroup ime = settings.Ime();
  const SettingsSection punct = SettingsSection::kPunctuation;
  // A comma in the value makes the entry a pair. The key is the full-width zero, so the entry
  // lands in keypad slot 16.
  EXPECT_TRUE(Apply(punct, u"０", u"〇,零"));
  EXPECT_EQ(ime.Punct(16).kind, L::ime::kPunctPair);
  EXPECT_EQ(ime.Punct(16).second, u"零");
  // A single text is cut to 30 characters.
  EXPECT_TRUE(Apply(punct, u"a", std::u16string(40, u'啊')));
  EXPECT_EQ(ime.Punct(u'a').text.size(), 30u);
  // In a pair each half has its own limit: the first goes from 21 characters to 14 and the second
  // from 20 to 15. Together with the comma that makes 30, the limit of a single text.
  EXPECT_TRUE(
      Apply(punct, u"b", u"甲" + std::u16string(20, u'乙') + u"," + std::u16string(20, u'丙')));
  EXPECT_EQ(ime.Punct(u'b').first.size(), 14u);
  EXPECT_EQ(ime.Punct(u'b').second.size(), 15u);
  EXPECT_FALSE(Apply(punct, u"中", u"x"));  // a key above 127
  // A kind line lists keys and changes only their kind. 0x7F is passed over and keeps no kind, yet
  // the line succeeds.
  EXPECT_TRUE(Apply(punct, u"智能标点表", u"ab\x7F"));
  EXPECT_EQ(ime.PunctKind(u'a'), L::ime::kPunctSmart);
  EXPECT_EQ(ime.Punct(u'a').text.size(), 30u);  // the text stays
  EXPECT_EQ(ime.PunctKind(0x7F), L::ime::kPunctNone);
  // A key has one kind at a time, so this line takes "a" out of the smart list set above.
  EXPECT_TRUE(Apply(punct, u"光标左移的标点表", u"a"));
  EXPECT_EQ(ime.PunctKind(u'a'), L::ime::kPunctCaretLeft);
  // An entry line resets the kind, which is why the kind lines are written last.
  EXPECT_TRUE(Apply(punct, u"a", u"x"));
  EXPECT_EQ(ime.PunctKind(u'a'), L::ime::kPunctSingle);

  const SettingsSection roots = SettingsSection::kKeyRoots;
  // The longer 是的 is taken as "yes" as well.
  EXPECT_TRUE(Apply(roots, u"使用键位字根表", u"是的"));
  EXPECT_TRUE(ime.Has(ime_field::kFeatures, feat::kUseKeyRoots));
  EXPECT_TRUE(Apply(roots, u"使用键位字根表", u"否"));
  EXPECT_FALSE(ime.Has(ime_field::kFeatures, feat::kUseKeyRoots));
  // The full-width slash is keypad slot 15 (U+FF0F less 0xFF00). The formatter has to turn the
  // slot back into the full-width form, or the line would name the main slash key when read.
  EXPECT_TRUE(Apply(roots, u"／", u"斜杠"));
  EXPECT_EQ(ime.KeyRoot(15), u"斜杠");
  EXPECT_NE(FormatKeyRoots(ime).find(u"\r\n／=斜杠\r\n"), std::u16string::npos);
}

}  // namespace
}  // namespace kal::settings::test
