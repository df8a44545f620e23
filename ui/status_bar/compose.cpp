// The bar's image: the background with the alpha marker, the buttons by state, the alpha fix.
#include "ui/status_bar/status_bar.h"

namespace kal::ui {

bool ComposeStatusWindow(const StatusWindowLayout& layout, const SkinPackage& skin,
                         const PixelSurface& surface) {
  if (layout.Empty() || !surface.pixels || surface.width != layout.width ||
      surface.height != layout.height) {
    return false;
  }
  const SkinImage& bar = *layout.background;
  const size_t count = static_cast<size_t>(layout.width) * layout.height;
  if (bar.width != layout.width || bar.height != layout.height || bar.pixels.size() < count * 4) {
    return false;
  }
  CopyBackground(bar, surface);
  for (const ButtonItem& b : layout.items) {
    if (!b.item.Shown()) continue;
    const SkinImage* image = ButtonImageForItemState(skin.images, b.image, b.item.state);
    if (image && !image->Empty() &&
        image->pixels.size() >= static_cast<size_t>(image->width) * image->height * 4) {
      BlendButton(*image, b.item.x, b.item.y, surface);
    }
  }
  // A pixel no button touched, or one left more transparent than the bar, takes the bar's alpha
  // (its colour is premultiplied already); one painted with alpha 0 is opaque.
  const uint8_t* src = bar.pixels.data();
  uint8_t* dst = surface.pixels;
  for (size_t i = 0; i < count; ++i, src += 4, dst += 4) {
    if (dst[3] == 0) {
      dst[3] = 255;
    } else if (dst[3] == 255 || dst[3] < src[3]) {
      dst[3] = src[3];
    }
  }
  return true;
}

}  // namespace kal::ui
