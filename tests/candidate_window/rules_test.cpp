// When the window stays hidden, which layout it uses, and its fonts.
#include <gtest/gtest.h>

#include "tests/candidate_window/fixture.h"

namespace kal::ui::test {
namespace {

TEST(CandidateWindowRules, HiddenRules) {
  // Code without candidates is enough to show the window only where it is drawn there: under IMM32
  // and in the TsfClassic style. The ambiguous-only setting hides a single candidate under TSF,
  // but not in association state. Hiding the embedded first candidate matters only in the TsfFirst
  // style, where a lone candidate leaves nothing to show.
  struct Case {
    const char* name;
    bool tsf;
    CompositionStyle style;
    bool hide, onlyAmbiguous, hideFirst, association;
    int count, onPage;
    std::u16string composition;
    bool hidden;
  } cases[] = {
      {"shown: IMM32 page", false, CompositionStyle::Ime, false, false, false, false, 2, 2, u"a",
       false},
      {"隐藏候选窗口", false, CompositionStyle::Ime, true, false, false, false, 2, 2, u"a", true},
      {"IMM32 code only: merged", false, CompositionStyle::Ime, false, false, false, false, 0, 0,
       u"a", false},
      {"nothing at all", false, CompositionStyle::Ime, false, false, false, false, 0, 0, u"", true},
      {"TSF code not in the window", true, CompositionStyle::TsfCode, false, false, false, false, 0,
       0, u"a", true},
      {"TSF classic code only", true, CompositionStyle::TsfClassic, false, false, false, false, 0,
       0, u"a", false},
      {"仅重码 one candidate", true, CompositionStyle::TsfCode, false, true, false, false, 1, 1,
       u"a", true},
      {"仅重码 in association", true, CompositionStyle::TsfCode, false, true, false, true, 1, 1,
       u"a", false},
      {"仅重码 two candidates", true, CompositionStyle::TsfCode, false, true, false, false, 2, 2,
       u"a", false},
      {"仅重码 under IMM32", false, CompositionStyle::Ime, false, true, false, false, 1, 1, u"a",
       false},
      {"embedded first hidden", true, CompositionStyle::TsfFirst, false, false, true, false, 1, 1,
       u"a", true},
      {"embedded first kept", true, CompositionStyle::TsfFirst, false, false, false, false, 1, 1,
       u"a", false},
      {"hide first, other style", true, CompositionStyle::TsfCode, false, false, true, false, 1, 1,
       u"a", false},
  };
  for (const Case& c : cases) {
    // Filled field by field, so that each row fixes the counts itself; the slots hold no text.
    CandidateWindowInput in;
    in.state.tsf = c.tsf;
    in.settings.style = c.style;
    in.settings.hideWindow = c.hide;
    in.settings.onlyWhenAmbiguous = c.onlyAmbiguous;
    in.settings.hideEmbeddedFirst = c.hideFirst;
    in.state.association = c.association;
    in.state.candidateCount = c.count;
    in.state.onPage = c.onPage;
    in.state.composition = c.composition;
    EXPECT_EQ(CandidateWindowStaysHidden(in), c.hidden) << c.name;
    SkinPackage skin = TestSkin();
    FakePainter painter;
    // The layout must reach the same verdict as the rule function, so that a caller asking either
    // one gets the same answer.
    EXPECT_EQ(LayoutCandidateWindow(in, skin, painter).Hidden(), c.hidden) << c.name;
  }
}

TEST(CandidateWindowRules, MergedAndLayoutKinds) {
  // Merged means that the code line shares the window with the candidates. It needs a composition,
  // and under TSF also the classic style, so clearing the composition ends it even there.
  CandidateWindowInput in = Input(u"a", {u"甲"});
  EXPECT_TRUE(IsMerged(in));
  in.state.tsf = true;
  EXPECT_FALSE(IsMerged(in));
  in.settings.style = CompositionStyle::TsfClassic;
  EXPECT_TRUE(IsMerged(in));
  in.state.composition.clear();
  EXPECT_FALSE(IsMerged(in));
  // Rows and columns share the vertical layout kinds; only the merged flag chooses between the
  // two.
  EXPECT_EQ(ChooseLayoutKind(true, Arrangement::VerticalColumns), kMergedVertical);
  EXPECT_EQ(ChooseLayoutKind(false, Arrangement::VerticalRows), kEmbeddedVertical);
  EXPECT_EQ(ChooseLayoutKind(false, Arrangement::Horizontal), kEmbeddedHorizontal);
}

TEST(CandidateWindowRules, FontsFromTheSkinOrTheSettings) {
  const SkinPackage skin = TestSkin();
  // A null pointer means no custom fonts, so every value comes from the skin.
  CandidateFonts f = ChooseCandidateFonts(skin.description.text, nullptr, Arrangement::Horizontal);
  EXPECT_EQ(f.candidate.face, u"宋体");
  EXPECT_EQ(f.code.height, -16);
  EXPECT_FALSE(f.verticalCandidate);
  CustomFonts custom;
  custom.candidate.face = u"黑体";
  custom.candidate.height = -24;
  // Custom fonts are merged value by value. A colour of -1 and a weight or height of 0 mean unset,
  // so the face and height given here win while the colour falls back to the skin's and the weight
  // ends up as 400.
  custom.candidate.color = -1;
  custom.candidate.weight = 0;
  custom.code.color = -1;
  custom.code.weight = 0;
  custom.code.height = 0;
  f = ChooseCandidateFonts(skin.description.text, &custom, Arrangement::VerticalColumns);
  EXPECT_EQ(f.candidate.face, u"黑体");
  EXPECT_EQ(f.candidate.height, -24);
  EXPECT_EQ(f.candidate.color, kCandidateColor);  // unset: the skin's
  EXPECT_EQ(f.candidate.weight, 400);
  // The custom code font names no face, so the skin's stays.
  EXPECT_EQ(f.code.face, u"Fixedsys");
  // Only the column arrangement asks for the vertical candidate font; the horizontal one above
  // does not.
  EXPECT_TRUE(f.verticalCandidate);
}

}  // namespace
}  // namespace kal::ui::test
