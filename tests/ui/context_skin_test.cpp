// LoadSkin on an engine context: the program folder and the shared settings of the context.
#include "tests/engine/engine_fixture.h"
#include "tests/ui/skin_fixtures.h"
#include "ui/skin.h"

namespace kal::ui {
namespace {

// Runs LoadSkin on a real engine context rather than on hand-built sources. A test prepares the
// program folder first, then calls Open, then loads, and checks both the returned package and the
// skin names kept in the context's settings. SetUp writes a single word entry before each test
// body, so Open comes after it.
class ContextSkinTest : public engine::test::EngineTest {
 protected:
  void SetUp() override { WriteWords({{u"a", u"工"}}); }
  platform::Path SkinFolder() const { return dir.Path() / "program" / "davurivir"; }
};

TEST_F(ContextSkinTest, ShippedNameInTheProgramFolderIsLoadedAndRecorded) {
  ASSERT_TRUE(platform::CreateDirectories(SkinFolder()));
  ASSERT_TRUE(platform::WriteFileBytes(SkinFolder() / platform::PathFromUtf16(u"四君子-兰2.col"),
                                       test::MinimalSkin("兰")));
  Open();
  // The chosen name is already set right after Open, before any load, so LoadSkin has a file to
  // look for.
  EXPECT_EQ(SettingsOf(C()).Skin().Text(settings::skin_field::kSkinName), u"四君子-兰2.col");
  SkinPackage package;
  ASSERT_TRUE(LoadSkin(C(), &package));
  EXPECT_EQ(package.description.info.name, u"兰");
  EXPECT_EQ(SkinFileName(package.path), u"四君子-兰2.col");
  EXPECT_EQ(SettingsOf(C()).Skin().Text(settings::skin_field::kCurrentSkinName), u"四君子-兰2.col");
}

TEST_F(ContextSkinTest, NoSkinFolderGivesTheBuiltInSkin) {
  Open();
  // Remembered so that the check after the load holds whatever name Open put there.
  const std::u16string before = SettingsOf(C()).Skin().Text(settings::skin_field::kSkinName);
  SkinPackage package;
  ASSERT_TRUE(LoadSkin(C(), &package));
  EXPECT_EQ(package.path, kBuiltInSkinPath);
  EXPECT_EQ(package.description.info.name, u"青禾默认");
  EXPECT_EQ(SettingsOf(C()).Skin().Text(settings::skin_field::kSkinName), before);
}

}  // namespace
}  // namespace kal::ui
