/*
 * Checks how the four settings groups are located by name inside one container and bound as views
 * on its bytes. MakeContainer assembles small containers whose sections carry a marker byte, so a
 * test can tell which section a lookup returned. FindGroup looks up a single group, while
 * BindSettings succeeds only if it finds all four whole; the damage cases run both on the same
 * bytes to show that one bad section need not spoil another. The last test binds two openings of
 * one file to show that they share its bytes.
 */
#include "settings/settings_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/default_settings.h"
#include "settings/field_access.h"
#include "tests/support/temp_dir.h"

namespace kal::settings {
namespace {

struct Group {
  std::string name;
  uint32_t size;      // stored in the section header
  uint32_t fill = 0;  // group bytes actually present (defaults to size)
};

// A container with the given sections in order; each group's byte 36 holds its index + 1.
std::vector<uint8_t> MakeContainer(const std::vector<Group>& groups) {
  // The head is a four-byte section count and room for 32 four-byte offsets: 4 + 32 * 4 = 132,
  // where the first section starts.
  std::vector<uint8_t> bytes(132, 0);
  StoreU32(bytes.data(), 0, static_cast<uint32_t>(groups.size()));
  for (size_t i = 0; i < groups.size(); ++i) {
    const size_t offset = bytes.size();
    StoreU32(bytes.data(), 4 + 4 * i, static_cast<uint32_t>(offset));
    // Growing may move the buffer, so the lines below fetch bytes.data() again. With kFourGroups
    // the sections start at 132, 7808, 29700 and 30432, and the container ends at 44320.
    bytes.resize(offset + (groups[i].fill ? groups[i].fill : groups[i].size), 0);
    StoreU32(bytes.data() + offset, 0, groups[i].size);
    // A name has bytes 5 to 35, 31 in all. The zero fill ends a shorter one; a full one runs right
    // up to the nonzero marker at byte 36.
    std::memcpy(bytes.data() + offset + 5, groups[i].name.data(), groups[i].name.size());
    bytes[offset + 36] = static_cast<uint8_t>(i + 1);
  }
  return bytes;
}

const std::vector<Group> kFourGroups = {
    {"kl_soft_config_data_default", 7676},
    {"KL_IME_CONFIG_DATA_DEFAULT", 21892},
    {"kl_Skin_Config_Data_Default", 732},
    {"kl_kme_config_data_default", 13888},
};

TEST(SettingsContainerTest, BindsGroupsByNameInAnyOrderAndCase) {
  std::vector<uint8_t> bytes = MakeContainer(kFourGroups);
  const auto settings = BindSettings(bytes);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->Soft().Data()[36], 1);
  EXPECT_EQ(settings->Ime().Data()[36], 2);
  EXPECT_EQ(settings->Skin().Data()[36], 3);
  EXPECT_EQ(settings->Kme().Data()[36], 4);
  // A writer changes the shared bytes that every view reads.
  settings->WriteIme().Set(ime_field::kOptions, 0x1234);
  EXPECT_EQ(settings->Ime().Get(ime_field::kOptions), 0x1234u);
  // Reading the raw bytes shows that the writer stored into the container itself, replacing the
  // marker at byte 36.
  EXPECT_EQ(LoadU32(settings->Ime().Data(), 36), 0x1234u);
}

TEST(SettingsContainerTest, FirstSectionOfANameWins) {
  std::vector<Group> groups = kFourGroups;
  groups.push_back({"kl_ime_config_data_default", 21892});
  std::vector<uint8_t> bytes = MakeContainer(groups);
  // The duplicate is the fifth section and carries marker 5, so 2 proves that the earlier one was
  // taken.
  EXPECT_EQ(FindGroup(std::span<const uint8_t>(bytes), "kl_ime_config_data_default")[36], 2);
}

TEST(SettingsContainerTest, NameMustMatchWhole) {
  std::vector<uint8_t> bytes =
      MakeContainer({{"kl_ime_config_data_default_x", 21892}, {"kl_ime_config_data", 21892}});
  EXPECT_EQ(FindGroup(std::span<const uint8_t>(bytes), "kl_ime_config_data_default"), nullptr);
  // A name that fills all 31 bytes without a terminator is read as 31 characters.
  std::vector<uint8_t> full = MakeContainer({{std::string(31, 'x'), 64}});
  EXPECT_NE(FindGroup(std::span<const uint8_t>(full), std::string(31, 'X')), nullptr);
}

TEST(SettingsContainerTest, MissingGroupIsRefused) {
  for (size_t drop = 0; drop < kFourGroups.size(); ++drop) {
    std::vector<Group> three = kFourGroups;
    three.erase(three.begin() + static_cast<long>(drop));
    std::vector<uint8_t> bytes = MakeContainer(three);
    EXPECT_FALSE(BindSettings(bytes)) << kFourGroups[drop].name;
  }
}

TEST(SettingsContainerTest, DamagedContainersAreRefusedGroupByGroup) {
  const std::vector<uint8_t> good = MakeContainer(kFourGroups);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool imeFound;  // the ime group (second section) stays usable
  };
  std::vector<Case> cases;
  // Each case damages a new copy of the sound container, so changes do not add up.
  auto with = [&](const char* what, bool imeFound, auto change) {
    std::vector<uint8_t> bytes = good;
    change(bytes);
    cases.push_back({what, std::move(bytes), imeFound});
  };
  // The head has room for only 32 offsets; a larger count makes the whole container unusable, even
  // though its first four offsets are sound.
  with("section count above 32", false, [](auto& b) { StoreU32(b.data(), 0, 33); });
  with("huge section count", false, [](auto& b) { StoreU32(b.data(), 0, 0xFFFFFFFF); });
  // Adding a section's size to this offset in 32 bits would wrap to a small number, so a bounds
  // check must not rely on such a sum.
  with("soft offset past the end", true, [](auto& b) { StoreU32(b.data(), 4, 0xFFFFFFF0); });
  with("soft offset inside the offset table", true, [](auto& b) { StoreU32(b.data(), 4, 8); });
  // Bytes 8 to 11 hold the second offset, 7808 here, which leads to the ime section's size; 21891
  // is one byte too few.
  with("ime section smaller than its group", false,
       [](auto& b) { StoreU32(b.data() + LoadU32(b.data(), 8), 0, 21891); });
  with("ime section longer than the file", false,
       [](auto& b) { StoreU32(b.data() + LoadU32(b.data(), 8), 0, 0xFFFFFFFF); });
  // Only 20 bytes remain there, fewer than the 36 that come before a group's fields.
  with("ime header at the very end", false,
       [](auto& b) { StoreU32(b.data(), 8, static_cast<uint32_t>(b.size() - 20)); });
  // The kme section is last, so the cut leaves ime whole: binding fails but the single lookup
  // succeeds.
  with("file cut inside the kme group", true, [](auto& b) { b.resize(b.size() - 100); });
  with("file shorter than the offset table", false, [](auto& b) { b.resize(100); });
  with("empty file", false, [](auto& b) { b.clear(); });

  for (auto& c : cases) {
    EXPECT_FALSE(BindSettings(c.bytes)) << c.what;
    const uint8_t* ime = FindGroup(std::span<const uint8_t>(c.bytes), "kl_ime_config_data_default",
                                   layout::ime::kSize);
    EXPECT_EQ(ime != nullptr, c.imeFound) << c.what;
  }
}

TEST(SettingsContainerTest, EveryTruncationOfTheShippedFileStaysInBounds) {
  // Run under the sanitizers: no prefix of a sound file may lead to a read past its end.
  const std::vector<uint8_t> shipped = BuildDefaultContainer();
  // The odd step puts cuts at every alignment of the four-byte fields, and the loop ends before
  // the full size, so each prefix must be refused.
  for (size_t size = 0; size < shipped.size(); size += 37) {
    std::vector<uint8_t> cut(shipped.begin(), shipped.begin() + static_cast<long>(size));
    // Asks for no spare capacity, so that a read past the cut also leaves the allocation and the
    // sanitizer can report it.
    cut.shrink_to_fit();
    const auto settings = BindSettings(cut);
    EXPECT_FALSE(settings) << size;
  }
  std::vector<uint8_t> whole = shipped;
  EXPECT_TRUE(BindSettings(whole));
}

TEST(SettingsContainerTest, BindsTheMappedFileSharedBetweenOpeners) {
  test::TempDir dir;
  ASSERT_TRUE(WriteDefaultContainer(dir / "config.ksc"));
  auto first = store::OpenTable(dir / "config.ksc", store::TableFrame::RawFile);
  auto second = store::OpenTable(dir / "config.ksc", store::TableFrame::RawFile);
  ASSERT_TRUE(first && second);
  const auto a = BindSettings(*first);
  const auto b = BindSettings(*second);
  ASSERT_TRUE(a && b);
  a->WriteKme().Set(kme_field::kAutoCommitLength, 4);
  EXPECT_EQ(b->Kme().Get(kme_field::kAutoCommitLength), 4);  // one live copy for every opener
  store::CloseTable(*first);
  store::CloseTable(*second);
  // In the shipped order ime comes first, so kme starts at 132 + 21892 = 22024. The file is read
  // after both tables are closed, which shows that the change reached it.
  EXPECT_EQ(platform::ReadFileBytes(dir / "config.ksc")->at(22024 + 40), 4);
  store::CodeTable empty;
  EXPECT_FALSE(BindSettings(empty));
}

}  // namespace
}  // namespace kal::settings
