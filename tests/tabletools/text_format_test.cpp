// Decoding, line classes, header lines, markers and escapes of code-table text, and the writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "store/table_layout.h"
#include "tabletools/entry_text.h"
#include "tabletools/text_decode.h"
#include "tabletools/text_header.h"
#include "tabletools/text_lines.h"
#include "tabletools/text_writer.h"

namespace kal::tabletools {
namespace {

// Takes code-table text from raw bytes to parsed entries and back. DecodeTableText turns bytes
// into UTF-16, LineScanner cuts that into lines, ClassifyLine sorts a line for one read path, and
// ParseCodeColumn and UnescapePhrase take an entry apart; the writer tests send TableTextWriter's
// output through the same chain. The Build and Import paths differ in line classes, marker search
// and escapes, so many cases carry one expectation for each.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Puts the byte order mark first, then splits each UTF-16 unit into two bytes: 你 (4F60) becomes 4F
// 60 in big-endian and 60 4F in little-endian order.
std::vector<uint8_t> Utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::vector<uint8_t> out =
      bigEndian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
  for (const char16_t c : text) {
    const uint8_t hi = static_cast<uint8_t>(c >> 8), lo = static_cast<uint8_t>(c);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

// Copies each line out of the scanner's view, so the result does not depend on the text staying
// alive.
std::vector<std::u16string> Lines(std::u16string_view text) {
  std::vector<std::u16string> out;
  LineScanner scanner(text);
  std::u16string_view line;
  while (scanner.Next(line)) out.emplace_back(line);
  return out;
}

TEST(TextDecode, EveryEncodingGivesTheSameText) {
  // The CR LF pairs are part of the expected text: decoding leaves line ends alone, and cutting
  // lines is the scanner's work.
  const std::u16string expected = u"你好\tni#序5\r\n码表\tmb\r\n";
  const std::string utf8 = platform::Utf16ToUtf8(expected);
  // The same two lines in GBK: 你 C4E3, 好 BAC3, 码 C2EB, 表 B1ED.
  const std::string gbk =
      "\xC4\xE3\xBA\xC3\tni#\xD0\xF2"
      "5\r\n\xC2\xEB\xB1\xED\tmb\r\n";
  EXPECT_EQ(DecodeTableText(Bytes("\xEF\xBB\xBF" + utf8)), expected);
  // Without a mark the bytes themselves have to show that they are UTF-8. In the marked forms the
  // mark picks the encoding and does not appear in the decoded text.
  EXPECT_EQ(DecodeTableText(Bytes(utf8)), expected);
  EXPECT_EQ(DecodeTableText(Utf16Bytes(expected, false)), expected);
  EXPECT_EQ(DecodeTableText(Utf16Bytes(expected, true)), expected);
  // C4 opens a two-byte UTF-8 sequence, but E3 cannot continue one, so the text is no valid UTF-8
  // and is read as GBK.
  EXPECT_EQ(DecodeTableText(Bytes(gbk)), expected);
}

// The byte 80 cannot start a UTF-8 character, which sends the second text to GBK. A line feed kept
// after a broken lead byte still ends its line; swallowing it would join two entries. The literals
// are split before a and b because both are hex digits and would lengthen the \x escape in front
// of them.
TEST(TextDecode, AsciiAndInvalidUtf8FallBackToGbk) {
  EXPECT_EQ(DecodeTableText(Bytes("abc\tx\r\n")), u"abc\tx\r\n");
  // Valid GBK that is not valid UTF-8, with the euro sign and a broken pair at the end.
  EXPECT_EQ(DecodeTableText(Bytes("\x80\xC4\xE3"
                                  "a\xC4")),
            u"\u20AC你a\uFFFD");
  // A lead byte followed by an ASCII byte that cannot be a trail keeps the ASCII byte.
  EXPECT_EQ(DecodeTableText(Bytes("\xC4\x0A"
                                  "b")),
            u"\uFFFD\nb");
  // UTF-16 with an odd trailing byte drops it.
  EXPECT_EQ(DecodeTableText(std::vector<uint8_t>{0xFF, 0xFE, 'a', 0, 'b'}), u"a");
}

// A lone CR ends a line just as LF and CR LF do, empty lines are dropped wherever they stand, and
// a last line without an end still counts.
TEST(TextLines, AnyMixOfLineEndsGivesTheSameLines) {
  const std::vector<std::u16string> expected = {u"a\tx", u"b\ty", u"c\tz"};
  for (const std::u16string_view text :
       {u"a\tx\nb\ty\r\nc\tz\r\n", u"a\tx\r\nb\ty\r\nc\tz", u"a\tx\rb\ty\n\n\nc\tz\n",
        u"\r\n\r\na\tx\r\r\nb\ty\rc\tz"}) {
    EXPECT_EQ(Lines(text), expected) << platform::Utf16ToUtf8(text);
  }
  // The raw count is the number of line breaks plus one, with CR LF as one break. Unlike the
  // scanner it counts empty pieces: a, b and the nothing after the last break make 3, and empty
  // text makes 1.
  EXPECT_EQ(CountRawLines(u"a\r\nb\nc"), 3u);
  EXPECT_EQ(CountRawLines(u"a\r\nb\n"), 3u);
  EXPECT_EQ(CountRawLines(u""), 1u);
}

TEST(TextLines, ClassesDifferBetweenBuildAndImport) {
  struct Case {
    std::u16string_view line;
    LineKind build;
    LineKind import;
    std::u16string_view buildText;  // the text the build path parses
  };
  // On the build path a third slash turns a comment into an entry: one slash is dropped and //abc
  // is the phrase. Import takes the same line for a comment. A line without a tab, or with nothing
  // after it, is unusable to the build but still has a class of its own on import.
  const Case cases[] = {
      {u"// note", LineKind::Comment, LineKind::Comment, u"// note"},
      {u"///abc\tx", LineKind::Entry, LineKind::Comment, u"//abc\tx"},
      {u"---config@码表分类=辅码码表", LineKind::Header, LineKind::Header, u""},
      {u"---config@", LineKind::Unparsable, LineKind::PhraseOnly, u"---config@"},
      {u"词\t", LineKind::Unparsable, LineKind::Entry, u"词\t"},
      {u"词语", LineKind::Unparsable, LineKind::PhraseOnly, u"词语"},
      {u"词\tci", LineKind::Entry, LineKind::Entry, u"词\tci"},
  };
  for (const auto& c : cases) {
    const TextLine build = ClassifyLine(c.line, ReadPath::Build);
    EXPECT_EQ(build.kind, c.build) << platform::Utf16ToUtf8(c.line);
    EXPECT_EQ(ClassifyLine(c.line, ReadPath::Import).kind, c.import)
        << platform::Utf16ToUtf8(c.line);
    // An empty buildText means that the text is not compared, as in the header row.
    if (!c.buildText.empty()) {
      EXPECT_EQ(build.text, c.buildText);
    }
  }
  const TextLine slashes = ClassifyLine(u"///abc\tx", ReadPath::Build);
  EXPECT_EQ(slashes.Phrase(), u"//abc");
  EXPECT_EQ(slashes.CodeColumn(), u"x");
}

TEST(TextHeader, ScannedWholeTextWithLastOccurrenceWinning) {
  const std::u16string text =
      u"---config@码表分类=主码-用户码表\r\n"
      u"---config@全局排序数值=7\r\n"
      u"词\tci\r\n"
      u"//---config@全局排序数值=99\r\n"
      u"---config@初始化排序数值=3000\r\n"
      u"---config@全局排序数值=500\r\n"
      u"---config@未知=1\r\n"
      u"---config@码表分类=主码-次显码表\r\n";
  // Scanning goes on past the entry line, so the later lines replace the earlier values: category
  // 2 becomes 3 and the global order goes from 7 to 500. The unknown key changes none of the three
  // fields.
  const TextHeader header = ScanHeaderLines(text, ReadPath::Import);
  EXPECT_EQ(header.fileCategory, 3u);
  EXPECT_EQ(header.globalOrder, 500);
  EXPECT_EQ(header.initialOrder, 3000);

  struct Case {
    std::u16string_view value;
    uint32_t category;
  };
  for (const Case c :
       {Case{u"主码-系统码表", 1}, Case{u"主码-用户码表", 2}, Case{u"主码-次显码表", 3},
        Case{u"辅码码表", 4}, Case{u"主码-20", 31}, Case{u"主码-0", 16}, Case{u"主码-5", 20},
        Case{u"主码-", 16}, Case{u"别的", 0}}) {
    // A numbered class n is category 15 + n, with n held between 1 and 16: 5 gives 20, 20 is cut
    // to 16 and gives 31, and 0 or a missing number counts as 1 and gives 16. An unknown name
    // gives 0, the same as text without a header.
    EXPECT_EQ(CategoryFromHeaderValue(c.value), c.category) << platform::Utf16ToUtf8(c.value);
  }
  EXPECT_EQ(ScanHeaderLines(u"词\tci\r\n", ReadPath::Build).fileCategory, 0u);
}

// A marker that is found cuts the column at its place, so anything behind it is lost to the
// markers searched later. In abc#序5#固 the search for 序 leaves just abc, and 固 is never seen; in
// abc#固#序5 the cut leaves abc#固, and the pin survives. A change to the search order therefore
// changes what existing files mean.
TEST(CodeColumn, MarkerOrderAndDoubleHashOnBothPaths) {
  struct Case {
    std::u16string_view column;
    ReadPath path;
    std::u16string_view code;
    // Sixteen bits wide, so 65537 wraps to 1.
    uint16_t order;
    // Zero stands for a column without a category marker.
    uint32_t category;
    bool pinned;
    bool deleted;
  };
  const Case cases[] = {
      // Canonical order keeps everything on both paths.
      {u"abc#固#序5", ReadPath::Build, u"abc", 5, 0, true, false},
      {u"abc#固#序5", ReadPath::Import, u"abc", 5, 0, true, false},
      {u"abc#删#固#用#序3", ReadPath::Import, u"abc", 3, 2, true, true},
      // Reversed: the order marker cuts the pin off.
      {u"abc#序5#固", ReadPath::Build, u"abc", 5, 0, false, false},
      {u"abc#序5#固", ReadPath::Import, u"abc", 5, 0, false, false},
      // The build path looks for "#删" first; the import path last, so an earlier-searched
      // marker behind it hides it.
      {u"abc#序3#删", ReadPath::Build, u"abc", 3, 0, false, true},
      {u"abc#序3#删", ReadPath::Import, u"abc", 3, 0, false, false},
      // "##": the builder keeps a doubled hash as part of the code, the import path does not.
      {u"a##序5", ReadPath::Build, u"a##序5", 0, 0, false, false},
      {u"a##序5", ReadPath::Import, u"a#", 5, 0, false, false},
      {u"a##固#序7", ReadPath::Build, u"a##固", 7, 0, false, false},
      {u"a##固#序7", ReadPath::Import, u"a#", 7, 0, true, false},
      // Category markers: classes clamp, a later-searched surviving marker replaces.
      {u"abc#类20", ReadPath::Build, u"abc", 0, 31, false, false},
      {u"abc#类0", ReadPath::Import, u"abc", 0, 16, false, false},
      {u"abc#类-4", ReadPath::Import, u"abc", 0, 16, false, false},
      {u"abc#类", ReadPath::Import, u"abc", 0, 16, false, false},
      {u"abc#次#用", ReadPath::Build, u"abc", 0, 3, false, false},
      {u"abc#辅", ReadPath::Import, u"abc", 0, 4, false, false},
      // Order numbers stop at the first non-digit and keep 16 bits.
      {u"abc#序12x4", ReadPath::Import, u"abc", 12, 0, false, false},
      {u"abc#序65537", ReadPath::Import, u"abc", 1, 0, false, false},
  };
  for (const auto& c : cases) {
    const CodeColumn parsed = ParseCodeColumn(c.column, c.path);
    const std::string label =
        platform::Utf16ToUtf8(c.column) + (c.path == ReadPath::Build ? " (build)" : " (import)");
    EXPECT_EQ(parsed.code, c.code) << label;
    EXPECT_EQ(parsed.order, c.order) << label;
    EXPECT_EQ(parsed.category, c.category) << label;
    EXPECT_EQ(parsed.pinned, c.pinned) << label;
    EXPECT_EQ(parsed.deleted, c.deleted) << label;
  }
}

// One pass from left to right consumes a doubled backslash as a unit, so the r behind it stays a
// letter; replacing one escape after another would make a line break of it. Only the build path
// knows \s as a space. Unknown escapes and a backslash at the end stay as they are.
TEST(PhraseEscapes, SinglePassPerPath) {
  struct Case {
    std::u16string_view in;
    std::u16string_view build;
    std::u16string_view import;
  };
  const Case cases[] = {
      {u"a\\\\r", u"a\\r", u"a\\r"},  // escaped backslash, then a plain r
      {u"a\\rb", u"a\r\nb", u"a\r\nb"}, {u"a\\tb", u"a\tb", u"a\tb"},
      {u"a\\sb", u"a b", u"a\\sb"},     {u"a\\xb\\", u"a\\xb\\", u"a\\xb\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnescapePhrase(c.in, ReadPath::Build), c.build) << platform::Utf16ToUtf8(c.in);
    EXPECT_EQ(UnescapePhrase(c.in, ReadPath::Import), c.import) << platform::Utf16ToUtf8(c.in);
  }
}

// Reads the written entry back on one path: phrase unescaped, code column parsed.
std::pair<std::u16string, CodeColumn> ReadBack(const std::string& bytes, ReadPath path,
                                               std::u16string& storage) {
  // The scanner and its line views read from storage, which belongs to the caller, so the text
  // outlives this call.
  storage =
      DecodeTableText(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  LineScanner scanner(storage);
  std::u16string_view line;
  while (scanner.Next(line)) {
    const TextLine t = ClassifyLine(line, path);
    if (t.kind != LineKind::Entry) continue;
    return {UnescapePhrase(t.Phrase(), path), ParseCodeColumn(t.CodeColumn(), path)};
  }
  // Text without an entry gives an empty phrase and a default column, which the callers'
  // comparisons then reject.
  return {};
}

TEST(TableTextWriter, EntriesRoundTripOnBothPaths) {
  const std::u16string phrase = u"a\tb\\c\r\nd\\re \\s";
  TableTextWriter writer;
  // The flag word packs the category from bit 24 up and the order number in its low bits: here
  // category 2 and order 300, beside the deleted and pinned flags.
  writer.WriteEntry(phrase, u"ab０", store::kDeletedFlag | store::kPinnedFlag | (2u << 24) | 300,
                    true);
  const std::string& bytes = writer.Bytes();
  ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
  // A CR LF in the phrase is written as the single escape \r, and each backslash is doubled. The
  // order marker goes last because the import path searches it before the others and would cut off
  // what follows it.
  EXPECT_EQ(bytes.substr(3),
            platform::Utf16ToUtf8(u"a\\tb\\\\c\\rd\\\\re \\\\s\tab０#删#固#用#序300\r\n"));
  for (const ReadPath path : {ReadPath::Build, ReadPath::Import}) {
    std::u16string storage;
    const auto [readPhrase, column] = ReadBack(bytes, path, storage);
    EXPECT_EQ(readPhrase, phrase);
    EXPECT_EQ(column.code, u"ab０");
    EXPECT_TRUE(column.deleted);
    if (path == ReadPath::Import) {  // the build path rejects the line for "#删"
      EXPECT_EQ(column.order, 300);
      EXPECT_TRUE(column.pinned);
      EXPECT_EQ(column.category, 2u);
    }
  }
  // The same entry without the deleted flag, so that the remaining markers can be checked on the
  // build path too.
  TableTextWriter live;
  live.WriteEntry(phrase, u"ab", store::kPinnedFlag | (2u << 24) | 300, true);
  std::u16string storage;
  const auto [readPhrase, column] = ReadBack(live.Bytes(), ReadPath::Build, storage);
  EXPECT_EQ(readPhrase, phrase);
  EXPECT_EQ(column.code, u"ab");
  EXPECT_EQ(column.order, 300);
  EXPECT_TRUE(column.pinned);
  EXPECT_EQ(column.category, 2u);
}

TEST(TableTextWriter, LeadingSlashesSurviveTheBuildPath) {
  TableTextWriter writer;
  // The writer puts one more slash in front, and the build path takes it off again. Written as it
  // is, the line would be a comment. A flag word of 0 adds no markers.
  writer.WriteEntry(u"//abc", u"x", 0, false);
  EXPECT_EQ(writer.Bytes().substr(3), "///abc\tx\r\n");
  std::u16string storage;
  EXPECT_EQ(ReadBack(writer.Bytes(), ReadPath::Build, storage).first, u"//abc");
}

TEST(TableTextWriter, HeaderLines) {
  CategoryInfo info;
  info.names[0] = u"主码";
  info.names[1] = u"系统码表";
  info.names[2] = u"用户码表";
  info.names[3] = u"次显";
  info.names[4] = u"辅码码表";
  info.names[17] = u"人名";
  info.flags[2] = 1;
  info.flags[17] = 1;
  info.flags[4] = 1;
  TableTextWriter whole;
  // Names 2, 4 and 17 have their flag set and get a line; 1 and 3 have a name but no flag and get
  // none. The line for name 0 comes without a flag. Category 17 is written as class 2, which is 17
  // - 15.
  whole.WriteWholeTableHeader(info);
  EXPECT_EQ(whole.Bytes().substr(3),
            platform::Utf16ToUtf8(u"---config@主码别名=主码\r\n"
                                  u"---config@主码-用户码表别名=用户码表\r\n"
                                  u"---config@主码-分类码表别名2=人名\r\n"
                                  u"---config@辅码别名=辅码码表\r\n"));
  TableTextWriter one;
  // Each call writes two lines, the class and its alias. Category 18 is given by number, 18 - 15 =
  // 3, while category 4 is given by name.
  one.WriteCategoryHeader(18, u"地名");
  one.WriteCategoryHeader(4, u"辅");
  EXPECT_EQ(one.Bytes().substr(3), platform::Utf16ToUtf8(u"---config@码表分类=主码-3\r\n"
                                                         u"---config@码表别名=地名\r\n"
                                                         u"---config@码表分类=辅码码表\r\n"
                                                         u"---config@码表别名=辅\r\n"));
}

}  // namespace
}  // namespace kal::tabletools
