// What lies under a point of the window.
#include "ui/candidate_window/candidate_window.h"

namespace kal::ui {

namespace {

// Resolves a window point to an item id, trying the buttons first, then the slots' highlight
// rectangles, then the background. PageSlotOfItem turns a slot's id into a position counted from
// 1, with 0 for an id that is no slot or whose word is not shown. ButtonDisplacement compares two
// layouts to tell how far a button moved.
bool Inside(const SkinRect& r, SkinPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

int HitTest(const CandidateWindowLayout& layout, SkinPoint point) {
  // Coordinate 0 counts as outside, so the window's left column and top row hit nothing.
  if (point.x <= 0 || point.x >= layout.width || point.y <= 0 || point.y >= layout.height) {
    return kHitNothing;
  }
  for (const ButtonItem& button : layout.buttons) {
    if (button.item.Shown() && Inside(button.item.Rect(), point)) return button.item.id;
  }
  for (int i = 0; i < kCandidateSlots; ++i) {
    if (Inside(layout.highlight[i], point)) return kFirstSlotId + i;
  }
  return kHitBackground;
}

std::optional<SkinPoint> ButtonDisplacement(const CandidateWindowLayout& before,
                                            const CandidateWindowLayout& after, int id) {
  for (int b = 0; b < kCandidateButtonCount; ++b) {
    const WindowItem& was = before.buttons[b].item;
    const WindowItem& now = after.buttons[b].item;
    if (was.id != id) continue;
    if (!was.Shown() || !now.Shown() || after.Hidden()) return std::nullopt;
    return SkinPoint{now.x - was.x, now.y - was.y};
  }
  return std::nullopt;
}

int PageSlotOfItem(const CandidateWindowLayout& layout, int id) {
  const int slot = id - kFirstSlotId;
  if (slot < 0 || slot >= kCandidateSlots || !layout.slots[slot].word.Shown()) return 0;
  return slot + 1;
}

}  // namespace kal::ui
