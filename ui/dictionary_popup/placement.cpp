// Where the popup opens beside the candidate window.
#include "ui/dictionary_popup/dictionary_popup.h"

namespace kal::ui {

SkinPoint PlaceDictionaryPopup(const PopupPlacementInput& in) {
  const SkinRect& c = in.candidate;
  SkinPoint p;
  if (in.horizontal) {
    p.x = c.left + in.slotText.x - 10;
    p.y = c.bottom < in.workArea.bottom / 2 ? c.bottom + 5 : c.top - 165;
  } else {
    p.y = c.top + in.slotText.y - 10;
    p.x = c.right < in.workArea.right * 4 / 5 ? c.right + 5 : c.left - 135;
  }
  return p;
}

}  // namespace kal::ui
