// Placement tables over given work areas.
#include <gtest/gtest.h>

#include "tests/candidate_window/fixture.h"

namespace kal::ui::test {
namespace {

// The work area used by most rows, with its origin at 0, 0.
constexpr SkinRect kScreen{0, 0, 1280, 800};

TEST(CandidatePlacement, Table) {
  // Each row places a 200 by 50 window. By the caret it goes 23 below: 200 gives 223. At 770 the
  // bottom would be 843, past 800, so it flips above to 770 - 50 = 720. Beside the status bar it
  // keeps a gap of 5: right of it at 215 + 5 = 220 with the bottoms level, or left of it at 1100 -
  // 5 - 200 = 895.
  struct Case {
    const char* name;
    PlacementMode mode;
    bool tsf;
    SkinRect area;
    SkinPoint caret;
    SkinRect status;
    // In Fixed mode 0, 0 means that nothing is stored yet. The window then goes to the bottom
    // corner away from the status bar: x 1080 when the bar is on the left, x 0 when it is on the
    // right.
    SkinPoint stored;
    SkinPoint expected;
    // Empty for the two follow modes, which store nothing. Fixed mode hands back the position
    // after clamping, so a stored 1200, 780 is replaced by 1080, 750.
    std::optional<SkinPoint> storedAfter;
  } cases[] = {
      {"below the caret",
       PlacementMode::FollowCaret,
       false,
       kScreen,
       {100, 200},
       {},
       {},
       {100, 223},
       {}},
      {"flip above near the bottom",
       PlacementMode::FollowCaret,
       false,
       kScreen,
       {100, 770},
       {},
       {},
       {100, 720},
       {}},
      {"kept left of the right edge",
       PlacementMode::FollowCaret,
       false,
       kScreen,
       {1200, 200},
       {},
       {},
       {1080, 223},
       {}},
      {"TSF embedded offset",
       PlacementMode::FollowCaret,
       true,
       kScreen,
       {100, 200},
       {},
       {},
       {105, 220},
       {}},
      {"second monitor",
       PlacementMode::FollowCaret,
       false,
       {1280, 0, 2560, 1000},
       {1300, 500},
       {},
       {},
       {1300, 523},
       {}},
      {"raised to the work area",
       PlacementMode::FollowCaret,
       false,
       {0, 40, 1280, 800},
       {-30, 0},
       {},
       {},
       {0, 40},
       {}},
      {"status bottom left",
       PlacementMode::FollowStatus,
       false,
       kScreen,
       {},
       {100, 700, 215, 726},
       {},
       {220, 676},
       {}},
      {"status in the right fifth",
       PlacementMode::FollowStatus,
       false,
       kScreen,
       {},
       {1100, 10, 1215, 36},
       {},
       {895, 10},
       {}},
      {"fixed, none stored",
       PlacementMode::Fixed,
       false,
       kScreen,
       {},
       {100, 700, 215, 726},
       {0, 0},
       {1080, 750},
       SkinPoint{1080, 750}},
      {"fixed, none stored, status right",
       PlacementMode::Fixed,
       false,
       kScreen,
       {},
       {1100, 700, 1215, 726},
       {0, 0},
       {0, 750},
       SkinPoint{0, 750}},
      {"fixed, stored beyond the edge",
       PlacementMode::Fixed,
       false,
       kScreen,
       {},
       {},
       {1200, 780},
       {1080, 750},
       SkinPoint{1080, 750}},
      {"fixed, stored left of the area",
       PlacementMode::Fixed,
       false,
       kScreen,
       {},
       {},
       {-50, 10},
       {0, 10},
       SkinPoint{0, 10}},
      {"fixed, stored inside",
       PlacementMode::Fixed,
       false,
       kScreen,
       {},
       {},
       {300, 400},
       {300, 400},
       SkinPoint{300, 400}},
  };
  for (const Case& c : cases) {
    PlacementInput in;
    in.mode = c.mode;
    in.tsf = c.tsf;
    in.workArea = c.area;
    in.caret = c.caret;
    in.status = c.status;
    in.storedFixed = c.stored;
    // Set for every row but applied only under TSF, where 100, 223 becomes 105, 220.
    in.embeddedOffset = {5, -3};
    in.width = 200;
    in.height = 50;
    const Placement p = PlaceCandidateWindow(in);
    EXPECT_EQ(p.position, c.expected) << c.name;
    EXPECT_EQ(p.storeFixed, c.storedAfter) << c.name;
  }
}

TEST(CandidatePlacement, ReferencePointByMode) {
  PlacementInput in;
  in.caret = {10, 20};
  in.status = {300, 400, 415, 426};
  in.storedFixed = {7, 8};
  // The mode is still the default here, which follows the caret.
  EXPECT_EQ(PlacementReference(in), (SkinPoint{10, 20}));
  in.mode = PlacementMode::FollowStatus;
  // For the status bar the reference is its top left corner.
  EXPECT_EQ(PlacementReference(in), (SkinPoint{300, 400}));
  in.mode = PlacementMode::Fixed;
  EXPECT_EQ(PlacementReference(in), (SkinPoint{7, 8}));
}

}  // namespace
}  // namespace kal::ui::test
