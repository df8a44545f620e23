/*
 * Holds the fixed layout of the soft keyboard window, in client coordinates, and translates both
 * ways: a hit code to its rectangle for drawing, and a point to its hit code for the mouse. Both
 * directions read the same tables, so moving a key takes one edit here. A key's number is its
 * index in the table, running left to right and row by row, and the legends and labels rely on
 * that order.
 */
#include <array>

#include "ui/soft_keyboard/soft_keyboard.h"

namespace kal::ui {

namespace {

// clang-format off
constexpr std::array<Rect, engine::kSoftKeyCount> kKeys = {{
    // top 22, bottom 49: keys 0-13
    {3, 22, 30, 49}, {32, 22, 59, 49}, {61, 22, 88, 49}, {90, 22, 117, 49}, {119, 22, 146, 49},
    {148, 22, 175, 49}, {177, 22, 204, 49}, {206, 22, 233, 49}, {235, 22, 262, 49},
    {264, 22, 291, 49}, {293, 22, 320, 49}, {322, 22, 349, 49}, {351, 22, 378, 49},
    {380, 22, 435, 49},
    // top 51, bottom 78: keys 14-27
    {3, 51, 44, 78}, {46, 51, 73, 78}, {75, 51, 102, 78}, {104, 51, 131, 78},
    {133, 51, 160, 78}, {161, 51, 189, 78}, {191, 51, 218, 78}, {220, 51, 247, 78},
    {249, 51, 276, 78}, {277, 51, 305, 78}, {307, 51, 334, 78}, {336, 51, 363, 78},
    {365, 51, 393, 78}, {394, 51, 435, 78},
    // top 80, bottom 107: keys 28-40
    {3, 80, 58, 107}, {60, 80, 87, 107}, {89, 80, 116, 107}, {118, 80, 145, 107},
    {146, 80, 174, 107}, {175, 80, 203, 107}, {205, 80, 232, 107}, {234, 80, 261, 107},
    {262, 80, 290, 107}, {291, 80, 319, 107}, {321, 80, 348, 107}, {349, 80, 377, 107},
    {380, 80, 435, 107},
    // top 109, bottom 136: keys 41-51
    {3, 109, 72, 136}, {73, 109, 101, 136}, {103, 109, 130, 136}, {132, 109, 159, 136},
    {161, 109, 187, 136}, {190, 109, 216, 136}, {219, 109, 246, 136}, {248, 109, 275, 136},
    {277, 109, 304, 136}, {306, 109, 333, 136}, {335, 109, 362, 136},
    // top 138, bottom 165: keys 52-59
    {3, 138, 30, 165}, {32, 138, 59, 165}, {61, 138, 88, 165}, {91, 138, 258, 165},
    {261, 138, 288, 165}, {290, 138, 317, 165}, {319, 138, 346, 165}, {348, 138, 375, 165},
}};
// clang-format on

constexpr Rect kMenuButton{2, 2, 20, 19};
constexpr Rect kCloseButton{413, 2, 432, 19};
constexpr Rect kWindow{0, 0, kSoftKeyboardWidth, kSoftKeyboardHeight};

}  // namespace

// Takes key numbers and the two title button codes; any other value gives a default Rect.
Rect SoftKeyRect(int hit) {
  if (hit >= 0 && hit < engine::kSoftKeyCount) return kKeys[hit];
  if (hit == kHitMenu) return kMenuButton;
  if (hit == kHitClose) return kCloseButton;
  return {};
}

// The keys with the legends Ctrl (52, 59) and Alt (54, 56): they are drawn, but the hit test never
// reports them.
bool IsInactiveSoftKey(int key) { return key == 52 || key == 54 || key == 56 || key == 59; }

int HitTestSoftKeyboard(Point client) {
  if (!kWindow.Contains(client)) return kSoftHitNothing;
  for (int key = 0; key < engine::kSoftKeyCount; ++key) {
    // An inactive key answers like a point outside the window, so it gets neither a hover frame
    // nor a press.
    if (kKeys[key].Contains(client)) return IsInactiveSoftKey(key) ? kSoftHitNothing : key;
  }
  if (kMenuButton.Contains(client)) return kHitMenu;
  if (kCloseButton.Contains(client)) return kHitClose;
  // Inside the window but on no key or button, such as (31, 30) in the gap between keys 0 and 1.
  return kSoftHitBackground;
}

}  // namespace kal::ui
