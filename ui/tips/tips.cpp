// Tip texts, sizes, the mode tip's place and the close timer.
#include "ui/tips/tips.h"

#include <algorithm>

namespace kal::ui {

std::u16string TipText(std::u16string_view text) {
  size_t n = std::min(text.size(), kMaxTipChars);
  // If unit 127 of a longer text is a high surrogate, its partner would be cut off, so 126 units
  // are kept.
  if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return std::u16string(text.substr(0, n));
}

SkinPoint TipSize(int textWidth, int textHeight) { return {textWidth + 20, textHeight + 10}; }

SkinPoint PlaceModeTip(std::optional<SkinPoint> caret, const SkinRect& area) {
  SkinPoint p = caret ? SkinPoint{caret->x + 10, caret->y + 32}
                      : SkinPoint{area.right - 64, area.bottom - 64};
  // With bottom 1040 and caret y 1000, p.y is 1032; 1064 passes the bottom, so the tip goes to
  // 966, above the caret.
  if (area.bottom < p.y + 32) p.y -= 66;
  if (area.right < p.x + 74) p.x = area.right - 74;
  if (p.x < 0) p.x = 0;
  if (p.y < 0) p.y = 0;
  return p;
}

std::u16string_view ModeTipForCommand(int command) {
  switch (command) {
    case 8193:
      return u"全";
    case 8194:
      return u"半";
    case 8195:
    case 8199:
      return u".,";
    case 8196:
      return u"。，";
    default:
      return {};
  }
}

bool TipTimer::Tick() {
  // Five ticks only count and the sixth returns true: 6 x 500 ms is three seconds.
  if (ticks >= 5) return true;
  ++ticks;
  return false;
}

}  // namespace kal::ui
