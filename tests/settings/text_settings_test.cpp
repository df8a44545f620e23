// The whole text: writer, reader, lines, comments, encodings and the round trip.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "settings/key_actions.h"
#include "settings/key_names.h"
#include "settings/key_slot.h"
#include "settings/key_table.h"
#include "settings/text_settings_groups.h"
#include "tests/settings/text_settings_fixture.h"

namespace kal::settings::test {
namespace {

namespace L = layout;

// Passes the module's group service, which the KME and SKIN sections need for their contents; with
// null the writer gives only their banners and section lines.
std::u16string WriteAll(const Settings& s) {
  return WriteSettingsText(s, ModuleGroupTextService());
}
// Changes the container behind the settings in place, though the settings come in as const: they
// are a view of bytes held elsewhere.
void ReadAll(const Settings& s, std::u16string_view text) {
  ReadSettingsText(s, ModuleGroupTextService(), text);
}

// Reading clears and rebuilds the key, punctuation and rule tables, so identical bytes afterwards
// show that the text carries everything needed to fill them again in the same layout.
TEST_F(TextSettingsTest, ShippedSettingsRoundTripByteIdentical) {
  const std::vector<uint8_t> file = WriteSettingsFile(settings, ModuleGroupTextService());
  // Stops the test before the three byte order mark bytes are indexed in a file that is too short.
  ASSERT_GE(file.size(), 3u);
  EXPECT_EQ(file[0], 0xEF);
  EXPECT_EQ(file[1], 0xBB);
  EXPECT_EQ(file[2], 0xBF);
  // A copy is needed, because the read below writes into these same bytes.
  const std::vector<uint8_t> before = bytes;
  ReadSettingsFile(settings, ModuleGroupTextService(), file);
  EXPECT_EQ(bytes, before);
  EXPECT_EQ(WriteSettingsFile(settings, ModuleGroupTextService()), file);
}

TEST_F(TextSettingsTest, WriterLayout) {
  const std::u16string text = WriteAll(settings);
  // The rule line is two slashes and 54 dashes, so the reader skips it as a comment. It stands
  // above and below the title, ahead of the section line.
  const std::u16string dashes = u"//" + std::u16string(54, u'-');
  EXPECT_TRUE(text.starts_with(dashes + u"\r\n//  　　　　　　　 IME设置\r\n" + dashes +
                               u"\r\n[-IME设置-]\r\n"));
  // Every line ends with CR LF.
  for (size_t i = 0; i < text.size(); ++i) {
    // The pairing is checked from both sides: a line feed needs a carriage return before it, and a
    // carriage return needs a line feed after it. The index tests keep both looks inside the text.
    if (text[i] == u'\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == u'\r') << i;
    }
    if (text[i] == u'\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == u'\n') << i;
    }
  }
  // Sections in their order.
  size_t last = 0;
  // Each section is searched from the start of the text and has to lie beyond the one before.
  // Starting from 0 works for the first too, since a banner comes ahead of it.
  for (std::u16string_view section :
       {u"[-IME设置-]", u"[-KME设置-]", u"[-SKIN设置-]", u"[-非编码符号转义定义表-]",
        u"[-键位字根表-]", u"[-按键功能-]", u"[-构词规则定义-]"}) {
    const size_t at = text.find(section);
    ASSERT_NE(at, std::u16string::npos);
    EXPECT_GT(at, last);
    last = at;
  }
  // Action lists end with a comma after the last action, while the custom action below is written
  // without one.
  EXPECT_NE(text.find(u"\r\n键Esc=清除输入,撤销输入,\r\n"), std::u16string::npos);
  // The key here is "=" itself, so the first "=" is the name and the second the separator. In the
  // line below, the name "=+键Alt+键Ctrl" also starts with it.
  EXPECT_NE(text.find(u"\r\n==后翻页,\r\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"\r\n=+键Alt+键Ctrl=定制1\r\n"), std::u16string::npos);
  EXPECT_TRUE(text.ends_with(u"\r\nP30=L1B1+L2B1+L3B1+L4B1+L5B1+L6B1\r\n"));
}

// Edits go into one container and their text is read into another with the shipped values. A field
// that the writer left out or the reader misread would keep its shipped value there and break the
// byte comparison.
TEST_F(TextSettingsTest, EditedSettingsRoundTrip) {
  const ImeGroupWriter ime = settings.WriteIme();
  const KmeGroupWriter kme = settings.WriteKme();
  const SkinGroupWriter skin = settings.WriteSkin();
  // Keypad entries, a pair, the "=" key, key roots.
  ime.SetPunctPair(16, u"〇", u"零");
  // Slots 11 and 16 are keypad keys, written as the full-width characters U+FF0B and U+FF10; slot
  // 11 also has a kind that needs its own list line.
  ime.SetPunctText(11, L::ime::kPunctSmart, u"＋");
  ime.SetPunctText(u'=', L::ime::kPunctSingle, u"＝");
  ime.SetKeyRoot(u'a', u"工戈");
  ime.SetKeyRoot(15, u"斜");
  ime.SetBits(ime_field::kFeatures, L::features::kUseKeyRoots, true);
  ime.Set(ime_field::kConversionMode, 0x109);
  ime.SetBits(ime_field::kOptions, L::options::kTsfEmbedFirst, true);
  // Lead keys and key lists with keypad slots.
  kme.Set(kme_field::kQueryKey, u'z');
  kme.Set(kme_field::kEnglishLeadKey, 10);
  kme.SetKeyClassBits(25, L::key_class::kCommitLead, true);
  kme.SetKeyClassBits(u';', L::key_class::kCodeTerminator, true);
  kme.Set(kme_field::kAutoCommitLength, 4);
  kme.SetBits(kme_field::kFlags, L::kme_flags::kSimplestMode, true);
  // Rule 3 is character 1 code 1, then character 3 code 2 with the F mark, so both kinds of term
  // are written and read.
  kme.SetWordRule(3, {MakeWordRuleTerm(1, 1), MakeWordRuleTerm(3, 2, true)});
  // An empty rule has to come back empty although the shipped settings hold one for this length.
  // It also makes rule 29 the last one read, which matters for slot 0 below.
  kme.SetWordRule(30, {});
  // Keys that once read back as other keys.
  SetBinding(kme, ParseKeyName(u"键Enter+键Shift"), kActionPageDown);
  SetBinding(kme, ParseKeyName(u"键F13"), kActionCustom3);
  SetBinding(kme, ParseKeyName(u"键F24+键Ctrl"), kActionDictionary);
  SetBinding(kme, ParseKeyName(u"键Shift+键Shift"), kActionEnglishToggle);
  SetBinding(kme, ParseKeyName(u"５"), WithActionIndex(kActionCommit, 5));
  SetBinding(kme, ParseKeyName(u"a+键左Ctrl"), kActionRepeatInput);
  skin.SetVerticalPrefixCount(2);
  skin.SetVerticalPrefix(0, u"zx");
  skin.SetVerticalPrefix(1, u"oo");
  // The name holds an equals sign and quotes, the characters that the line reader treats
  // specially, so it checks that the value survives the split and the handling of quotes.
  skin.SetText(skin_field::kSkinName, u"竹=\"影\".col");
  skin.SetBits(skin_field::kSkinFlags, L::skin_flags::kCaretBar | L::skin_flags::kCaretWidthOne,
               true);

  const std::u16string text = WriteAll(settings);
  // Must outlive the settings bound to it, since they point into this buffer. The comparison below
  // looks at the buffer directly.
  std::vector<uint8_t> fresh = BuildDefaultContainer();
  const Settings other = *BindSettings(fresh);
  ReadAll(other, text);
  // The shipped slot 0 of the rules holds the last rule read; so does the edited one.
  EXPECT_EQ(other.Kme().WordRule(0), other.Kme().WordRule(29));
  settings.WriteKme().SetWordRule(0, settings.Kme().WordRule(29));
  EXPECT_EQ(fresh, bytes);
  EXPECT_EQ(WriteAll(other), text);
  // Shift with a plain key is kept in the upper half of the key table, at 256 plus the key code,
  // so Shift with Enter is 256 + 0x0D.
  EXPECT_EQ(other.Kme().KeyBinding(256 + 0x0D), kActionPageDown);
  // 0x7C is the Windows key code of F13.
  EXPECT_EQ(GetBinding(other.Kme(), 0x7C), kActionCustom3);
}

TEST_F(TextSettingsTest, PairWithCommaInFirstTextIsCutAtTheFirstComma) {
  // Written out, this pair reads "a,b,c". The text does not show which comma was the separator, so
  // the split after "a" gives "a" and "b,c".
  settings.WriteIme().SetPunctPair(u'<', u"a,b", u"c");
  ReadAll(settings, WriteAll(settings));
  const PunctEntry entry = settings.Ime().Punct(u'<');
  EXPECT_EQ(entry.kind, L::ime::kPunctPair);
  EXPECT_EQ(entry.first, u"a");
  EXPECT_EQ(entry.second, u"b,c");
  // A lone "," as the first text survives: the separator is looked for after it.
  settings.WriteIme().SetPunctPair(u',', u",", u"，");
  ReadAll(settings, WriteAll(settings));
  EXPECT_EQ(settings.Ime().Punct(u',').first, u",");
  // Only the ASCII comma separates; the full-width one is ordinary text and may be the second
  // half.
  EXPECT_EQ(settings.Ime().Punct(u',').second, u"，");
}

TEST_F(TextSettingsTest, ControlCharactersNameNoKeyAndTheTextStaysStable) {
  // A raw control character as a table key, a key list member or a lead key: written back it
  // would become a full-width character that names no key, so it names none when read.
  ReadAll(settings,
          u"[-\u975E\u7F16\u7801\u7B26\u53F7\u8F6C\u4E49\u5B9A\u4E49\u8868-]\r\n"
          u"\x01=|\r\n\n=x\r\n`=`\r\n");
  // The first pass settles what the odd input became; the second has to give the same text again.
  const std::u16string once = WriteAll(settings);
  // U+FF01 is what slot 1 would be written as, so finding it would mean that the raw 0x01 had been
  // stored as a key.
  EXPECT_EQ(once.find(u'\uFF01'), std::u16string::npos);
  ReadAll(settings, once);
  EXPECT_EQ(WriteAll(settings), once);
  // An empty optional of the exact return type, so that both sides of the comparisons have the
  // same type.
  const std::optional<uint8_t> none;
  EXPECT_EQ(TextKeySlot(u'\x01'), none);
  EXPECT_EQ(TextKeySlot(u'\n'), none);
  EXPECT_EQ(TextKeySlot(u'\uFF0A'), std::optional<uint8_t>(10));  // keypad * keeps its slot
  EXPECT_EQ(TextKeySlot(u'a'), std::optional<uint8_t>('a'));
}

TEST_F(TextSettingsTest, TextWithoutKeyBindingsClearsThem) {
  // Makes sure there is a binding to lose; with an empty table the loop below would pass without
  // showing anything.
  ASSERT_NE(settings.Kme().KeyBinding(0x1B), 0u);
  // The text has no key section at all. The tables are cleared because a whole text is read, not
  // because their section turns up.
  ReadAll(settings, u"[-KME设置-]\r\n候选唯一自动上屏码长=3\r\n");
  for (size_t slot = 0; slot < L::kme::kKeyTableSlots; ++slot) {
    ASSERT_EQ(settings.Kme().KeyBinding(slot), 0u) << slot;
  }
  EXPECT_EQ(settings.Kme().ComboCount(), 0u);
  // The entry itself is zeroed as well as the count, so no old combination stays in the bytes.
  EXPECT_EQ(settings.Kme().Combo(0).keyCode, 0u);
  // The other rebuilt tables too; plain settings keep their values.
  EXPECT_EQ(settings.Ime().PunctKind(u','), L::ime::kPunctNone);
  EXPECT_TRUE(settings.Kme().WordRule(2).empty());
  EXPECT_EQ(settings.Kme().Get(kme_field::kAutoCommitLength), 3);
  // The text names no ime key, so the options word has to stay exactly as shipped.
  EXPECT_EQ(settings.Ime().Get(ime_field::kOptions), 0x04F18205u);
}

TEST_F(TextSettingsTest, UnparsableKeyNamesAreDropped) {
  // A line that cannot be read does not stop the text: the F1 line after it is still applied. In
  // "+=定制1" the plus is the key name, not a joiner of two keys.
  ReadAll(settings, u"[-按键功能-]\r\n键Nothing=前翻页,\r\n键F1=后翻页,\r\n+=定制1\r\n");
  EXPECT_EQ(settings.Kme().ComboCount(), 0u);
  EXPECT_EQ(settings.Kme().KeyBinding(256 + 0xBB), kActionCustom1);  // "+" is Shift with "="

  // 0x70 is the Windows key code of F1.
  EXPECT_EQ(settings.Kme().KeyBinding(0x70), kActionPageDown);
  // A failed key name must not be stored under a stand-by code at the end of the table.
  EXPECT_EQ(settings.Kme().KeyBinding(0xFF), 0u);
  // Applied singly, the same faulty line reports false; reading a whole text just goes on to the
  // next one.
  EXPECT_FALSE(Apply(SettingsSection::kKeyBindings, u"键Nothing", u"前翻页,"));
}

// The combination table holds 64 entries. Further ones are dropped, and those already stored stay
// as they are.
TEST_F(TextSettingsTest, SixtyFiveCombinationsKeepSixtyFour) {
  std::u16string text = u"[-按键功能-]\r\n";
  for (int i = 0; i < 65; ++i) {
    // Gives 65 different keys: A to Z with Ctrl, A to Z with Ctrl and Alt, then A to M with all
    // three. The last, i = 64, has 64 % 26 = 12 and so the letter M (0x4D).
    const KeyCode key =
        kKeyCtrl | (i < 26 ? 0 : (i < 52 ? kKeyAlt : kKeyShift | kKeyAlt)) | (0x41 + i % 26);
    text += FormatKeyName(key) + u"=前翻页,\r\n";
  }
  ReadAll(settings, text);
  EXPECT_EQ(settings.Kme().ComboCount(), 64u);
  EXPECT_EQ(GetBinding(settings.Kme(), kKeyCtrl | kKeyShift | kKeyAlt | 0x4D), 0u);
  // L is number 64, the last that fits, and M above is the one turned away.
  EXPECT_EQ(GetBinding(settings.Kme(), kKeyCtrl | kKeyShift | kKeyAlt | 0x4C), kActionPageUp);
}

TEST_F(TextSettingsTest, LongLinesSplitAfter1023Characters) {
  // The key-root value of "a" is cut to 31 characters; characters 1024 on are a line of their
  // own, so a setting placed there is applied.
  std::u16string line = u"a=" + std::u16string(1021, u'x');
  // "a=" and 1021 letters make exactly the limit, so "b=tail" starts the next piece although no
  // line break stands between them.
  ASSERT_EQ(line.size(), kMaxSettingLineLength);
  // The line for "c" has 2002 characters and splits into 1023 and 979. The last line has no line
  // end and has to be read all the same.
  ReadAll(settings, u"[-键位字根表-]\r\n" + line + u"b=tail\r\n" + u"c=" +
                        std::u16string(2000, u'y') + u"\r\nd=last");
  EXPECT_EQ(settings.Ime().KeyRoot(u'a'), std::u16string(31, u'x'));
  EXPECT_EQ(settings.Ime().KeyRoot(u'b'), u"tail");
  EXPECT_EQ(settings.Ime().KeyRoot(u'c').size(), 31u);
  EXPECT_EQ(settings.Ime().KeyRoot(u'y'), u"");  // "yyy…" pieces hold no "="
  EXPECT_EQ(settings.Ime().KeyRoot(u'd'), u"last");
}

TEST_F(TextSettingsTest, CommentsAndLineRules) {
  // Lines may end in LF, CR LF or a mix, and empty ones are skipped. A block comment swallows its
  // closing line to the end, so "d" is lost, while one opened and closed on a single line leaves
  // the next alone. Lines before a section, or in an unknown one, are ignored until a known
  // section follows.
  ReadAll(settings,
          u"a=before any section\r\n"
          u"[-键位字根表-]\n"
          u"//a=line comment\r\r\n\n"
          u"/*\r\nb=inside\r\nc=still inside */ d=after on the closing line\r\n"
          u"e=after\r\n"
          u"/* one-line */\r\n"
          u"f=\"quoted=value\" tail\"\r\n"
          u"g=\"x\"\r\n"
          u" h=mid // kept\r\n"
          u"i=cut\\\\ rest dropped\r\n"
          u"no separator\r\n"
          u"[-未知-]\r\n"
          u"j=unknown section\r\n"
          u"[-键位字根表-]\r\n"
          u"k=back\r\n");
  const ImeGroup ime = settings.Ime();
  EXPECT_EQ(ime.KeyRoot(u'a'), u"");
  EXPECT_EQ(ime.KeyRoot(u'b'), u"");
  EXPECT_EQ(ime.KeyRoot(u'c'), u"");
  EXPECT_EQ(ime.KeyRoot(u'd'), u"");
  EXPECT_EQ(ime.KeyRoot(u'e'), u"after");
  // A quoted value ends at the second quote, so the tail is dropped; the "=" inside it is no
  // separator, as the first one has already split the line.
  EXPECT_EQ(ime.KeyRoot(u'f'), u"quoted=value");
  EXPECT_EQ(ime.KeyRoot(u'g'), u"x");
  // The leading blank is not trimmed, so the key is its first character, the space, and not "h".
  // Slashes inside a value are kept, as they start a comment only at the start of a line.
  EXPECT_EQ(ime.KeyRoot(u' '), u"mid // kept");
  // The C++ literal stands for two backslashes, and the value ends in front of them.
  EXPECT_EQ(ime.KeyRoot(u'i'), u"cut");
  EXPECT_EQ(ime.KeyRoot(u'j'), u"");
  EXPECT_EQ(ime.KeyRoot(u'k'), u"back");
}

TEST_F(TextSettingsTest, SectionLinesIgnoreLetterCase) {
  // Both section names are in another case than the writer uses, and a value is applied from each
  // to show that the section was really entered.
  ReadAll(settings, u"[-kme设置-]\r\n候选唯一自动上屏码长=7\r\n[-Skin设置-]\r\n光标宽度=1\r\n");
  EXPECT_EQ(settings.Kme().Get(kme_field::kAutoCommitLength), 7);
  EXPECT_TRUE(settings.Skin().Has(skin_field::kSkinFlags, L::skin_flags::kCaretWidthOne));
}

TEST_F(TextSettingsTest, SameTextInEveryEncoding) {
  const std::u16string text =
      u"[-KME设置-]\r\n候选唯一自动上屏码长=4\r\n查询输入字符=＊\r\n[-键位字根表-]\r\nq=金\r\n"
      u"[-按键功能-]\r\n键F13=定制2\r\n";
  // One source string feeds all four encodings, so any difference between the results comes from
  // decoding.
  const std::string utf8 = platform::Utf16ToUtf8(text);
  std::vector<uint8_t> plain(utf8.begin(), utf8.end());
  std::vector<uint8_t> withBom{0xEF, 0xBB, 0xBF};
  withBom.insert(withBom.end(), plain.begin(), plain.end());
  // The byte order marks for little-endian and big-endian UTF-16; the loop then puts the low byte
  // first in one and the high byte first in the other.
  std::vector<uint8_t> le{0xFF, 0xFE}, be{0xFE, 0xFF};
  for (char16_t c : text) {
    le.push_back(static_cast<uint8_t>(c));
    le.push_back(static_cast<uint8_t>(c >> 8));
    be.push_back(static_cast<uint8_t>(c >> 8));
    be.push_back(static_cast<uint8_t>(c));
  }
  le.push_back(0x41);  // a lone trailing byte is dropped
  std::vector<std::vector<uint8_t>> results;
  for (const auto& file : {withBom, plain, le, be}) {
    EXPECT_EQ(DecodeSettingsText(file), text);
    // Each file is read into a new default container, so nothing carries over from the encoding
    // before.
    std::vector<uint8_t> container = BuildDefaultContainer();
    ReadSettingsFile(*BindSettings(container), ModuleGroupTextService(), file);
    results.push_back(container);
  }
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
  // Equal containers could also mean that no file was applied at all, so a few values are checked
  // against the text. They include full-width and Chinese characters, which a wrong decoding would
  // change.
  const Settings first = *BindSettings(results[0]);
  EXPECT_EQ(first.Kme().Get(kme_field::kAutoCommitLength), 4);
  EXPECT_EQ(first.Kme().Get(kme_field::kQueryKey), 10);
  EXPECT_EQ(first.Ime().KeyRoot(u'q'), u"金");
  EXPECT_EQ(GetBinding(first.Kme(), 0x7C), kActionCustom2);
}

TEST(TextSettingsEncoding, InvalidUtf8FallsBackToAnsi) {
  // 0xB0 is a UTF-8 continuation byte with no lead byte in front, so the whole text is rejected as
  // UTF-8. With no decoder given, each byte becomes the character with the same code.
  const std::vector<uint8_t> gbk{'a', '=', 0xB0, 0xA1};  // "啊" in GBK
  EXPECT_EQ(DecodeSettingsText(gbk), std::u16string(u"a=\u00B0\u00A1"));
  auto fakeGbk = [](std::string_view) { return std::u16string(u"a=啊"); };
  EXPECT_EQ(DecodeSettingsText(gbk, fakeGbk), u"a=啊");
}

TEST_F(TextSettingsTest, WithoutServiceKmeAndSkinAreBannersOnly) {
  const std::u16string text = WriteSettingsText(settings, nullptr);
  const size_t kme = text.find(u"[-KME设置-]\r\n");
  // The next "//" after the KME section line has to be the banner of the skin section, starting
  // right where that line ends.
  const size_t skinBanner = text.find(u"//", kme);
  EXPECT_EQ(skinBanner, kme + std::u16string_view(u"[-KME设置-]\r\n").size());
  EXPECT_EQ(text.find(u"候选唯一自动上屏码长"), std::u16string::npos);

  ReadSettingsText(settings, nullptr,
                   u"[-KME设置-]\r\n候选唯一自动上屏码长=9\r\n[-SKIN设置-]\r\n光标宽度=1\r\n");
  // The values stay as shipped. Without the service the lines of these two sections are passed
  // over when a text is read, and a single line is refused with false.
  EXPECT_EQ(settings.Kme().Get(kme_field::kAutoCommitLength), 0);
  EXPECT_FALSE(settings.Skin().Has(skin_field::kSkinFlags, L::skin_flags::kCaretWidthOne));
  EXPECT_FALSE(ApplySettingLine(settings, nullptr, SettingsSection::kKme, u"空码顶屏码长", u"1"));
}

TEST(TextSettingsUnbound, NothingIsReadOrWritten) {
  // Settings that were never bound (a failed BindSettings left the default) are not touched.
  const Settings unbound;
  EXPECT_TRUE(WriteSettingsText(unbound, ModuleGroupTextService()).empty());
  // There is no result to check here: the call simply has to return without touching the missing
  // container.
  ReadSettingsText(unbound, ModuleGroupTextService(), u"[-按键功能-]\r\na=前翻页\r\n");
  EXPECT_FALSE(ApplySectionedSettingLine(unbound, ModuleGroupTextService(),
                                         u"[-IME设置-]候选列表显示个数=3"));
}

TEST_F(TextSettingsTest, ReadingRewritesTheGroupHeaders) {
  // A raw pointer to the start of the group, used to spoil header bytes that no line of the text
  // can reach.
  uint8_t* kme = settings.WriteKme().Data();
  kme[L::kSectionType] = 9;
  kme[L::kSectionName] = 'K';
  // Even an empty text restores the header, so this belongs to the read itself and not to any one
  // line.
  ReadAll(settings, u"");
  EXPECT_EQ(kme[L::kSectionType], 2);
  // Read as a zero-terminated string, so the terminator has to be written as well as the letters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kme + L::kSectionName)),
            "kl_kme_config_data_default");
}

// A single string carries section and line together. Unlike a whole text it changes one setting
// and leaves the other tables as they are.
TEST_F(TextSettingsTest, SectionedLine) {
  const GroupTextService* service = ModuleGroupTextService();
  EXPECT_TRUE(ApplySectionedSettingLine(settings, service, u"[-KME设置-]候选唯一自动上屏码长=4"));
  EXPECT_EQ(settings.Kme().Get(kme_field::kAutoCommitLength), 4);
  EXPECT_TRUE(ApplySectionedSettingLine(settings, service, u"[-IME设置-]候选列表显示个数=10"));
  // This field gives the count already shifted down, so 10 reads as 10 and not as 0xA0000000 in
  // the list options word.
  EXPECT_EQ(settings.Ime().Get(ime_field::kDisplayCount), 10u);
  // After the section comes the key "=", the separator and the action, here without the closing
  // comma that the writer adds. 0xBB is the Windows code of that key.
  EXPECT_TRUE(ApplySectionedSettingLine(settings, service, u"[-按键功能-]==清除输入"));
  EXPECT_EQ(settings.Kme().KeyBinding(0xBB), kActionClearInput);
  // False covers an unknown key, a section that is unknown or not handled here, a line without a
  // separator and a line without a section.
  EXPECT_FALSE(ApplySectionedSettingLine(settings, service, u"[-KME设置-]没有这个键=1"));
  EXPECT_FALSE(ApplySectionedSettingLine(settings, service, u"[-未知-]a=1"));
  EXPECT_FALSE(ApplySectionedSettingLine(settings, service, u"[-生成器选项-]a=1"));
  EXPECT_FALSE(ApplySectionedSettingLine(settings, service, u"[-KME设置-]no separator"));
  EXPECT_FALSE(ApplySectionedSettingLine(settings, service, u"候选唯一自动上屏码长=4"));
}

TEST_F(TextSettingsTest, FormatGroupNeverPassesCapacity) {
  std::u16string full(kGroupTextCapacity, u'\0');
  void* kme = settings.WriteKme().Data();
  const int length = FormatGroup(kme, full.data(), kGroupTextCapacity, kGroupKindKme);
  // The text has to be longer than the 50 tried below, so that this capacity really cuts it.
  ASSERT_GT(length, 100);
  // A capacity of length leaves no room for the terminator, so the last line is dropped; length +
  // 1 is the smallest that takes the whole text.
  for (int capacity : {1, 2, 3, 50, length, length + 1}) {
    // The eight extra characters lie beyond the capacity passed in and would show a write past it.
    std::u16string buffer(static_cast<size_t>(capacity) + 8, u'#');
    const int written = FormatGroup(kme, buffer.data(), capacity, kGroupKindKme);
    // The returned length leaves out the terminator, so it has to stay below the capacity.
    ASSERT_LT(written, capacity);
    EXPECT_EQ(buffer[static_cast<size_t>(written)], u'\0');
    EXPECT_EQ(buffer[static_cast<size_t>(capacity)], u'#');
    // Whole lines only.
    EXPECT_TRUE(written == 0 || std::u16string_view(buffer.data(), written).ends_with(u"\r\n"));
    // A cut text is a plain beginning of the full one: no line is skipped to make a shorter one
    // fit.
    EXPECT_EQ(std::u16string_view(buffer.data(), written),
              std::u16string_view(full.data(), written));
  }
  EXPECT_EQ(FormatGroup(kme, full.data(), kGroupTextCapacity, 3), 0);
  // Here 0 means that the line was applied and 1 that it was not, the reverse of the bool
  // functions above.
  EXPECT_EQ(ParseGroupLine(kme, u"候选唯一自动上屏码长", u"2", kGroupKindKme), 0);
  EXPECT_EQ(ParseGroupLine(kme, u"候选唯一自动上屏码长", u"3", 7), 1);
  // The line with the unknown kind must not have replaced the 2 with its 3.
  EXPECT_EQ(settings.Kme().Get(kme_field::kAutoCommitLength), 2);
}

}  // namespace
}  // namespace kal::settings::test
