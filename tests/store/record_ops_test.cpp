#include "store/record_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "store/changes.h"
#include "tests/store/store_fixture.h"

namespace kal::store {
namespace {

using fixture::Entry;
using fixture::K;

std::string Pack(std::u16string_view code) {
  uint8_t out[256];
  const size_t n = PackCode(code, out, sizeof out);
  if (n == 0) return {};
  EXPECT_EQ(out[0], n);
  return std::string(reinterpret_cast<const char*>(out + 1), n);
}

TEST(PackCode, KeypadKeysBecomeSingleLowBytesAndComeBack) {
  EXPECT_EQ(Pack(u"a\uFF10"), std::string("a\x10", 2));
  for (char16_t unit = 0xFF0A; unit <= 0xFF19; ++unit) {
    const std::string packed = Pack(std::u16string(1, unit));
    ASSERT_EQ(packed.size(), 1u);
    EXPECT_EQ(uint8_t(packed[0]), unit - 0xFF00);
    EXPECT_EQ(UnpackCodeText(K(packed)), std::u16string(1, unit));
  }
  // Keypad 0 sorts before every printable code byte.
  EXPECT_LT(CompareKeyBytes(K("\x10"), K(" ")), 0);
  EXPECT_LT(CompareKeyBytes(K("a\x10"), K("a ")), 0);
}

TEST(PackCode, LengthsAndLimits) {
  EXPECT_EQ(PackCode(u"\u4E2D\U0001F600", nullptr, 0), 7u);  // 3 + 4 bytes
  EXPECT_EQ(Pack(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Pack(u"\xD800"), "\xEF\xBF\xBD");  // lone surrogate

  const std::u16string fits(250, u'a');
  EXPECT_EQ(Pack(fits).size(), 250u);
  // Too long: the null-buffer call reports the need, the real call refuses instead of cutting.
  const std::u16string ascii251(251, u'a');
  EXPECT_EQ(PackCode(ascii251, nullptr, 0), 251u);
  EXPECT_EQ(Pack(ascii251), "");
  EXPECT_EQ(Pack(std::u16string(84, u'\u4E2D')), "");  // 252 bytes
  uint8_t small[3];
  EXPECT_EQ(PackCode(u"abc", small, sizeof small), 0u);  // no room for the length byte
}

TEST(UnpackCode, RespectsCapacityAndTerminates) {
  char16_t out[3] = {1, 1, 1};
  EXPECT_EQ(UnpackCode(K("abcd"), out, 3), 2u);
  EXPECT_EQ(out[0], u'a');
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(UnpackCode(K("abcd"), out, 0), 0u);
  const uint8_t prefixed[] = {2, 'x', 0x0A};
  EXPECT_EQ(UnpackCode(prefixed, out, 3), 2u);
  EXPECT_EQ(out[1], u'\uFF0A');
  EXPECT_EQ(UnpackCodeText(K("a\xE4\xB8")), u"a\uFFFD\uFFFD");  // cut sequence
}

TEST(CompareKeys, UnsignedBytesShorterPrefixFirst) {
  const uint8_t a[] = {1, 'a'};
  const uint8_t ab[] = {2, 'a', 'b'};
  const uint8_t high[] = {1, 0x80};
  const uint8_t low[] = {1, 0x7F};
  EXPECT_EQ(CompareKeys(a, ab), -1);
  EXPECT_EQ(CompareKeys(ab, a), 1);
  EXPECT_EQ(CompareKeys(a, a), 0);
  EXPECT_EQ(CompareKeys(high, low), 1);
}

TEST(CompareEntries, CodeThenPhraseWhateverTheFlags) {
  // 吖 U+5416 and 啊 U+554A under one code: phrase bytes decide, not order values.
  const RecordBytes ya = Entry("a", "\xE5\x90\x96", 100);
  const RecordBytes ah = Entry("a", "\xE5\x95\x8A", 9000);
  const RecordBytes ab = Entry("ab", "\xE5\x90\x96");
  EXPECT_LT(CompareRecords(ya.data(), ah.data()), 0);
  EXPECT_GT(CompareRecords(ah.data(), ya.data()), 0);
  EXPECT_LT(CompareRecords(ah.data(), ab.data()), 0);
  EXPECT_EQ(CompareRecords(ya.data(), Entry("a", "\xE5\x90\x96", 1).data()), 0);
}

TEST(CompareEntries, ThreeByteTrailerIsIgnoredButMakesGreater) {
  const std::string trailed("ab\0xy", 5);
  const RecordBytes plain = Entry("k", "ab");
  const RecordBytes withTrailer = Entry("k", trailed);
  EXPECT_GT(CompareRecords(withTrailer.data(), plain.data()), 0);
  EXPECT_LT(CompareRecords(plain.data(), withTrailer.data()), 0);
  EXPECT_LT(CompareRecords(withTrailer.data(), Entry("k", "ac").data()), 0);
  // Without the trailer "ab\0xy" would sort after "ab\0"; the trailer rule cuts it to "ab".
  EXPECT_LT(CompareRecords(withTrailer.data(), Entry("k", std::string("ab\0", 3)).data()), 0);
}

TEST(ParseMarkers, OrderOfMarkersDecidesWhichAreSeen) {
  struct Case {
    std::u16string_view text;
    std::u16string_view code;
    uint32_t flags;
  };
  const Case cases[] = {
      {u"abc", u"abc", 0},
      {u"abc#固#序300", u"abc", kPinnedFlag | 300},
      {u"abc#序300#固", u"abc", 300},  // the pin is cut off with the order marker
      {u"abc#类20", u"abc", 31u << kCategoryShift},
      {u"abc#类0", u"abc", 16u << kCategoryShift},
      {u"abc#类3", u"abc", 18u << kCategoryShift},
      {u"abc#用", u"abc", kCategoryUser << kCategoryShift},
      {u"abc#次", u"abc", kCategorySecondary << kCategoryShift},
      {u"abc#辅", u"abc", kCategoryAuxiliary << kCategoryShift},
      {u"abc#删#固#用#序7", u"abc",
       kDeletedFlag | kPinnedFlag | (kCategoryUser << kCategoryShift) | 7},
      {u"abc#序70000", u"abc", 70000 & 0xFFFF},
      {u"abc#序", u"abc", 0},
      {u"#固", u"", kPinnedFlag},
  };
  for (const Case& c : cases) {
    const ParsedCode parsed = ParseMarkers(c.text);
    EXPECT_EQ(parsed.code, c.code);
    EXPECT_EQ(parsed.flags, c.flags);
  }
}

TEST(MakeEntry, LayoutAndRefusals) {
  const auto record = MakeEntry(u"ab\uFF11#固", u"\u4E2D");
  ASSERT_TRUE(record);
  const RecordBytes expected = {0, 0, 0, 0x40, 3, 'a', 'b', 0x11, 3, 0xE4, 0xB8, 0xAD};
  EXPECT_EQ(*record, expected);

  EXPECT_FALSE(MakeEntry(u"", u"x"));
  EXPECT_FALSE(MakeEntry(u"#固", u"x"));  // nothing left of the code
  EXPECT_FALSE(MakeEntry(u"a", u""));
  EXPECT_FALSE(MakeEntry(std::u16string(251, u'a'), u"x"));
  EXPECT_FALSE(MakeEntry(u"a", std::u16string(84, u'\u4E2D')));  // 252 bytes of phrase
  EXPECT_TRUE(MakeEntry(u"a", std::u16string(83, u'\u4E2D')));
}

}  // namespace
}  // namespace kal::store
