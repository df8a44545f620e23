// The generated config.ksc against the documented shipped file: literal offsets and values, read
// byte by byte, so a wrong layout constant cannot hide behind the same constant in the test.
#include "settings/default_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "settings/settings_container.h"
#include "tests/support/temp_dir.h"

namespace kal::settings {
namespace {

// Assembles a little-endian dword: bytes 05 82 F1 04 give 0x04F18205. The top byte is widened
// before its shift because a byte of 0x80 or more, promoted to int, would run into the sign bit.
// Indexing is unchecked, so all four bytes must lie inside the buffer.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Takes a byte offset but a limit in UTF-16 units, hence the step of 2. It stops at the first zero
// unit or at the limit, so a field filled to its last unit reads fully without running into the
// next one.
std::u16string Text(const std::vector<uint8_t>& b, size_t at, size_t chars) {
  std::u16string text;
  for (size_t i = 0; i < chars && U16(b, at + 2 * i) != 0; ++i) text.push_back(U16(b, at + 2 * i));
  return text;
}
// Reads up to the first zero byte, so a terminator must follow the name inside the buffer.
std::string Ascii(const std::vector<uint8_t>& b, size_t at) {
  return std::string(reinterpret_cast<const char*>(&b[at]));
}

// Byte offsets of the four sections, which follow each other without a gap: 132 + 21892 = 22024, +
// 13888 = 35912, + 732 = 36644, and + 7676 gives the file size 44320.
constexpr size_t kIme = 132, kKme = 22024, kSkin = 35912, kSoft = 36644;

class DefaultSettingsTest : public ::testing::Test {
 protected:
  // Built anew for each test, since gtest creates one fixture object per test.
  std::vector<uint8_t> file = BuildDefaultContainer();
};

TEST_F(DefaultSettingsTest, ContainerAndSectionHeaders) {
  // A fatal check, because the reads below use literal offsets without bounds checks.
  ASSERT_EQ(file.size(), 44320u);
  EXPECT_EQ(U32(file, 0), 4u);
  EXPECT_EQ(U32(file, 4), kIme);
  EXPECT_EQ(U32(file, 8), kKme);
  EXPECT_EQ(U32(file, 12), kSkin);
  EXPECT_EQ(U32(file, 16), kSoft);
  // The offset table has 32 slots from byte 4. The 28 after the four sections stay zero, and the
  // last one ends at byte 132, where the first section starts.
  for (size_t i = 4; i < 32; ++i) EXPECT_EQ(U32(file, 4 + 4 * i), 0u) << i;

  struct Section {
    size_t offset;
    uint32_t size;
    uint8_t type;
    const char* name;
  };
  const Section sections[] = {
      {kIme, 21892, 1, "kl_ime_config_data_default"},
      {kKme, 13888, 2, "kl_kme_config_data_default"},
      {kSkin, 732, 3, "kl_skin_config_data_default"},
      {kSoft, 7676, 4, "kl_soft_config_data_default"},
  };
  for (const auto& s : sections) {
    EXPECT_EQ(U32(file, s.offset), s.size) << s.name;
    EXPECT_EQ(file[s.offset + 4], s.type) << s.name;
    EXPECT_EQ(Ascii(file, s.offset + 5), s.name);
    // Name and zero padding run up to byte 36, where the values begin. The 26 characters of the
    // first name end at byte 31, so bytes 31 to 35 must be zero.
    for (size_t i = 5 + std::string(s.name).size(); i < 36; ++i) EXPECT_EQ(file[s.offset + i], 0);
  }
  const auto bound = BindSettings(file);
  ASSERT_TRUE(bound);
  // Binding gives views into the same buffer, not copies, so the vector must outlive them.
  EXPECT_EQ(bound->Ime().Data(), file.data() + kIme);
  EXPECT_EQ(bound->Soft().Data(), file.data() + kSoft);
}

TEST_F(DefaultSettingsTest, ImeGroupValues) {
  EXPECT_EQ(U32(file, kIme + 36), 0x04F18205u);
  EXPECT_EQ(U32(file, kIme + 40), 0x000003FFu);
  EXPECT_EQ(U32(file, kIme + 44), 0x50000001u);
  // The documented 0x512C plus the association capability 0x2000: the default data ships
  // sysl.kmg, and without the bit association could never be turned on.
  EXPECT_EQ(U32(file, kIme + 48), 0x0000712Cu);
  EXPECT_EQ(U32(file, kIme + 52), 0u);
  EXPECT_EQ(U32(file, kIme + 56), 0x00000401u);
  EXPECT_EQ(U32(file, kIme + 16444), 0u);
  EXPECT_EQ(U32(file, kIme + 21860), 0u);
  EXPECT_EQ(U32(file, kIme + 21864), 0u);

  // Entries are 64 bytes each and indexed by ASCII code, so '!' (33) starts at 60 + 2112 = 2172.
  // The 128 entries end at 8252, where the key-root table begins.
  auto entry = [&](char key) { return kIme + 60 + 64 * static_cast<size_t>(key); };
  struct Single {
    char key;
    uint16_t kind;
    std::u16string text;
  };
  const Single singles[] = {
      {'!', 1, u"！"}, {'$', 1, u"￥"},   {'(', 1, u"（"},   {')', 1, u"）"},   {',', 1, u"，"},
      {'.', 1, u"。"}, {':', 1, u"："},   {';', 1, u"；"},   {'?', 1, u"？"},   {'\\', 1, u"、"},
      {'^', 1, u"……"}, {'_', 1, u"——"},   {'<', 1, u"《〈"}, {'>', 1, u"〉》"}, {'[', 3, u"[]"},
      {']', 3, u"{}"}, {'{', 3, u"《》"}, {'}', 3, u"〈〉"}, {'#', 1, u"#"},    {'%', 1, u"%"},
      {'&', 1, u"&"},  {'*', 1, u"*"},    {'+', 1, u"+"},    {'-', 1, u"-"},    {'/', 1, u"/"},
      {'=', 1, u"="},  {'@', 1, u"@"},    {'`', 1, u"`"},    {'|', 1, u"|"},    {'~', 1, u"~"},
      {'0', 1, u"0"},  {'9', 1, u"9"},
  };
  for (const auto& s : singles) {
    EXPECT_EQ(U16(file, entry(s.key)), s.kind) << s.key;
    // After the 2-byte kind, 31 units fill the rest of the entry.
    EXPECT_EQ(Text(file, entry(s.key) + 2, 31), s.text) << s.key;
  }
  // Kind 2 splits the text space in two: 15 units from byte 2 to byte 32, then 16 units from byte
  // 32 to byte 64.
  EXPECT_EQ(U16(file, entry('"')), 2);
  EXPECT_EQ(Text(file, entry('"') + 2, 15), u"“");
  EXPECT_EQ(Text(file, entry('"') + 32, 16), u"”");
  EXPECT_EQ(U16(file, entry('\'')), 2);
  EXPECT_EQ(Text(file, entry('\'') + 2, 15), u"‘");
  EXPECT_EQ(Text(file, entry('\'') + 32, 16), u"’");
  // Letters, space and the keypad slots are unmapped.
  for (char key : {'a', 'z', 'A', ' ', '\x0A', '\x10', '\x19'}) EXPECT_EQ(U16(file, entry(key)), 0);
  // The key-root table is empty.
  for (size_t i = 8252; i < 16444; ++i) ASSERT_EQ(file[kIme + i], 0) << i;

  // The typed view must agree with the raw bytes checked above; the second text is the one at byte
  // 32 of the entry.
  const ImeGroup ime = BindSettings(file)->Ime();
  EXPECT_EQ(ime.Get(ime_field::kDisplayCount), 5u);
  EXPECT_EQ(ime.Punct('"').second, u"”");
}

TEST_F(DefaultSettingsTest, KmeGroupValuesAndWordRules) {
  EXPECT_EQ(U32(file, kKme + 36), 0u);
  const uint8_t bytes40to49[] = {0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(file[kKme + 40 + i], bytes40to49[i]) << 40 + i;
  // One byte per slot from offset 50; the 256 slots end at 306, where the word rules start.
  for (size_t slot = 0; slot < 256; ++slot) {
    uint8_t expected = 0;
    if (slot == ',' || slot == '.') expected = 0x4;
    if (slot >= 'a' && slot <= 'z') expected = 0x30;
    EXPECT_EQ(file[kKme + 50 + slot], expected) << slot;
  }

  // Each length owns a row of 128 units, or 256 bytes, so row 2 starts at 306 + 512 = 818. A zero
  // term ends the rule early.
  auto rule = [&](size_t length) {
    std::vector<uint16_t> terms;
    for (size_t i = 0; i < 128; ++i) {
      const uint16_t t = U16(file, kKme + 306 + 256 * length + 2 * i);
      if (!t) break;
      terms.push_back(t);
    }
    return terms;
  };
  // B(c, l) is (c << 8) | l.
  EXPECT_EQ(rule(2), (std::vector<uint16_t>{0x101, 0x201, 0x102, 0x103, 0x202, 0x203}));
  EXPECT_EQ(rule(3), (std::vector<uint16_t>{0x101, 0x201, 0x301, 0x102, 0x202, 0x302}));
  EXPECT_EQ(rule(4), (std::vector<uint16_t>{0x101, 0x201, 0x301, 0x401, 0x102, 0x202}));
  EXPECT_EQ(rule(5), (std::vector<uint16_t>{0x101, 0x201, 0x301, 0x401, 0x501, 0x102}));
  const std::vector<uint16_t> six = {0x101, 0x201, 0x301, 0x401, 0x501, 0x601};
  for (size_t length = 6; length <= 30; ++length) EXPECT_EQ(rule(length), six) << length;
  // Row 0 is filled like rows 6 to 30, while rows 1 and 31 stay empty.
  EXPECT_EQ(rule(0), six);
  EXPECT_TRUE(rule(1).empty());
  EXPECT_TRUE(rule(31).empty());
  // The 32 rows end at 306 + 8192 = 8498; these six bytes pad up to the key slots at 8504.
  for (size_t i = 8498; i < 8504; ++i) EXPECT_EQ(file[kKme + i], 0);
  EXPECT_EQ(BindSettings(file)->Kme().WordRule(2).size(), 6u);
}

TEST_F(DefaultSettingsTest, KeyFunctionTable) {
  // The shipped scheme: 42 combinations; Backspace 编码前删 (0x10000), space 首选上屏 (0x80),
  // "1" 第1候选上屏 (0x180), right Shift tap 输入法打开/关闭 (0x1).
  EXPECT_EQ(file[kKme + 12600], 42);
  // Slots are 8 bytes each and indexed by virtual key, so Backspace (0x08) is at 8504 + 64 = 8568.
  // Only the low dword is compared.
  EXPECT_EQ(U32(file, kKme + 8504 + 8 * 0x08), 0x10000u);
  EXPECT_EQ(U32(file, kKme + 8504 + 8 * 0x20), 0x80u);
  EXPECT_EQ(U32(file, kKme + 8504 + 8 * 0x31), 0x180u);
  EXPECT_EQ(U32(file, kKme + 8504 + 8 * 0xA1), 0x1u);
  // "1+键Ctrl" is a combination (KeyCode 0x431) with 第1候选调频.
  bool foundCtrl1 = false;
  // Combinations are 16-byte records from 12608. The search goes by key code, so this test does
  // not depend on their order.
  for (size_t i = 0; i < 42; ++i) {
    const size_t at = kKme + 12608 + 16 * i;
    if (U32(file, at) == 0x431) {
      foundCtrl1 = true;
      EXPECT_EQ(U32(file, at + 4), 0u);
      EXPECT_EQ(U32(file, at + 8), 0x100100u);
      EXPECT_EQ(U32(file, at + 12), 0u);
    }
  }
  // Without this, a missing record would skip the checks inside the loop and the test would still
  // pass.
  EXPECT_TRUE(foundCtrl1);
}

TEST_F(DefaultSettingsTest, SkinGroupValues) {
  EXPECT_EQ(U32(file, kSkin + 36), 0u);
  EXPECT_EQ(U32(file, kSkin + 40), 0x0008000Fu);
  EXPECT_EQ(U32(file, kSkin + 44), 0u);
  EXPECT_EQ(Text(file, kSkin + 408, 64), u"四君子-兰2.col");
  EXPECT_EQ(Text(file, kSkin + 536, 64), u"");
  EXPECT_EQ(Text(file, kSkin + 212, 40), u"");
  EXPECT_EQ(U32(file, kSkin + 292), 0u);
  // The tail starts at 664, right after the 64 units of text at 536; only bytes 692 to 699 are
  // 0xFF.
  for (size_t i = 664; i < 732; ++i) {
    EXPECT_EQ(file[kSkin + i], i >= 692 && i < 700 ? 0xFF : 0) << i;
  }
}

TEST_F(DefaultSettingsTest, SoftGroupIdentity) {
  // {3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3} in memory order.
  const uint8_t guid[16] = {0x52, 0x1F, 0x7A, 0x3C, 0x64, 0x9B, 0x0D, 0x4E,
                            0xA8, 0x15, 0x62, 0xF0, 0xC4, 0xD9, 0xB7, 0xE3};
  // The first three GUID groups are stored little-endian, so 3C7A1F52 becomes 52 1F 7A 3C, while
  // the last eight bytes keep their written order.
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(file[kSoft + 40 + i], guid[i]) << i;
  EXPECT_EQ(U32(file, kSoft + 36) & 0xFFFF, 2052u);
  EXPECT_EQ(U32(file, kSoft + 7636), 220u);
  EXPECT_EQ(U32(file, kSoft + 7640), 154u);
  EXPECT_NE(U32(file, kSoft + 5384) & 0x20000000u, 0u);  // TSF capability is shipped

  const std::u16string names[32] = {u"主码", u"系统码表", u"用户码表", u"", u"辅码码表"};
  // Entries not listed in names are empty strings, so slot 3 and slots 5 to 31 must be unnamed.
  // The 32 names of 64 bytes end at 7508, where the flag dwords start; bit 0 is set for slot 2
  // alone.
  for (size_t c = 0; c < 32; ++c) {
    EXPECT_EQ(Text(file, kSoft + 5460 + 64 * c, 32), names[c]) << c;
    EXPECT_EQ(U32(file, kSoft + 7508 + 4 * c) & 0x1, c == 2 ? 1u : 0u) << c;
  }
  const SoftGroup soft = BindSettings(file)->Soft();
  EXPECT_EQ(FormatGuidText(soft.Guid()), u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}");
  EXPECT_EQ(soft.Text(soft_field::kImeName), u"kalIME");
  EXPECT_FALSE(soft.Text(soft_field::kDisplayName).empty());
}

// Compares the file on disk with a separately built container, so the values checked above hold
// for the written file too, and two builds must give equal bytes.
TEST_F(DefaultSettingsTest, WrittenFileEqualsBuiltBytes) {
  test::TempDir dir;
  ASSERT_TRUE(WriteDefaultContainer(dir / "config.ksc"));
  EXPECT_EQ(platform::ReadFileBytes(dir / "config.ksc"), file);
}

}  // namespace
}  // namespace kal::settings
