// Display-attribute overrides in the (file-backed) registry: only a value of exactly 36 bytes
// overrides the default, it is read field for field in the platform's order, and each attribute
// keeps its own value.
#include "host/display_attribute_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/registry.h"
#include "tests/support/temp_dir.h"

namespace kal::host {
namespace {

using platform::RegistryRoot;

// Each test gets a new fixture object and with it an empty registry folder, so no override carries
// over from one test to the next.
class DisplayAttributeStoreTest : public ::testing::Test {
 protected:
  // Has to be set before the first registry call of a test, so that values land in the temporary
  // folder.
  void SetUp() override { setenv("KALIME_REGISTRY_DIR", dir_.Path().c_str(), 1); }
  // Runs before dir_ is destroyed, so the variable never names a folder that is already gone.
  void TearDown() override { unsetenv("KALIME_REGISTRY_DIR"); }

  // Writes raw bytes past the encoder, which makes it possible to store values of the wrong
  // length.
  static bool Store(DisplayAttributeKind kind, const std::vector<uint8_t>& bytes) {
    return platform::RegWriteBinary(RegistryRoot::CurrentUser, kDisplayAttributeKey,
                                    TraitsOf(kind).registryValue, bytes);
  }

  test::TempDir dir_;
};

// Each field a different value, so a swapped or shifted field shows.
constexpr DisplayAttributeRecord kDistinct{2, 0x00112233, 1, 5, 4, 1, 2, 0x00AABBCC, 0xFFFFFFFF};

TEST_F(DisplayAttributeStoreTest, DefaultsWithoutAnOverride) {
  // Input and None share this default. Fields not named here keep the record's own initial values.
  const DisplayAttributeRecord dotted{.lineStyle = 2, .attribute = 0};
  EXPECT_EQ(ReadDisplayAttribute(DisplayAttributeKind::Input), dotted);
  EXPECT_EQ(ReadDisplayAttribute(DisplayAttributeKind::None), dotted);
  const DisplayAttributeRecord converted{
      .backgroundValue = 0x00FFFFFF, .lineStyle = 1, .lineValue = 0x00FFFFFF, .attribute = 1};
  EXPECT_EQ(ReadDisplayAttribute(DisplayAttributeKind::Converted), converted);
}

TEST_F(DisplayAttributeStoreTest, OnlyExactly36BytesOverride) {
  // The longer values below begin with these same 36 valid bytes. A reader that accepted at least
  // 36 bytes would fail on 37, and one that accepted whole multiples would fail on 72.
  const auto exact = EncodeDisplayAttribute(kDistinct);
  const std::vector<uint8_t> bytes(exact.begin(), exact.end());
  const struct {
    const char* what;
    std::vector<uint8_t> value;
    bool overrides;
  } cases[] = {
      {"36 bytes", bytes, true},
      {"35 bytes", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), false},
      {"37 bytes",
       [&] {
         auto v = bytes;
         v.push_back(0);
         return v;
       }(),
       false},
      {"72 bytes",
       [&] {
         auto v = bytes;
         v.insert(v.end(), bytes.begin(), bytes.end());
         return v;
       }(),
       false},
      {"empty", {}, false},
  };
  // Every row overwrites the same registry value. The valid one comes first, so the later rows
  // also show that an earlier override does not linger once a malformed value replaces it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Store(DisplayAttributeKind::Input, c.value));
    EXPECT_EQ(ReadDisplayAttribute(DisplayAttributeKind::Input),
              c.overrides ? kDistinct : TraitsOf(DisplayAttributeKind::Input).defaults);
  }
}

TEST_F(DisplayAttributeStoreTest, StoredInThePlatformLayout) {
  // Text colour type and value first, attribute last, each 32-bit field little-endian.
  const auto bytes = EncodeDisplayAttribute(kDistinct);
  // Nine fields of four bytes make 36. Field n starts at byte 4n: the text colour 0x00112233 is
  // field 1 and is stored as 33 22 11 00, so byte 4 is 0x33 and byte 6 is 0x11. Line colour
  // 0x00AABBCC is field 7, which puts 0xCC at byte 28.
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[4], 0x33);
  EXPECT_EQ(bytes[6], 0x11);
  EXPECT_EQ(bytes[16], 4);  // line style
  EXPECT_EQ(bytes[28], 0xCC);
  EXPECT_EQ(bytes[35], 0xFF);
  // Decoding must restore all nine fields, including those whose bytes are not checked one by one
  // above.
  EXPECT_EQ(DecodeDisplayAttribute(bytes), kDistinct);
}

TEST_F(DisplayAttributeStoreTest, EachAttributeKeepsItsOwnValue) {
  // Only Converted is written; the other two kinds must still give their defaults, which fails if
  // kinds share a registry value.
  ASSERT_TRUE(WriteDisplayAttribute(DisplayAttributeKind::Converted, kDistinct));
  EXPECT_EQ(ReadDisplayAttribute(DisplayAttributeKind::Converted), kDistinct);
  EXPECT_EQ(ReadDisplayAttribute(DisplayAttributeKind::Input),
            TraitsOf(DisplayAttributeKind::Input).defaults);
  EXPECT_EQ(ReadDisplayAttribute(DisplayAttributeKind::None),
            TraitsOf(DisplayAttributeKind::None).defaults);
  // Writing the default back is how Reset works.
  ASSERT_TRUE(WriteDisplayAttribute(DisplayAttributeKind::Converted,
                                    TraitsOf(DisplayAttributeKind::Converted).defaults));
  // The override is still stored at this point, but it equals the default, so readers cannot tell
  // the difference.
  EXPECT_EQ(ReadDisplayAttribute(DisplayAttributeKind::Converted),
            TraitsOf(DisplayAttributeKind::Converted).defaults);
}

}  // namespace
}  // namespace kal::host
