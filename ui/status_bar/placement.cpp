// Where the bar goes: a corner or edge of the primary work area until it has been placed, then
// the saved position; always inside the work area, and the result is what gets saved.
#include "ui/status_bar/status_bar.h"

namespace kal::ui {

bool StatusPositionSaved(SkinPoint saved) { return saved.x >= 0 && saved.y >= 0; }

SkinPoint PlaceStatusWindow(const StatusPlacementInput& in) {
  const int w = in.width;
  const int h = in.height;
  if (StatusPositionSaved(in.saved)) return KeepInsideArea(in.saved, w, h, in.nearestArea);
  const SkinRect& a = in.primaryArea;
  const int left = a.left;
  const int centre = a.left + (a.right - a.left - w) / 2;
  const int right = a.right - w;
  const int top = a.top;
  const int bottom = a.bottom - h;
  SkinPoint p;
  switch (in.defaultPosition) {
    case 1:
      p = {left, top};
      break;
    case 2:
      p = {centre, top};
      break;
    case 3:
      p = {right, top};
      break;
    case 4:
      p = {left, bottom};
      break;
    case 5:
      p = {centre, bottom};
      break;
    default:
      p = {right, bottom};
      break;
  }
  return KeepInsideArea(p, w, h, a);
}

SkinPoint ReadStatusPosition(const settings::SkinGroup& skin) {
  if (!skin.IsBound()) return kStatusNotPlaced;
  return {static_cast<int>(skin.GetSigned(settings::skin_field::kStatusBarX)),
          static_cast<int>(skin.GetSigned(settings::skin_field::kStatusBarY))};
}

void WriteStatusPosition(const settings::SkinGroupWriter& skin, SkinPoint position) {
  if (!skin.IsBound()) return;
  skin.Set(settings::skin_field::kStatusBarX, static_cast<uint32_t>(position.x));
  skin.Set(settings::skin_field::kStatusBarY, static_cast<uint32_t>(position.y));
}

}  // namespace kal::ui
