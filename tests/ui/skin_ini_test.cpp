// skin.ini: statuses, value syntax, sections and aliases.
#include <gtest/gtest.h>

#include <functional>

#include "platform/text.h"
#include "tests/ui/skin_fixtures.h"

namespace kal::ui {
namespace {

using test::Bytes;
using test::SkinIniText;

int Parse(const std::string& text, SkinDescription* out) { return ParseSkinIni(Bytes(text), out); }

TEST(SkinIniTest, Statuses) {
  SkinDescription d;
  // No bytes at all has a status of its own, apart from text whose version line is wrong.
  EXPECT_EQ(ParseSkinIni({}, &d), kSkinIniNoText);
  // The name is present here, so the absent version line is what decides the status.
  EXPECT_EQ(Parse("[-皮肤信息-]\r\n名称=x\r\n", &d), kSkinIniWrongVersion);
  // One character short of the 60-character line.
  std::string shortLine = SkinIniText("x");
  shortLine.erase(59, 1);
  EXPECT_EQ(Parse(shortLine, &d), kSkinIniWrongVersion);
  // The 名称 line is still written, with nothing behind the equals sign; an empty value counts as no
  // name.
  EXPECT_EQ(Parse(SkinIniText(""), &d), kSkinIniNoName);
  EXPECT_EQ(Parse(SkinIniText("皮肤"), &d), kSkinIniValid);
  EXPECT_EQ(d.info.name, u"皮肤");
}

TEST(SkinIniTest, ByteOrderMarksAndAnsi) {
  const std::u16string text = std::u16string(kSkinVersionLine) + u"\r\n[-皮肤信息-]\r\n名称=宽\r\n";
  std::vector<uint8_t> le = {0xFF, 0xFE};
  std::vector<uint8_t> be = {0xFE, 0xFF};
  // Splits each UTF-16 unit into two bytes, low byte first behind FF FE and high byte first behind
  // FE FF. For 宽, U+5BBD, that is BD 5B and 5B BD.
  for (char16_t c : text) {
    le.insert(le.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    be.insert(be.end(), {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
  }
  SkinDescription d;
  ASSERT_EQ(ParseSkinIni(le, &d), kSkinIniValid);
  EXPECT_EQ(d.info.name, u"宽");
  ASSERT_EQ(ParseSkinIni(be, &d), kSkinIniValid);
  EXPECT_EQ(d.info.name, u"宽");

  // Not UTF-8: the ANSI decoder reads it.
  std::string ansi = SkinIniText("\xB0\xA1");
  // A stand-in code page: GB2312's B0 A1, everything else as UTF-8.
  const auto decoder = [](std::string_view bytes) {
    std::string utf8(bytes);
    const size_t at = utf8.find("\xB0\xA1");
    // With the two foreign bytes replaced, the rest is valid UTF-8 and can be converted as a
    // whole.
    if (at != std::string::npos) utf8.replace(at, 2, "啊");
    return platform::Utf8ToUtf16(utf8);
  };
  // B0 cannot start a UTF-8 sequence, so this text does not pass as UTF-8 and the decoder given as
  // the third argument has to supply the name.
  ASSERT_EQ(ParseSkinIni(Bytes(ansi), &d, decoder), kSkinIniValid);
  EXPECT_EQ(d.info.name, u"啊");
}

// One row of the table: lines to put behind a valid head, a predicate on the parsed result, and a
// label that is printed when the row fails.
struct ValueCase {
  const char* lines;
  std::function<bool(const SkinDescription&)> check;
  const char* what;
};

TEST(SkinIniTest, ValueTable) {
  // Where two lines set the same field the later one wins, alias or not: #1 then #2 gives 2. The
  // hover colour differs, as a later #0 leaves the 5 in place. An expected 0 can mean two things:
  // a value read as 0, as for the text x, or a field never touched, as for the key with a leading
  // blank, which would have given 20. A font size written as 0 gives 12, so size 0 there shows
  // that the key was not recognised.
  const ValueCase cases[] = {
      {"[-文字显示-]\r\n编码字体大小=0", [](auto& d) { return d.text.codeFont.size == 12; },
       "font size 0 gives 12"},
      {"[-文字显示-]\r\n候选字体大小=-16", [](auto& d) { return d.text.candidateFont.size == -16; },
       "negative font size kept"},
      {"[-文字显示-]\r\n候选字体粗细=50",
       [](auto& d) { return d.text.candidateFont.weight == 100; }, "weight 50 gives 100"},
      {"[-文字显示-]\r\n编码字体粗细=700", [](auto& d) { return d.text.codeFont.weight == 700; },
       "weight 700 kept"},
      {"[-文字显示-]\r\n编码最多显示个数=12abc", [](auto& d) { return d.text.codeLimit == 12; },
       "integer up to the first non-digit"},
      {"[-文字显示-]\r\n候选最多显示个数=x", [](auto& d) { return d.text.candidateLimit == 0; },
       "non-numeric integer is 0"},
      {"[-文字显示-]\r\n候选字体颜色=#16777215",
       [](auto& d) { return d.text.candidateFont.color == 16777215; }, "colour"},
      {"[-文字显示-]\r\n序号字体颜色=#-2147483143",
       [](auto& d) { return d.text.indexColor == -2147483143 && !HasColor(d.text.indexColor); },
       "negative colour means none"},
      {"[-文字显示-]\r\n第一候选颜色=255", [](auto& d) { return d.text.firstColor == 0; },
       "colour without # is black"},
      {"[-文字显示-]\r\n提示字体颜色=#1\r\n提示编码颜色=#2",
       [](auto& d) { return d.text.hintColor == 2; }, "alias after the key wins"},
      {"[-文字显示-]\r\n提示编码颜色=#2\r\n提示字体颜色=#1",
       [](auto& d) { return d.text.hintColor == 1; }, "key after the alias wins"},
      {"[-文字显示-]\r\n鼠标处候选颜色=#5\r\n鼠标处候选颜色=#0",
       [](auto& d) { return d.text.hoverColor == 5; }, "hover colour 0 ignored"},
      {"[-文字显示-]\r\n编码字体名称=0123456789012345678901234567890123456789",
       [](auto& d) { return d.text.codeFont.face.size() == kSkinFontFaceChars; }, "face cut"},
      {"[-文字显示-]\r\n候选字体名称= 宋体 ",
       [](auto& d) { return d.text.candidateFont.face == u" 宋体 "; }, "nothing trimmed"},
      {"[-文字显示-]\r\n 编码字体大小=20", [](auto& d) { return d.text.codeFont.size == 0; },
       "key with a blank is unknown"},
      {"[-状态栏窗口-]\r\n菜单按钮位置=90,3\r\n状态栏默认位置=6",
       [](auto& d) {
         return d.statusBar.menu == SkinPoint{90, 3} && d.statusBar.defaultPosition == 6;
       },
       "status positions"},
      {"[-状态栏窗口-]\r\n输入法标志位置=-1,-1",
       [](auto& d) {
         // Negative coordinates come through as written; they are not clamped to 0.
         return d.statusBar.logo == SkinPoint{-1, -1};
       },
       "hidden button"},
      {"[-候选窗口-合并-]\r\n前翻页按钮位置=12",
       [](auto& d) {
         // The 12 is not taken as x either: without its comma the pair stays at its initial value.
         return d.candidate[kMergedHorizontal].previousPage == SkinPoint{0, 0};
       },
       "position without a comma stays"},
      {"[-候选窗口-合并-]\r\n序号后缀=",
       [](auto& d) { return d.candidate[kMergedHorizontal].indexSuffix == 0; }, "empty suffix"},
      {"[-候选窗口-嵌入-]\r\n序号后缀=、。",
       [](auto& d) { return d.candidate[kEmbeddedHorizontal].indexSuffix == u'、'; },
       "first character of the suffix"},
      {"[-候选窗口-嵌入-竖排-]\r\n右边据=7\r\n下边据=8",
       [](auto& d) {
         const auto& l = d.candidate[kEmbeddedVertical];
         // Two different numbers, so a mix-up of right and bottom would show.
         return l.rightMargin == 7 && l.bottomMargin == 8;
       },
       "margin aliases"},
      {"[-候选窗口-合并-竖排-]\r\n横向拉伸区域=4,5\r\n纵向拉伸区域=6,9",
       [](auto& d) {
         const auto& l = d.candidate[kMergedVertical];
         // One line fills both ends of a range. With four distinct numbers, swapped ends or
         // swapped axes fail the check.
         return l.stretchX1 == 4 && l.stretchX2 == 5 && l.stretchY1 == 6 && l.stretchY2 == 9;
       },
       "stretch ranges"},
      {"[-候选窗口-合并-]\r\n文字背景边框=1,2,3,4",
       [](auto& d) {
         const auto& l = d.candidate[kMergedHorizontal];
         // The order in the file is left, right, top, bottom, not clockwise as in CSS.
         return l.borderLeft == 1 && l.borderRight == 2 && l.borderTop == 3 && l.borderBottom == 4;
       },
       "border"},
      {"[-候选窗口-合并-]\r\n文字背景边框=5,6",
       [](auto& d) {
         const auto& l = d.candidate[kMergedHorizontal];
         // 5 and 6 fill left and right. The 6 has no comma behind it and still counts; top and
         // bottom keep their initial 0.
         return l.borderLeft == 5 && l.borderRight == 6 && l.borderTop == 0 && l.borderBottom == 0;
       },
       "border values without their comma stay"},
      {"[-候选窗口-合并-]\r\n候选间距=9\r\n[-未知-]\r\n候选间距=1",
       [](auto& d) { return d.candidate[kMergedHorizontal].candidateGap == 9; },
       "unknown section swallows its lines"},
      {"[-候选窗口-合并-]\r\n;候选间距=9", [](auto& d) { return d.candidate[0].candidateGap == 0; },
       "comment"},
      {"候选间距=9\r\n[-候选窗口-合并-]",
       [](auto& d) { return d.candidate[kMergedHorizontal].candidateGap == 0; },
       "a key of another section is unknown in the open one"},
      {"[-候选窗口-嵌入-]\n\n\r\r行间距=3",
       [](auto& d) { return d.candidate[kEmbeddedHorizontal].lineGap == 3; }, "runs of CR LF"},
      {"[-皮肤信息-]\r\n所有者联系方式=mail@example.org",
       [](auto& d) { return d.info.ownerContact == u"mail@example.org"; }, "contact"},
  };
  for (const auto& c : cases) {
    // A fresh description for each row, since the checks for untouched fields rely on initial
    // values and not on what an earlier row left.
    SkinDescription d;
    // The head supplies the version line and the name, so the parse must be valid even when the
    // tested value is malformed: a bad value does not reject the file. Rows that start without a
    // section header begin inside 皮肤信息.
    ASSERT_EQ(Parse(SkinIniText("n", c.lines), &d), kSkinIniValid) << c.what;
    EXPECT_TRUE(c.check(d)) << c.what;
  }
}

TEST(SkinIniTest, SectionLineIsNotTrimmed) {
  // A trailing blank makes the section unknown, and its lines belong to no section.
  SkinDescription d;
  // The only difference from a working header is the blank before CR LF. If it were trimmed, the
  // gap would be 9.
  ASSERT_EQ(Parse(SkinIniText("n", "[-候选窗口-合并-] \r\n候选间距=9"), &d), kSkinIniValid);
  EXPECT_EQ(d.candidate[kMergedHorizontal].candidateGap, 0);
}

TEST(SkinIniTest, LongLinesAreCutAfter127AndContinue) {
  // 127 units of the first line end inside the value; the rest becomes a line of its own.
  const std::string line = "描述=" + std::string(127 - 3, 'x') + "版本=2";
  SkinDescription d;
  // The limit counts UTF-16 units and not bytes: 描述= is 3 units (7 bytes in UTF-8), and 124 times
  // x makes 127. The next unit is 版, so the remainder reads 版本=2. A cut one unit earlier or later
  // would spoil that key and leave the version empty.
  ASSERT_EQ(Parse(SkinIniText("n", line), &d), kSkinIniValid);
  // The 124 characters that survive the line cut are shortened again to the limit of the field.
  EXPECT_EQ(d.info.description.size(), kSkinInfoChars);
  EXPECT_EQ(d.info.version, u"2");
}

TEST(SkinIniTest, NameIsCutTo39) {
  SkinDescription d;
  // A name over the limit is shortened and the file stays valid.
  ASSERT_EQ(Parse(SkinIniText(std::string(50, 'a')), &d), kSkinIniValid);
  EXPECT_EQ(d.info.name.size(), kSkinNameChars);
}

}  // namespace
}  // namespace kal::ui
