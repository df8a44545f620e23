// Choosing the skin: the named file, the folder with its filters and rotation, "skin.col", the
// built-in package; and the settings afterwards.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/text.h"
#include "settings/settings_layout.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/skin_fixtures.h"

namespace kal::ui {
namespace {

// The listing the tests control: set per test, in the order the "file system" gives.
std::vector<std::u16string> g_listing;
// Ignores the folder it is given. The list is a global because a plain function passed by address
// has no other way to reach a test's data.
std::vector<std::u16string> FakeListing(const platform::Path&) { return g_listing; }
// The returned span does not own its bytes; the static vector keeps them alive after the call and
// is built only once.
std::span<const uint8_t> FakeBuiltIn() {
  static const std::vector<uint8_t> bytes = test::MinimalSkin("内置");
  return bytes;
}

// Tests the choice of a skin with a faked listing but real files in a temporary folder. A test
// usually adds files with AddSkin, sets both names, calls LoadedName and then reads Names.
// Settings live in group_: the writers and readers made here all work on that one buffer, so what
// a load records is visible to the test.
class SkinChoiceTest : public ::testing::Test {
 protected:
  SkinChoiceTest() : group_(settings::layout::skin::kSize, 0) {
    platform::CreateDirectories(dir_ / "davurivir");
    // The global outlives each fixture, so names from an earlier test would otherwise still be
    // listed.
    g_listing.clear();
  }

  SkinSources Sources() {
    SkinSources s;
    s.installFolder = platform::PathToUtf16(dir_.Path()) + u"/";
    // The writer points into group_, which must not be resized while such sources are in use.
    s.settings = settings::SkinGroupWriter(group_.data());
    s.listFolder = &FakeListing;
    s.builtIn = &FakeBuiltIn;
    return s;
  }

  // Writes a package whose skin name is its file name; listed unless `listed` is false.
  void AddSkin(const std::u16string& file, bool valid = true, bool listed = true) {
    const std::string name = platform::Utf16ToUtf8(file);
    // An invalid skin still exists on disk, so it is the package reader that rejects it, not a
    // missing file.
    platform::WriteFileBytes(dir_ / "davurivir" / platform::PathFromUtf16(file),
                             valid ? test::MinimalSkin(name) : test::Bytes("broken"));
    if (listed) g_listing.push_back(file);
  }

  void SetNames(std::u16string_view chosen, std::u16string_view current) {
    settings::SkinGroupWriter w(group_.data());
    w.SetText(settings::skin_field::kSkinName, chosen);
    w.SetText(settings::skin_field::kCurrentSkinName, current);
  }
  SkinNames Names() { return ReadSkinNames(settings::SkinGroup(group_.data())); }

  // Each call loads into a new package and overwrites path_, so path_ always belongs to the latest
  // call.
  std::u16string LoadedName() {
    SkinPackage p;
    EXPECT_TRUE(LoadSkin(Sources(), &p));
    path_ = p.path;
    return p.description.info.name;
  }

  test::TempDir dir_;
  std::vector<uint8_t> group_;
  std::u16string path_;
};

TEST_F(SkinChoiceTest, NamedFileIsTakenAndBothNamesFollow) {
  AddSkin(u"a.col");
  AddSkin(u"b.col");
  SetNames(u"b.col", u"a.col");
  EXPECT_EQ(LoadedName(), u"b.col");
  EXPECT_EQ(SkinFileName(path_), u"b.col");
  EXPECT_EQ(Names().chosen, u"b.col");
  EXPECT_EQ(Names().current, u"b.col");
}

TEST_F(SkinChoiceTest, MissingNameTakesTheFirstListedAndRecordsIt) {
  // b.col is listed before a.col on purpose: taking b.col shows that listing order counts, not
  // alphabetical order.
  AddSkin(u"b.col");
  AddSkin(u"a.col");
  SetNames(u"gone.col", u"");
  EXPECT_EQ(LoadedName(), u"b.col");
  EXPECT_EQ(Names().chosen, u"b.col");
  EXPECT_EQ(Names().current, u"b.col");
}

TEST_F(SkinChoiceTest, RotationTakesTheEntryAfterTheCurrentOne) {
  AddSkin(u"A.col");
  AddSkin(u"B.col");
  AddSkin(u"C.col");
  struct Case {
    std::u16string_view current;
    std::u16string_view expected;
  };
  // C.col is last, so rotation wraps to A.col. Matching ignores case: "a.col" finds A.col and
  // moves on to B.col. A current name that is not listed, or is empty, starts at the first entry.
  const Case cases[] = {
      {u"C.col", u"A.col"}, {u"a.col", u"B.col"}, {u"B.COL", u"C.col"},
      {u"x.col", u"A.col"}, {u"", u"A.col"},
  };
  for (const auto& c : cases) {
    // Must be set again on each pass, because a load replaces the rotation name with the file it
    // took.
    SetNames(kRotateSkinName, c.current);
    EXPECT_EQ(LoadedName(), c.expected) << platform::Utf16ToUtf8(c.current);
    EXPECT_EQ(Names().chosen, c.expected);
    EXPECT_EQ(Names().current, c.expected);
  }
}

TEST_F(SkinChoiceTest, ListingFilters) {
  // Only x.icc survives: the others fail for the leading dot, the upper-case extension, the .zip
  // type and a length of 39 characters.
  g_listing = {u".hidden.col", u"upper.COL", u"skin.zip",
               u"a-name-longer-than-thirty-one-chars.col", u"x.icc"};
  // Already listed above, so not added again. The files are valid, so the first two are passed
  // over by the filter and not for failing to load.
  AddSkin(u".hidden.col", true, false);
  AddSkin(u"upper.COL", true, false);
  AddSkin(u"x.icc", true, false);
  EXPECT_EQ(FilterSkinNames(g_listing), (std::vector<std::u16string>{u"x.icc"}));
  EXPECT_EQ(LoadedName(), u"x.icc");

  std::vector<std::u16string> many;
  // The letters repeat after 26, so i = 26 gives sA.col again; the 70 names are cut to the limit.
  for (int i = 0; i < 70; ++i) many.push_back(u"s" + std::u16string(1, u'A' + i % 26) + u".col");
  EXPECT_EQ(FilterSkinNames(many).size(), kMaxListedSkins);
}

TEST_F(SkinChoiceTest, RejectedPackageFallsThroughToTheNextStep) {
  AddSkin(u"bad.col", false);
  // Valid but second in the listing. Only the first entry is tried, so this skin is not reached.
  AddSkin(u"good.col");
  SetNames(u"bad.col", u"");
  // The named file fails; the listing's first entry is the same bad file; no "skin.col":
  // the built-in skin, settings unchanged.
  EXPECT_EQ(LoadedName(), u"内置");
  EXPECT_EQ(path_, kBuiltInSkinPath);
  EXPECT_EQ(Names().chosen, u"bad.col");
}

TEST_F(SkinChoiceTest, RootSkinColIsTheStepBeforeTheBuiltIn) {
  // Placed in the install folder itself, not in the skin folder below it.
  platform::WriteFileBytes(dir_ / "skin.col", test::MinimalSkin("根"));
  SetNames(kRootSkinName, u"");
  EXPECT_EQ(LoadedName(), u"根");
  EXPECT_EQ(Names().chosen, u"skin.col");
  // Only under that exact name.
  SetNames(u"other.col", u"");
  EXPECT_EQ(LoadedName(), u"内置");
}

TEST_F(SkinChoiceTest, EmptyFolderFallsBackToTheBuiltInWithSettingsUnchanged) {
  SetNames(u"gone.col", u"old.col");
  EXPECT_EQ(LoadedName(), u"内置");
  // Spelled out as a literal, which also pins the text behind kBuiltInSkinPath.
  EXPECT_EQ(path_, u"fromResource");
  EXPECT_EQ(Names().chosen, u"gone.col");
  EXPECT_EQ(Names().current, u"old.col");
}

TEST_F(SkinChoiceTest, OnlyBareFileNamesAreJoinedToTheFolder) {
  // A package outside the skin folder that a path in the setting would reach.
  platform::WriteFileBytes(dir_ / "outside.col", test::MinimalSkin("外面"));
  // One name for each separator: slash, backslash and drive colon. Joined to the skin folder,
  // "../outside.col" would lead to the package just written.
  for (std::u16string_view name : {u"../outside.col", u"..\\outside.col", u"C:outside.col"}) {
    SetNames(name, u"");
    EXPECT_EQ(LoadedName(), u"内置") << platform::Utf16ToUtf8(name);
  }
  // Two dots in a row are refused even inside a name, as in "x..col", while an extension is not
  // required.
  const struct {
    std::u16string_view name;
    bool bare;
  } cases[] = {{u"a.col", true},   {u"四君子-兰2.col", true},
               {u"", false},       {u".", false},
               {u"..", false},     {u"a/b.col", false},
               {u"a\\b", false},   {u"c:x", false},
               {u"x..col", false}, {u"切换", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsBareSkinFileName(c.name), c.bare) << platform::Utf16ToUtf8(c.name);
  }
}

TEST_F(SkinChoiceTest, ReloadOnlyWhenTheChosenNameChanged) {
  AddSkin(u"a.col");
  AddSkin(u"b.col");
  SetNames(u"a.col", u"");
  SkinPackage p;
  ASSERT_TRUE(LoadSkin(Sources(), &p));
  settings::SkinGroupWriter w(group_.data());
  w.Set(settings::skin_field::kStatusBarX, 40);
  w.Set(settings::skin_field::kStatusBarY, 50);
  // Differs from the current name only in case, which counts as the same skin: no reload, and the
  // bar position stays at 40.
  SetNames(u"A.COL", u"a.col");
  EXPECT_FALSE(ReloadSkinIfChanged(Sources(), &p));
  EXPECT_EQ(w.View().GetSigned(settings::skin_field::kStatusBarX), 40);
  // Now the chosen and current names really differ, so the package is replaced.
  SetNames(u"b.col", u"a.col");
  EXPECT_TRUE(ReloadSkinIfChanged(Sources(), &p));
  EXPECT_EQ(p.description.info.name, u"b.col");
  // The status bar is placed afresh for the new skin.
  EXPECT_EQ(w.View().GetSigned(settings::skin_field::kStatusBarX), -1);
  EXPECT_EQ(w.View().GetSigned(settings::skin_field::kStatusBarY), -1);
}

TEST(SkinMenuTest, ChosenSkinIsMatchedByFileName) {
  EXPECT_TRUE(IsChosenSkin(u"C:\\k\\davurivir\\A.col", u"a.COL"));
  // "ba.col" ends in "a.col", so comparing only the end of the path would match wrongly; the whole
  // last part must be equal.
  EXPECT_FALSE(IsChosenSkin(u"C:\\k\\davurivir\\ba.col", u"a.col"));
  // The built-in path is not matched by an empty choice.
  EXPECT_FALSE(IsChosenSkin(u"fromResource", u""));
}

TEST_F(SkinChoiceTest, ListSkinsKeepsLoadableOnesInOrderWithoutImages) {
  AddSkin(u"z.col");
  AddSkin(u"bad.col", false);
  AddSkin(u"a.col");
  // The broken package is dropped without a gap, and the built-in skin is not added while others
  // load.
  const std::vector<SkinPackage> skins = ListSkins(Sources());
  ASSERT_EQ(skins.size(), 2u);
  EXPECT_EQ(skins[0].description.info.name, u"z.col");
  EXPECT_EQ(skins[1].description.info.name, u"a.col");
  // The list carries descriptions only; a skin's images need a real load.
  EXPECT_TRUE(skins[0].images.backgrounds[0].Empty());

  // The files remain on disk, so the single built-in entry comes from the empty listing alone.
  g_listing.clear();
  const std::vector<SkinPackage> none = ListSkins(Sources());
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].path, kBuiltInSkinPath);
}

TEST_F(SkinChoiceTest, RealFolderListingSeesFilesOnly) {
  AddSkin(u"a.col");
  // A folder whose name would pass as a skin file; the real listing must leave it out.
  platform::CreateDirectories(dir_ / "davurivir" / "folder.col");
  const std::vector<std::u16string> names = ListSkinFolder(dir_ / "davurivir");
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a.col"}));
}

}  // namespace
}  // namespace kal::ui
