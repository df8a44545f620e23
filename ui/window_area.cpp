// Keeping windows inside a monitor's work area.
#include <algorithm>

#include "ui/skin.h"

namespace kal::ui {

SkinPoint KeepInsideArea(SkinPoint p, int width, int height, const SkinRect& area) {
  p.x = std::max(p.x, area.left);
  p.y = std::max(p.y, area.top);
  if (p.x + width > area.right) p.x = area.right - width;
  if (p.y + height > area.bottom) p.y = area.bottom - height;
  return p;
}

}  // namespace kal::ui
