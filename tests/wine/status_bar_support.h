// The status bar as the Wine tests look at it: an item on the screen compared with the same
// bar composed here from the module's skin for the modes and mouse marks it should show.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "tests/wine/desktop_support.h"
#include "ui/skin.h"
#include "ui/status_bar/status_bar.h"

namespace kal::wine_test {

// Whether the screen under `item` of the bar at `bar` is the bar composed for `state` and
// `marks`: its premultiplied colours over the black root, within 2 per channel.
inline bool ShowsStatusItem(const RECT& bar, const ui::SkinPackage& skin,
                            const ui::StatusBarState& state, const ui::ItemMarks& marks,
                            ui::StatusItem item) {
  const ui::StatusWindowLayout layout = ui::LayoutStatusWindow(state, skin, marks);
  if (layout.Empty() || layout.width != bar.right - bar.left ||
      layout.height != bar.bottom - bar.top) {
    return false;
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(layout.width) * layout.height * 4);
  const ui::PixelSurface surface{pixels.data(), layout.width, layout.height};
  if (!ui::ComposeStatusWindow(layout, skin, surface)) return false;
  const ScreenCapture shot = CaptureScreen(bar);
  const ui::WindowItem& place = layout.items[item].item;
  if (!place.Shown() || place.width <= 0 || place.height <= 0) return false;
  for (int y = place.y; y < place.y + place.height; ++y) {
    for (int x = place.x; x < place.x + place.width; ++x) {
      int got[3];
      shot.At(x, y, got);
      const uint8_t* want = surface.At(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(got[c] - want[c]) > 2) return false;
      }
    }
  }
  return true;
}

}  // namespace kal::wine_test
