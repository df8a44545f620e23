// What the window reads from a real engine context: the page, its colours' sources, hints,
// modes and settings; the settings' fonts and the stored fixed position.
#include <gtest/gtest.h>

#include "engine/context_resources.h"
#include "settings/settings_fields.h"
#include "tests/engine/engine_fixture.h"
#include "ui/candidate_window/candidate_window.h"

namespace kal::engine::test {
namespace {

namespace sf = settings::layout::skin_flags;
namespace opt = settings::layout::options;
using ui::CandidateInputFromContext;

// The three records share the code prefix wq, so typing wq brings two exact matches and one longer
// code onto the same page. Their categories differ because the page test expects the category 2
// record to come back as a user word.
class CandidateInput : public EngineTest {
 protected:
  // The records are written before Open so that the engine starts with a table that already holds
  // them.
  void SetUp() override {
    WriteData({RecordWithFlags(u"wq", u"你", Category(1)),
               RecordWithFlags(u"wq", u"您", Category(2)),
               RecordWithFlags(u"wqa", u"低", Category(1))});
    Open();
  }
  settings::SkinGroupWriter Skin() { return SettingsOf(C()).WriteSkin(); }
};

TEST_F(CandidateInput, PageSourcesAndComposition) {
  SetCode(u"wq");
  BuildCompositionText(C());
  const ui::CandidateWindowInput in = CandidateInputFromContext(C(), {});
  EXPECT_EQ(in.state.composition, u"wq");
  EXPECT_EQ(in.state.compositionCursor, 2);
  ASSERT_EQ(in.state.onPage, 3);
  EXPECT_TRUE(in.state.firstPage);
  EXPECT_TRUE(in.state.lastPage);
  // Counts the sightings, since the check inside the loop would pass unnoticed if the word were
  // not on the page.
  int user = 0;
  for (int i = 0; i < in.state.onPage; ++i) {
    if (in.state.slots[i].text == u"您") {
      EXPECT_EQ(in.state.slots[i].source, ui::SlotSource::UserWord);
      ++user;
    }
    if (in.state.slots[i].text == u"低") {
      // The hint is the part of the code still to be typed: wqa without the typed wq leaves a.
      EXPECT_EQ(in.state.slots[i].hint, u"a");
    }
  }
  EXPECT_EQ(user, 1);
  EXPECT_FALSE(in.state.tsf);
  EXPECT_TRUE(CandidateInputFromContext(C(), {true}).state.tsf);
}

TEST_F(CandidateInput, SettingsAsPlainValues) {
  const settings::SkinGroupWriter skin = Skin();
  // Kept so that the later write can clear and set single bits and leave the other shipped flags
  // as they were.
  const uint32_t shipped = skin.View().Get(settings::skin_field::kSkinFlags);
  ui::CandidateWindowInput in = CandidateInputFromContext(C(), {});
  EXPECT_EQ(in.settings.arrangement, ui::Arrangement::Horizontal);  // shipped 横排
  EXPECT_TRUE(in.settings.showLabels);
  EXPECT_EQ(in.settings.placement, ui::PlacementMode::FollowCaret);

  // The input holds plain values taken at the time of the call, so it is read again after both
  // settings writes.
  skin.Set(settings::skin_field::kSkinFlags,
           (shipped & ~(sf::kListHorizontal | sf::kShowCandidateNumbers)) | sf::kListLeftVertical |
               sf::kRightToLeft);
  // The current options are read back and combined with the new bits, so the other options keep
  // their values.
  Ime().Set(settings::ime_field::kOptions,
            SettingsOf(C()).Ime().Get(settings::ime_field::kOptions) | opt::kCandidateFixed |
                opt::kHideCandidateWindow);
  in = CandidateInputFromContext(C(), {});
  EXPECT_EQ(in.settings.arrangement, ui::Arrangement::VerticalColumns);
  EXPECT_FALSE(in.settings.showLabels);
  EXPECT_TRUE(in.settings.rightToLeft);
  EXPECT_EQ(in.settings.placement, ui::PlacementMode::Fixed);
  EXPECT_TRUE(in.settings.hideWindow);
}

// The negative x has to survive storage, because Windows gives negative coordinates to monitors
// left of the primary one. Before anything is stored the position reads as (0, 0).
TEST_F(CandidateInput, FixedPositionIsStoredInTheSettings) {
  EXPECT_EQ(ui::StoredFixedPosition(C()), (ui::SkinPoint{0, 0}));
  ui::StoreFixedPosition(C(), {-20, 640});
  EXPECT_EQ(ui::StoredFixedPosition(C()), (ui::SkinPoint{-20, 640}));
}

TEST_F(CandidateInput, SettingsFontsOnlyWhenAskedFor) {
  namespace f = settings::skin_field;
  // Checked before the switch is turned on: with it off there is no font set at all, rather than
  // one filled with defaults.
  EXPECT_FALSE(ui::CustomFontsFromContext(C()).has_value());
  const settings::SkinGroupWriter skin = Skin();
  skin.Set(f::kCustomFonts, true);
  skin.SetText(f::kCandidateFontName, u"黑体");
  skin.Set(f::kCandidateFontSize, 20);
  skin.Set(f::kCandidateFontWeight, 700);
  skin.Set(f::kCandidateFontItalic, 1);
  skin.Set(f::kCandidateFontColour, 0x0000FF);
  const std::optional<ui::CustomFonts> fonts = ui::CustomFontsFromContext(C());
  ASSERT_TRUE(fonts.has_value());
  EXPECT_EQ(fonts->candidate.face, u"黑体");
  // The stored size 20 becomes height -20; in GDI a negative height sets the character height
  // rather than the cell height.
  EXPECT_EQ(fonts->candidate.height, -20);
  EXPECT_EQ(fonts->candidate.weight, 700);
  EXPECT_TRUE(fonts->candidate.italic);
  EXPECT_FALSE(fonts->candidate.underline);
  EXPECT_EQ(fonts->candidate.color, 0x0000FF);
  EXPECT_EQ(fonts->code.weight, 400);  // 0 is normal
}

}  // namespace
}  // namespace kal::engine::test
