// The skins the build generates: the built-in one holds exactly the values and image set the
// module promises, and every shipped one loads.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "ui/skin.h"

namespace kal::ui {
namespace {

// Reads the packages the build produced and checks them through ReadSkinPackage, without choosing
// a skin or touching settings. The built-in package comes from memory and is compared value by
// value: texts, layouts, then images. The installed ones are read from the skins folder under the
// test binary directory, so the build must have generated them before these tests run; for those,
// only loading and the menu button's images are checked.
const std::filesystem::path kSkins = std::filesystem::path(KAL_TEST_BINARY_DIR) / "skins";

TEST(ShippedSkinsTest, BuiltInPackageHasItsValues) {
  SkinPackage p;
  const SkinLoadResult r = ReadSkinPackage(BuiltInSkinPackage(), kBuiltInSkinPath, &p);
  // A failed read ends the test here with its reason, since everything below looks into p.
  ASSERT_EQ(r.status, kSkinLoaded) << r.reason;
  const SkinDescription& d = p.description;
  EXPECT_EQ(d.info.name, u"青禾默认");
  EXPECT_EQ(d.text.codeFont.face, u"Fixedsys");
  EXPECT_EQ(d.text.candidateFont.face, u"宋体");
  for (const SkinFont* f : {&d.text.codeFont, &d.text.candidateFont}) {
    EXPECT_EQ(f->size, -16);
    EXPECT_EQ(f->weight, 400);
    EXPECT_EQ(f->color, 0);
  }
  // Equals -2147483648 + 505: the top bit set, with 505 in the low bits.
  EXPECT_EQ(d.text.indexColor, -2147483143);
  // The top bit alone. It is written as a subtraction because 2147483648 does not fit in an int,
  // so negating that literal would not give an int.
  EXPECT_EQ(d.text.hintColor, -2147483647 - 1);
  EXPECT_EQ(d.text.firstColor, 16777215);
  EXPECT_EQ(d.text.firstBackground, 14913869);
  EXPECT_EQ(d.text.temporaryWordColor, 15859967);
  EXPECT_EQ(d.text.userWordColor, 14883343);
  EXPECT_EQ(d.text.hoverColor, 0);
  EXPECT_EQ(d.text.hoverBackground, 15445370);
  EXPECT_EQ(d.text.codeLimit, 60);
  EXPECT_EQ(d.text.candidateLimit, 16);

  const StatusBarLayout& s = d.statusBar;
  EXPECT_EQ(s.chineseEnglish, (SkinPoint{10, 3}));
  EXPECT_EQ(s.fullHalf, (SkinPoint{30, 3}));
  EXPECT_EQ(s.punctuation, (SkinPoint{50, 3}));
  EXPECT_EQ(s.softKeyboard, (SkinPoint{70, 3}));
  EXPECT_EQ(s.menu, (SkinPoint{90, 3}));
  // These four items have no place on the bar; {-1, -1} marks that. Images may still exist for
  // them, as the button checks below show for extension1.
  for (const SkinPoint* hidden :
       {&s.logo, &s.extension1, &s.extension2, &s.simplifiedTraditional}) {
    EXPECT_EQ(*hidden, (SkinPoint{-1, -1}));
  }
  EXPECT_EQ(s.defaultPosition, 6);
  // Each candidate layout must agree on these values. For punctuation and fullHalf only the sign
  // of x matters, so any negative x passes.
  for (const CandidateLayout& l : d.candidate) {
    EXPECT_EQ(l.indexSuffix, u'.');
    EXPECT_EQ(l.rightMargin, 20);
    EXPECT_EQ(l.embeddedOffset, (SkinPoint{0, 0}));
    EXPECT_LT(l.punctuation.x, 0);
    EXPECT_LT(l.fullHalf.x, 0);
    // The page buttons sit right of the stretch band, so they follow the right edge.
    EXPECT_GT(l.previousPage.x, l.stretchX2);
  }

  // Width and height are packed into a SkinPoint so one comparison checks both.
  const auto size = [&](SkinBackground b) {
    return SkinPoint{p.images.backgrounds[b].width, p.images.backgrounds[b].height};
  };
  // The bar items start at x = 10, 30, 50, 70 and 90, so a width of 115 leaves 25 pixels from the
  // start of the menu button to the edge.
  EXPECT_EQ(size(kBarBackground), (SkinPoint{115, 26}));
  EXPECT_EQ(size(kMergedHorizontalBackground), (SkinPoint{50, 50}));
  EXPECT_EQ(size(kMergedVerticalBackground), (SkinPoint{50, 50}));
  EXPECT_EQ(size(kEmbeddedHorizontalBackground), (SkinPoint{50, 24}));
  EXPECT_EQ(size(kEmbeddedVerticalBackground), (SkinPoint{50, 24}));

  const auto has = [&](SkinButton b, SkinImageState st) {
    return !p.images.buttons[b][st].Empty();
  };
  // Buttons with three images: the disabled one must be absent. The printed number tells which
  // button failed, but not which of the three states.
  for (SkinButton b : {kChineseButton, kEnglishButton, kCapsLockButton, kChinesePunctButton,
                       kEnglishPunctButton, kFullWidthButton, kHalfWidthButton, kKeyboardOffButton,
                       kKeyboardOnButton, kMenuButton, kSimplifiedButton, kTraditionalButton}) {
    EXPECT_TRUE(has(b, kImageNormal) && has(b, kImageHover) && has(b, kImagePressed)) << b;
    EXPECT_FALSE(has(b, kImageDisabled)) << b;
  }
  for (SkinButton b : {kPreviousPageButton, kNextPageButton, kExtension1Button}) {
    // Here the disabled state is needed too, so the loop covers each state; it counts in int
    // because an enum has no ++ of its own.
    for (int st = 0; st < kSkinImageStateCount; ++st) {
      EXPECT_TRUE(has(b, static_cast<SkinImageState>(st))) << b;
    }
  }
  EXPECT_FALSE(has(kFlagButton, kImageNormal));
  EXPECT_FALSE(has(kExtension2Button, kImageNormal));
}

TEST(ShippedSkinsTest, InstalledSkinsLoadAndHoverDiffersFromNormal) {
  for (const char* file : {"四君子-兰2.col", "夜色.col"}) {
    // The names are not plain ASCII; u8path reads them as UTF-8 even where the native narrow
    // encoding differs, as it can on Windows.
    const auto bytes =
        platform::ReadFileBytes(kSkins / "davurivir" / std::filesystem::u8path(file));
    ASSERT_TRUE(bytes) << file;
    SkinPackage p;
    // The path is arbitrary, as nothing here looks at p.path.
    const SkinLoadResult r = ReadSkinPackage(*bytes, u"x", &p);
    ASSERT_EQ(r.status, kSkinLoaded) << file << ": " << r.reason;
    EXPECT_NE(p.images.buttons[kMenuButton][kImageHover].pixels,
              p.images.buttons[kMenuButton][kImageNormal].pixels);
    EXPECT_NE(p.images.buttons[kMenuButton][kImagePressed].pixels,
              p.images.buttons[kMenuButton][kImageHover].pixels);
  }
}

}  // namespace
}  // namespace kal::ui
