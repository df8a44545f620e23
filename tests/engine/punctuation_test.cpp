// Punctuation typed through the host session: the table's kinds, nested angle quotes,
// alternating pairs and their reset, smart punctuation and English forms after digits, full
// width, the caret inside bracket pairs, and Caps Lock as the punctuation switch.
#include "engine/text/full_width.h"
#include "settings/field_access.h"
#include "tests/engine/punctuation_typing.h"

namespace kal::engine::test {
namespace {

const std::vector<Word> kPunctuationWords = {{u"jk", u"的"}, {u"ab", u"工"}};

struct PunctCase {
  const char* name;
  std::vector<std::u16string> settings;
  const char* keys;
  std::u16string text;
};

void PrintTo(const PunctCase& c, std::ostream* os) { *os << c.name; }

class PunctuationTest : public TypingTest, public ::testing::WithParamInterface<PunctCase> {};

TEST_P(PunctuationTest, Typing) {
  const PunctCase& c = GetParam();
  WriteData(kPunctuationWords);
  Start(c.settings);
  EXPECT_EQ(Type(c.keys), Utf8(c.text));
}

const std::u16string kSmartComma = u"[-非编码符号转义定义表-]智能标点表=,";
const std::u16string kSmartStop = u"[-非编码符号转义定义表-]智能标点表=.";

INSTANTIATE_TEST_SUITE_P(
    Kinds, PunctuationTest,
    ::testing::Values(
        PunctCase{"Comma", {}, ",", u"，"}, PunctCase{"CommaTwiceNotSmart", {}, ",,", u"，，"},
        // Smart: the second press at once replaces the Chinese text by the plain comma.
        PunctCase{"SmartCommaTwice", {kSmartComma}, ",,", u","},
        // The replacement is used up: a third press is Chinese again.
        PunctCase{"SmartCommaThrice", {kSmartComma}, ",,,", u",，"},
        // Another key in between ends the chance of a replacement.
        PunctCase{"SmartCommaInterrupted", {kSmartComma}, ",!,", u"，！，"},
        // After a digit the full stop is English; at once again, the Chinese text replaces it.
        PunctCase{"DigitThenStop", {kSmartStop}, "3.", u"3."},
        PunctCase{"DigitThenStopTwice", {kSmartStop}, "3..", u"3。"},
        PunctCase{"DigitThenStopTwiceNotSmart", {}, "3..", u"3.。"},
        // Only right after a digit.
        PunctCase{"StopWithoutDigit", {kSmartStop}, ".", u"。"},
        // Nested angle quotes, and more closing than opening.
        PunctCase{"AngleQuotesNest", {}, "<<>>", u"《〈〉》"},
        PunctCase{"AngleQuotesDeep", {}, "<<<>>>", u"《〈〈〉〉》"},
        PunctCase{"AngleQuotesUnbalanced", {}, "<>>", u"《》》"},
        // An alternating pair.
        PunctCase{"DoubleQuotesAlternate", {}, "\"\"\"", u"“”“"},
        // Switching to English and back starts the pair with its first text again.
        PunctCase{"DoubleQuotesResetByEnglish",
                  {u"[-按键功能-]键左Shift=英文输入开关"},
                  "\"{LShift}{LShift}\"",
                  u"““"},
        // ...and so does switching the input method off and on.
        PunctCase{"DoubleQuotesResetByClosing", {}, "\"{RShift}{RShift}\"", u"““"},
        // ...also with the system's open/close chord.
        PunctCase{"DoubleQuotesResetBySystemToggle", {}, "\"{Ctrl+Space}{Ctrl+Space}\"", u"““"},
        // English punctuation: the plain character.
        PunctCase{"EnglishPunctuation", {}, "{Ctrl+.},\"<", u",\"<"},
        // A typed code commits its candidate first.
        PunctCase{"CandidateThenComma", {}, "jk,", u"的，"},
        PunctCase{"CandidateThenStopAfterDigit", {}, "3jk.", u"3的。"},
        // Full width: punctuation of the table, keys without an entry, and the space.
        PunctCase{"FullWidthTableText", {}, "{Shift+Space}#", u"＃"},
        PunctCase{"FullWidthNoEntry", {}, "{Shift+Space}A", u"Ａ"},
        PunctCase{"FullWidthSpace", {}, "{Shift+Space} ", u"\u3000"},
        PunctCase{"FullWidthKeypad", {}, "{Shift+Space}{NumDecimal}", u"．"},
        PunctCase{"FullWidthEnglishPunctuation", {}, "{Shift+Space}{Ctrl+.},", u"，"},
        // A code committed as typed is full width too.
        PunctCase{"FullWidthEnglishCommit",
                  {u"[-IME设置-]空码时空格行为=上屏英文"},
                  "{Shift+Space}zz ",
                  u"ｚｚ"},
        // A plain entry text of the user's table.
        PunctCase{"OwnEntry", {u"[-非编码符号转义定义表-]@=＠＠"}, "@", u"＠＠"}),
    [](const ::testing::TestParamInfo<PunctCase>& info) { return std::string(info.param.name); });

// Bracket pairs put the caret between their halves; Shift, held for "{", does not turn the
// caret move into a selection.
TEST_F(TypingTest, BracketPairsPutTheCaretInside) {
  WriteData(kPunctuationWords);
  Start();
  EXPECT_EQ(Type("["), "[]");
  EXPECT_EQ(Caret(), 1u);
  EXPECT_EQ(Type("{{"), "[《》]");
  EXPECT_EQ(Caret(), 2u);
  EXPECT_EQ(Type("ab "), "[《工》]");
}

TEST_F(TypingTest, CapsLockSwitchesEnglishPunctuation) {
  WriteData(kPunctuationWords);
  Start({u"[-IME设置-]Capslock转英文标点=是", u"[-按键功能-]键CapsLock="});
  EXPECT_EQ(Type("{CapsLock},"), ",");
  EXPECT_EQ(Type("{CapsLock},"), ",，");
}

TEST_F(TypingTest, CapsLockLeavesPunctuationAloneWithoutTheSetting) {
  WriteData(kPunctuationWords);
  Start({u"[-按键功能-]键CapsLock="});
  EXPECT_EQ(Type("{CapsLock},{CapsLock},"), "，，");
}

// Entries of a damaged table: texts without their terminator are read up to the end of their
// field, an unknown kind outputs the key itself.
TEST_F(TypingTest, DamagedPunctuationEntriesStayInsideTheirFields) {
  WriteData(kPunctuationWords);
  Start();
  namespace ime = settings::layout::ime;
  uint8_t* table = WriteIme(C()).Data() + ime::kPunctTable;
  auto fill = [](uint8_t* entry, uint16_t kind, size_t from, size_t units, char16_t unit) {
    settings::StoreU16(entry, ime::kPunctKind, kind);
    for (size_t i = 0; i < units; ++i) settings::StoreU16(entry, from + 2 * i, unit);
  };
  fill(table + ',' * ime::kPunctEntrySize, ime::kPunctSingle, ime::kPunctText, ime::kPunctTextChars,
       u'x');
  fill(table + '.' * ime::kPunctEntrySize, 0x7777, ime::kPunctText, ime::kPunctTextChars, u'y');
  uint8_t* quote = table + '"' * ime::kPunctEntrySize;
  fill(quote, ime::kPunctPair, ime::kPunctFirst, ime::kPunctFirstChars, u'f');
  fill(quote, ime::kPunctPair, ime::kPunctSecond, ime::kPunctSecondChars, u's');
  EXPECT_EQ(Type(",.\"\""),
            std::string(30, 'x') + "." + std::string(14, 'f') + std::string(15, 's'));
}

TEST(FullWidth, OnlyPrintableAsciiAndTheSpace) {
  struct Case {
    char16_t in, out;
  };
  const Case cases[] = {
      {u' ', u'\u3000'}, {u'!', u'！'}, {u'a', u'ａ'},  {u'~', u'～'},
      {u'0', u'０'},     {0x00, 0x00},  {0x0D, 0x0D},   {0x1F, 0x1F},
      {0x7F, 0x7F},      {0x80, 0x80},  {u'，', u'，'}, {u'\u3000', u'\u3000'},
  };
  for (const Case& c : cases) {
    char16_t unit = c.in;
    ToFullWidth(&unit, 1);
    EXPECT_EQ(static_cast<int>(unit), static_cast<int>(c.out)) << static_cast<int>(c.in);
  }
}

}  // namespace
}  // namespace kal::engine::test
