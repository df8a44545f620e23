#include "settings/boot_stamp.h"

#include <gtest/gtest.h>

#include <vector>

namespace kal::settings {
namespace {

class BootStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writer.Set(ime_field::kOptions, layout::options::kTempWordsClearOnReboot);
  }

  // One start of an engine instance at wall time `now` with the machine up for `uptimeMs`.
  bool Start(int64_t now, uint64_t uptimeMs, bool tableOpen = true) {
    return ClearTemporaryWordsAfterReboot(writer, tableOpen, ComputeBootStamp(now, uptimeMs), [&] {
      ++clears;
      return clearSucceeds;
    });
  }

  std::vector<uint8_t> bytes = std::vector<uint8_t>(layout::ime::kSize, 0);
  ImeGroupWriter writer{bytes.data()};
  int clears = 0;
  bool clearSucceeds = true;
};

TEST_F(BootStampTest, ClearsOncePerBoot) {
  const int64_t boot = 1'700'000'000;
  EXPECT_TRUE(Start(boot + 60, 60'000));  // first start after the shipped stamp 0
  EXPECT_EQ(writer.View().Get64(ime_field::kBootStamp), static_cast<uint64_t>(boot));
  // Later starts in the same boot, with jitter of a second either way and a 64-bit uptime far
  // beyond 49.7 days.
  EXPECT_FALSE(Start(boot + 3600, 3'600'999));
  EXPECT_FALSE(Start(boot + 3601, 3'600'000));
  EXPECT_FALSE(Start(boot + 90 * 86'400, 90ull * 86'400'000 - 1500));
  // The clock was set forward by a minute while the machine ran.
  EXPECT_FALSE(Start(boot + 7260, 7'200'000));
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(writer.View().Get64(ime_field::kBootStamp), static_cast<uint64_t>(boot));
  // The next boot clears once again.
  const int64_t reboot = boot + 86'400;
  EXPECT_TRUE(Start(reboot + 30, 30'000));
  EXPECT_FALSE(Start(reboot + 600, 600'000));
  EXPECT_EQ(clears, 2);
}

TEST_F(BootStampTest, NothingHappensWithoutOptionOrTable) {
  EXPECT_FALSE(Start(1'700'000'000, 1000, /*tableOpen=*/false));
  writer.Set(ime_field::kOptions, 0);
  EXPECT_FALSE(Start(1'700'000'000, 1000));
  EXPECT_EQ(clears, 0);
  EXPECT_EQ(writer.View().Get64(ime_field::kBootStamp), 0u);
}

TEST_F(BootStampTest, FailedClearKeepsTheOldStamp) {
  clearSucceeds = false;
  EXPECT_FALSE(Start(1'700'000'000, 1000));
  EXPECT_EQ(writer.View().Get64(ime_field::kBootStamp), 0u);
  clearSucceeds = true;
  EXPECT_TRUE(Start(1'700'000'010, 11'000));  // tried again on the next start
}

TEST(BootStampClockTest, CurrentStampIsStable) {
  EXPECT_TRUE(IsSameBoot(CurrentBootStamp(), CurrentBootStamp()));
  EXPECT_GT(CurrentBootStamp(), 1'000'000'000u);
  EXPECT_FALSE(IsSameBoot(1000, 1000 + kBootStampToleranceSeconds));
  EXPECT_TRUE(IsSameBoot(1000 + kBootStampToleranceSeconds - 1, 1000));
  // A stamp stored with its low 8 bits cleared is still the same boot.
  EXPECT_TRUE(IsSameBoot(0x12345600, 0x123456FF));
}

}  // namespace
}  // namespace kal::settings
