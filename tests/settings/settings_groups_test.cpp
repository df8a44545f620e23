/*
 * Checks the typed views and writers laid over the raw bytes of a group, and the mapping between
 * characters and key slots. A test allocates a zeroed or pattern-filled buffer of one group's
 * size, changes it through a writer or at a fixed offset, and reads it back through a view or
 * directly. Views and writers work on the same buffer, so a view taken earlier shows later writes.
 * Because the bytes can come from a shared file, counts, text lengths and indexes are limited when
 * read, and writers apply limits of their own.
 */
#include "settings/settings_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "settings/field_access.h"
#include "settings/key_slot.h"

namespace kal::settings {
namespace {

TEST(ImeGroupTest, DisplayCountOutsideOneToTenReadsAsFive) {
  std::vector<uint8_t> bytes(layout::ime::kSize, 0);
  const ImeGroupWriter writer(bytes.data());
  const ImeGroup ime(bytes.data());
  const struct {
    uint32_t stored;
    uint32_t read;
  } cases[] = {{0, 5}, {1, 1}, {7, 7}, {10, 10}, {11, 5}, {12, 5}, {15, 5}};
  for (const auto& c : cases) {
    // The display count fills the top four bits and the frequency mode sits in the low ones. A
    // stored 12 gives 0xC0000002, which reads as count 5 and mode 2, so a bad count does not
    // disturb its neighbour.
    writer.Set(ime_field::kListOptions, (c.stored << 28) | 0x2);
    EXPECT_EQ(ime.Get(ime_field::kDisplayCount), c.read) << c.stored;
    EXPECT_EQ(ime.Get(ime_field::kFrequencyMode), 2u);
  }
}

TEST(GroupCountsTest, CountsFromTheSharedFileAreClamped) {
  std::vector<uint8_t> ime(layout::ime::kSize, 0), kme(layout::kme::kSize, 0),
      skin(layout::skin::kSize, 0);
  const struct {
    int32_t stored;
    size_t history;   // 0..16
    size_t prefixes;  // 0..16
  } cases[] = {{-1, 0, 0},           {0, 0, 0},        {16, 16, 16}, {17, 16, 16},
               {0x7FFFFFFF, 16, 16}, {INT32_MIN, 0, 0}};
  for (const auto& c : cases) {
    // The count is signed: -1 must read as 0, not as a huge unsigned number that would then be cut
    // to 16.
    StoreI32(ime.data(), 16444, c.stored);
    StoreI32(skin.data(), 44, c.stored);
    EXPECT_EQ(ImeGroup(ime.data()).HistoryCount(), c.history) << c.stored;
    EXPECT_EQ(SkinGroup(skin.data()).VerticalPrefixCount(), c.prefixes) << c.stored;
  }
  for (uint8_t stored : {uint8_t{0}, uint8_t{42}, uint8_t{64}, uint8_t{65}, uint8_t{255}}) {
    kme[12600] = stored;
    EXPECT_EQ(KmeGroup(kme.data()).ComboCount(), std::min<size_t>(stored, 64)) << int(stored);
  }
  // Entries beyond the maximum are not reachable, whatever the count says.
  EXPECT_EQ(ImeGroup(ime.data()).HistoryEntry(16), nullptr);
  // The last loop pass left INT32_MIN as the count, which reads as 0, yet entry 15 is still
  // returned. HistoryEntry checks the index against the maximum of 16 and not against the current
  // count, so callers must apply the count themselves.
  EXPECT_EQ(ImeGroup(ime.data()).HistoryEntry(15), ime.data() + 16448 + 15 * 330);
  // Writers clamp too, so the next reader never sees an out-of-range count we stored.
  ImeGroupWriter(ime.data()).SetHistoryCount(100);
  EXPECT_EQ(LoadI32(ime.data(), 16444), 16);
  KmeGroupWriter(kme.data()).SetComboCount(100);
  EXPECT_EQ(kme[12600], 64);
}

TEST(GroupFieldsTest, WritersStoreOneFieldInPlace) {
  // The 0xAB fill makes a write outside the intended field visible.
  std::vector<uint8_t> bytes(layout::ime::kSize, 0xAB);
  const ImeGroupWriter writer(bytes.data());
  writer.Set64(ime_field::kBootStamp, 0x0102030405060708ull);
  // The stamp takes bytes 21860 to 21867, lowest byte first; the bytes on either side must keep
  // the fill.
  EXPECT_EQ(bytes[21859], 0xAB);
  EXPECT_EQ(bytes[21860], 0x08);
  EXPECT_EQ(bytes[21867], 0x01);
  EXPECT_EQ(bytes[21868], 0xAB);
  EXPECT_EQ(writer.View().Get64(ime_field::kBootStamp), 0x0102030405060708ull);

  // A text longer than its field is cut so that the terminator fits; the next entry is intact.
  writer.SetPunctText(',', layout::ime::kPunctSingle, std::u16string(40, u'x'));
  // An entry is 64 bytes. For ',' (44) it starts at 60 + 64 * 44 = 2876; the 30 characters kept
  // fill bytes 2 to 61, the terminator takes 62 and 63, and byte 64 belongs to the next entry.
  const size_t entry = 60 + 64 * ',';
  EXPECT_EQ(writer.View().Punct(',').text, std::u16string(30, u'x'));
  EXPECT_EQ(LoadU16(bytes.data(), entry + 62), 0);
  EXPECT_EQ(bytes[entry + 64], 0xAB);

  writer.SetPunctPair('"', u"“", u"”");
  const PunctEntry pair = writer.View().Punct('"');
  EXPECT_EQ(pair.kind, layout::ime::kPunctPair);
  EXPECT_EQ(pair.first, u"“");
  EXPECT_EQ(pair.second, u"”");
  // Changing only the kind keeps the stored text.
  writer.SetPunctKind(',', layout::ime::kPunctSmart);
  EXPECT_EQ(writer.View().Punct(',').text, std::u16string(30, u'x'));
  // Out-of-range slots are ignored, not written past the table.
  writer.SetPunctText(128, layout::ime::kPunctSingle, u"!");
  writer.SetKeyRoot(128, u"!");
  // Slot 128 would start at 60 + 64 * 128 = 8252 in the punctuation table and at 8252 + 64 * 128 =
  // 16444 in the key root table. The second is where the history count lives, so an unchecked slot
  // would corrupt it.
  EXPECT_EQ(bytes[8252], 0xAB);
  EXPECT_EQ(bytes[16444], 0xAB);
  EXPECT_EQ(writer.View().Punct(500).kind, 0);
}

TEST(GroupFieldsTest, UnterminatedTextsStayInsideTheirField) {
  std::vector<uint8_t> bytes(layout::skin::kSize, 0x41);  // every unit U+4141, no terminator
  const SkinGroup skin(bytes.data());
  EXPECT_EQ(skin.Text(skin_field::kSkinName).size(), 63u);
  EXPECT_EQ(skin.VerticalPrefix(15).size(), 4u);
  EXPECT_EQ(skin.VerticalPrefix(16), u"");
}

TEST(GroupFieldsTest, SearchOverridesNeverTouchTheSharedBytes) {
  std::vector<uint8_t> ime(layout::ime::kSize, 0), kme(layout::kme::kSize, 0);
  const uint32_t options = layout::options::kSchemeMain | layout::options::kSchemeAux;
  ImeGroupWriter(ime.data()).Set(ime_field::kOptions, options);
  KmeGroupWriter(kme.data()).Set(kme_field::kQueryKey, 'z');
  const std::vector<uint8_t> imeBefore = ime, kmeBefore = kme;

  SearchOverrides overrides;
  // Slot 0 is a real override here and must win over the stored 'z', so zero cannot be used to
  // mean "not overridden".
  overrides.queryKeySlot = 0;
  overrides.schemeBits = layout::options::kSchemeAux;
  overrides.searchSecondary = true;
  EXPECT_EQ(KmeGroup(kme.data()).QueryKeySlot(overrides), 0);
  EXPECT_EQ(KmeGroup(kme.data()).Get(kme_field::kQueryKey), 'z');
  EXPECT_EQ(ImeGroup(ime.data()).SchemeBits(overrides), layout::options::kSchemeAux);
  EXPECT_EQ(ImeGroup(ime.data()).SchemeBits(), options);
  EXPECT_TRUE(ImeGroup(ime.data()).SearchesSecondary(overrides));
  EXPECT_FALSE(ImeGroup(ime.data()).SearchesSecondary());
  // An override of zero bits must also count as set instead of falling back to the stored scheme.
  overrides.schemeBits = 0;  // the scheme emptied
  EXPECT_EQ(ImeGroup(ime.data()).SchemeBits(overrides), 0u);
  EXPECT_EQ(ime, imeBefore);
  EXPECT_EQ(kme, kmeBefore);
}

TEST(KmeGroupTest, WordRulesEndAtTheFirstZeroAndNeverOverflow) {
  std::vector<uint8_t> bytes(layout::kme::kSize, 0xEE);
  const KmeGroupWriter writer(bytes.data());
  std::vector<uint16_t> many(200, MakeWordRuleTerm(1, 1));
  writer.SetWordRule(31, many);
  // A rule holds 127 terms and a closing zero, 128 units or 256 bytes. Rule 31 is the last and
  // ends just before byte 8498, so the 200 terms have to be cut.
  EXPECT_EQ(writer.View().WordRule(31).size(), 127u);
  EXPECT_EQ(bytes[8498], 0xEE);  // the reserved bytes after the last rule
  writer.SetWordRule(2, {MakeWordRuleTerm(2, 3, true), 0, MakeWordRuleTerm(1, 1)});
  // The zero in the middle ends the rule, so the third term is not read back. The flag sets
  // 0x8000, the 2 goes in the high byte and the 3 in the low byte: 0x8203.
  EXPECT_EQ(writer.View().WordRule(2), (std::vector<uint16_t>{0x8203}));
  writer.SetWordRule(32, many);  // no such length: ignored
  EXPECT_TRUE(writer.View().WordRule(32).empty());
}

TEST(SkinGroupTest, AutomaticVerticalPrefix) {
  std::vector<uint8_t> bytes(layout::skin::kSize, 0);
  const SkinGroupWriter writer(bytes.data());
  const SkinGroup skin = writer.View();
  EXPECT_FALSE(skin.StartsWithVerticalPrefix(u"abc"));  // no prefixes
  writer.SetVerticalPrefix(0, u"zz");
  writer.SetVerticalPrefix(1, u"ab");
  // The prefix "ab" is already stored at index 1, but with a count of 1 only "zz" is compared.
  writer.SetVerticalPrefixCount(1);
  EXPECT_TRUE(skin.StartsWithVerticalPrefix(u"zzx"));
  EXPECT_FALSE(skin.StartsWithVerticalPrefix(u"z"));
  EXPECT_FALSE(skin.StartsWithVerticalPrefix(u"abc"));  // beyond the count
  writer.SetVerticalPrefixCount(2);
  EXPECT_TRUE(skin.StartsWithVerticalPrefix(u"abc"));
  writer.SetVerticalPrefix(2, u"");
  writer.SetVerticalPrefixCount(3);
  EXPECT_TRUE(skin.StartsWithVerticalPrefix(u"q"));  // an empty prefix matches every code
  EXPECT_TRUE(skin.StartsWithVerticalPrefix(u""));
}

TEST(KeySlotTest, KeypadCharactersUseControlSlots) {
  const struct {
    char16_t c;
    std::optional<uint8_t> slot;
  } cases[] = {
      {u'０', 16},           {u'９', 25},
      {u'＊', 10},           {u'＋', 11},
      {u'－', 13},           {u'．', 14},
      {u'／', 15},           {u'，', std::nullopt},
      {u'ａ', std::nullopt}, {u'a', 'a'},
      {u',', ','},           {u'\x7F', 0x7F},
      {u'\0', std::nullopt}, {u'\x80', std::nullopt},
      {u'中', std::nullopt},
  };
  // For the full-width forms accepted here the slot is the character minus U+FF00: '＊' is U+FF0A
  // and gives 10, '９' is U+FF19 and gives 25. The full-width comma would give 12 but has no slot.
  // Half-width characters from 1 to 0x7F keep their own value.
  for (const auto& c : cases) EXPECT_EQ(KeySlotFromChar(c.c), c.slot) << int(c.c);
  EXPECT_EQ(CharFromKeySlot(16), u'０');
  EXPECT_EQ(CharFromKeySlot(10), u'＊');
  EXPECT_EQ(CharFromKeySlot('a'), u'a');
  // Slot 0 turns into the null character, but that character has no slot, so this pair does not
  // convert back.
  EXPECT_EQ(CharFromKeySlot(0), u'\0');
}

}  // namespace
}  // namespace kal::settings
