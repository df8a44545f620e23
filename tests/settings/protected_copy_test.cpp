/*
 * Checks how a settings copy below a cache folder is kept equal to the live settings. CopyPath and
 * Place build copies inside a temporary directory that plays the cache folder,
 * RefreshProtectedCopy runs against the in-memory live container, and the files read back show
 * which copy was rewritten. The search goes drive by drive and stops at the first copy that is a
 * file, so several tests place two copies or put one under a later letter.
 */
#include "settings/protected_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/files.h"
#include "settings/default_settings.h"
#include "settings/guid_text.h"
#include "tests/support/temp_dir.h"

namespace kal::settings {
namespace {

class ProtectedCopyTest : public ::testing::Test {
 protected:
  platform::Path CopyPath(char16_t drive) {
    return *ProtectedCopyPath(platform::PathToUtf16(dir.Path()), drive, kShippedGuidText, 220, 154);
  }
  void Place(char16_t drive, const std::vector<uint8_t>& bytes) {
    const platform::Path path = CopyPath(drive);
    ASSERT_TRUE(platform::CreateDirectories(path.parent_path()));
    ASSERT_TRUE(platform::WriteFileBytes(path, bytes));
  }

  test::TempDir dir;
  std::vector<uint8_t> live = BuildDefaultContainer();
};

TEST_F(ProtectedCopyTest, PathLayout) {
  const std::u16string expected = platform::PathToUtf16(dir.Path()) +
                                  u"/Virtualized/c/ProgramData/KalidoIME3/"
                                  u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}/220.154/config.ksc";
  EXPECT_EQ(platform::PathToUtf16(CopyPath(u'c')), expected);
  // Separators follow the folder passed in: a root written with backslashes gets backslashes
  // throughout.
  EXPECT_EQ(platform::PathToUtf16(
                *ProtectedCopyPath(u"C:\\Users\\u\\INetCache", u'd', kShippedGuidText, 7, 8)),
            u"C:\\Users\\u\\INetCache\\Virtualized\\d\\ProgramData\\KalidoIME3\\"
            u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}\\7.8\\config.ksc");
  // A separator already at the end of the folder is not doubled.
  EXPECT_EQ(platform::PathToUtf16(*VirtualizedFolder(u"C:\\Cache\\", u'y')),
            u"C:\\Cache\\Virtualized\\y\\ProgramData\\KalidoIME3\\");
  EXPECT_FALSE(ProtectedCopyPath(u"C:\\Cache", u'c', u"..\\..", 220, 154));
}

TEST_F(ProtectedCopyTest, OnlyTheFirstCopyIsRefreshedAndResized) {
  const std::vector<uint8_t> stale(1000, 0x5A);
  // Far shorter than the live container, so the refresh has to lengthen the file.
  Place(u'c', stale);
  Place(u'd', stale);
  // Makes live differ from the shipped defaults, so a copy filled from a freshly built container
  // would not pass.
  live[200] = 0x77;  // a change made by the configuration program
  EXPECT_EQ(RefreshProtectedCopy(dir.Path(), kShippedGuidText, live),
            ProtectedCopyResult::Refreshed);
  EXPECT_EQ(platform::ReadFileBytes(CopyPath(u'c')), live);
  EXPECT_EQ(platform::ReadFileBytes(CopyPath(u'd')), stale);

  // A copy larger than the live file shrinks to it.
  std::vector<uint8_t> longer = live;
  // Without truncation, 5000 bytes of 0x11 would remain after the live data.
  longer.resize(live.size() + 5000, 0x11);
  Place(u'c', longer);
  EXPECT_EQ(RefreshProtectedCopy(dir.Path(), kShippedGuidText, live),
            ProtectedCopyResult::Refreshed);
  EXPECT_EQ(platform::ReadFileBytes(CopyPath(u'c')), live);
}

TEST_F(ProtectedCopyTest, LaterDriveWhenCIsMissing) {
  Place(u'y', std::vector<uint8_t>(live.size(), 0));
  EXPECT_EQ(RefreshProtectedCopy(dir.Path(), kShippedGuidText, live),
            ProtectedCopyResult::Refreshed);
  EXPECT_EQ(platform::ReadFileBytes(CopyPath(u'y')), live);
}

TEST_F(ProtectedCopyTest, NothingToRefresh) {
  EXPECT_EQ(RefreshProtectedCopy(dir.Path(), kShippedGuidText, live), ProtectedCopyResult::NoCopy);
  Place(u'z', live);  // z is not searched
  EXPECT_EQ(RefreshProtectedCopy(dir.Path(), kShippedGuidText, live), ProtectedCopyResult::NoCopy);
  // A missing folder is told apart from an existing one that holds no copy.
  EXPECT_EQ(RefreshProtectedCopy(dir / "absent", kShippedGuidText, live),
            ProtectedCopyResult::NoCacheFolder);
  EXPECT_EQ(RefreshProtectedCopy(dir.Path(), u"c:\\", live), ProtectedCopyResult::BadInput);
  // The cut falls where the soft group begins: 132 bytes of count and offsets + 21892 ime + 13888
  // kme + 732 skin = 36644.
  const std::vector<uint8_t> noSoftGroup(live.begin(), live.begin() + 36644);
  EXPECT_EQ(RefreshProtectedCopy(dir.Path(), kShippedGuidText, noSoftGroup),
            ProtectedCopyResult::BadInput);
}

TEST_F(ProtectedCopyTest, FolderInPlaceOfTheCopyIsNoCopy) {
  // Makes config.ksc itself a folder; the search must pass over it and go on to d.
  ASSERT_TRUE(platform::CreateDirectories(CopyPath(u'c')));
  Place(u'd', std::vector<uint8_t>(10, 0));
  EXPECT_EQ(RefreshProtectedCopy(dir.Path(), kShippedGuidText, live),
            ProtectedCopyResult::Refreshed);
  EXPECT_EQ(platform::ReadFileBytes(CopyPath(u'd')), live);
}

}  // namespace
}  // namespace kal::settings
