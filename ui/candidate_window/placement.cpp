// Where the window goes on the screen: after the caret, beside the status bar, or at a fixed
// place, always inside the work area of the nearest monitor.
#include <algorithm>

#include "ui/candidate_window/candidate_window.h"

namespace kal::ui {

namespace {

// Computes the window's top left corner from the caret, the status bar or a stored position, then
// moves it into the work area. The left and top limits come last, so a window larger than the area
// starts at its corner. PlacementReference gives only the mode's anchor point, without fitting.
SkinPoint CaretPoint(const PlacementInput& in) {
  SkinPoint p = in.caret;
  if (in.tsf) {
    p.x += in.embeddedOffset.x;
    p.y += in.embeddedOffset.y;
  }
  return p;
}

int CaretHeight(const PlacementInput& in) { return in.caretBox.y > 0 ? in.caretBox.y : 21; }

}  // namespace

SkinPoint PlacementReference(const PlacementInput& input) {
  switch (input.mode) {
    case PlacementMode::FollowStatus:
      return {input.status.left, input.status.top};
    case PlacementMode::Fixed:
      return input.storedFixed;
    default:
      return CaretPoint(input);
  }
}

Placement PlaceCandidateWindow(const PlacementInput& in) {
  const SkinRect& area = in.workArea;
  const int w = in.width;
  const int h = in.height;
  Placement out;
  SkinPoint p;
  switch (in.mode) {
    case PlacementMode::FollowCaret: {
      const SkinPoint caret = CaretPoint(in);
      p = {caret.x, caret.y + CaretHeight(in) + 2};
      break;
    }
    case PlacementMode::FollowStatus: {
      const SkinRect& s = in.status;
      // The window goes to the right of the status bar while that ends within the first four
      // fifths: for area.right 1920 the limit is 1536.
      p.x = s.right < area.right * 4 / 5 ? s.right + 5 : s.left - w - 5;
      const int middle = area.top + (area.bottom - area.top) / 2;
      p.y = s.bottom > middle ? s.bottom - h : s.top;
      break;
    }
    case PlacementMode::Fixed: {
      // A stored position of 0, 0 counts as not set and selects a default at the bottom.
      if (in.storedFixed.x == 0 && in.storedFixed.y == 0) {
        p.x = in.status.right < area.right * 4 / 5 ? area.right - w : 0;
        p.y = area.bottom - h;
      } else {
        p = in.storedFixed;
        p.x = std::min(p.x, area.right - w);
        p.y = std::min(p.y, area.bottom - h);
      }
      p.x = std::max(p.x, area.left);
      p.y = std::max(p.y, area.top);
      out.storeFixed = p;
      break;
    }
  }
  if (p.x + w > area.right) p.x = area.right - w;
  if (p.y + h > area.bottom) {
    // Flips the window above the caret: with the caret at 1000, a caret height of 20 and a window
    // 100 high, 1022 becomes 900.
    p.y -= CaretHeight(in) + h + 2;
    if (p.y + h > area.bottom) p.y = area.bottom - h;
  }
  p.x = std::max(p.x, area.left);
  p.y = std::max(p.y, area.top);
  out.position = p;
  return out;
}

}  // namespace kal::ui
