// Composes the window image: the stretched background premultiplied, with alpha 255 as the
// "untouched" marker; text and fills leave alpha 0 where they paint, which the alpha fix turns
// opaque; buttons are blended over the result.
#include <algorithm>
#include <cstring>

#include "ui/candidate_window/candidate_window.h"

namespace kal::ui {

namespace {

// Turns a finished layout into pixels in passes over one caller-owned surface, with the alpha byte
// as each pixel's state between passes. ComposeCandidateWindow stretches the skin background once
// and hands that same image to CopyBackground and FixAlpha, so both index identical pixels.
// Between them, Fill and the painter mark what they cover. Buttons follow the alpha fix because
// their blending mixes with final colours and writes its own alpha.
uint8_t Premultiply(uint8_t channel, uint8_t alpha) {
  return static_cast<uint8_t>((channel * alpha + 127) / 255);
}

}  // namespace

void CopyBackground(const SkinImage& background, const PixelSurface& surface) {
  const size_t count = static_cast<size_t>(surface.width) * surface.height;
  const uint8_t* src = background.pixels.data();
  uint8_t* dst = surface.pixels;
  for (size_t i = 0; i < count; ++i, src += 4, dst += 4) {
    const uint8_t a = src[3];
    dst[0] = Premultiply(src[0], a);
    dst[1] = Premultiply(src[1], a);
    dst[2] = Premultiply(src[2], a);
    dst[3] = 255;
  }
}

namespace {

// A rectangle wholly outside the surface comes back inverted, for example left 120 and right 100
// on a surface 100 wide; the loops in Fill then run zero times.
SkinRect Clip(const SkinRect& r, const PixelSurface& surface) {
  return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, surface.width),
          std::min(r.bottom, surface.height)};
}

// SkinColor holds red in its low byte while the surface stores blue first, so 0x0080FF is written
// as the bytes 0, 128, 255. The final 0 marks the pixel as painted for FixAlpha.
void Fill(const PixelSurface& surface, const SkinRect& rect, SkinColor color) {
  const SkinRect r = Clip(rect, surface);
  const uint8_t red = color & 0xFF;
  const uint8_t green = (color >> 8) & 0xFF;
  const uint8_t blue = (color >> 16) & 0xFF;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      uint8_t* p = surface.At(x, y);
      p[0] = blue;
      p[1] = green;
      p[2] = red;
      p[3] = 0;
    }
  }
}

void DrawItem(TextPainter& painter, const WindowItem& item) {
  if (!item.Shown() || !(item.drawFlags & kDrawText) || item.text.empty()) return;
  // The colour arrays have entries for states 0 to 3 only, so any other state draws as normal
  // instead of indexing past them.
  const int state = item.state >= 0 && item.state < 4 ? item.state : kItemNormal;
  const SkinColor color = item.color[state];
  SkinColor background = item.background[state];
  if (!HasColor(background) || background == color) background = -1;
  painter.Draw(item.font, item.text, item.Rect(), color, background);
}

void FixAlpha(const SkinImage& background, const PixelSurface& surface) {
  const size_t count = static_cast<size_t>(surface.width) * surface.height;
  const uint8_t* src = background.pixels.data();
  uint8_t* dst = surface.pixels;
  for (size_t i = 0; i < count; ++i, src += 4, dst += 4) {
    // Painted pixels become fully opaque even over a translucent background. Untouched ones get
    // the skin's alpha back: colour 200 with alpha 128 ends as 100 with alpha 128.
    if (dst[3] == 0) {
      dst[3] = 255;
    } else if (dst[3] == 255) {
      const uint8_t a = src[3];
      dst[0] = Premultiply(src[0], a);
      dst[1] = Premultiply(src[1], a);
      dst[2] = Premultiply(src[2], a);
      dst[3] = a;
    }
  }
}

}  // namespace

void BlendButton(const SkinImage& image, int left, int top, const PixelSurface& surface) {
  // All or nothing: a button that would cross an edge is dropped, not clipped, which keeps the row
  // pointers below inside the surface.
  if (left < 0 || top < 0 || left + image.width > surface.width ||
      top + image.height > surface.height) {
    return;
  }
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = image.pixels.data() + static_cast<size_t>(y) * image.width * 4;
    uint8_t* dst = surface.At(left, top + y);
    for (int x = 0; x < image.width; ++x, src += 4, dst += 4) {
      const unsigned a = src[3];
      if (a == 0) continue;
      for (int c = 0; c < 3; ++c) {
        dst[c] = static_cast<uint8_t>((src[c] * a + dst[c] * (255 - a) + 127) / 255);
      }
      dst[3] = a == 255 ? 254 : static_cast<uint8_t>(a);
    }
  }
}

bool ComposeCandidateWindow(const CandidateWindowLayout& layout, const SkinPackage& skin,
                            TextPainter& painter, const PixelSurface& surface) {
  if (layout.Hidden() || !layout.background || !layout.skinLayout || !surface.pixels ||
      surface.width != layout.width || surface.height != layout.height) {
    return false;
  }
  const CandidateLayout& l = layout.metrics;
  const SkinImage stretched = StretchImage(*layout.background, layout.width, layout.height,
                                           l.stretchX1, l.stretchX2, l.stretchY1, l.stretchY2);
  // CopyBackground and FixAlpha read one source pixel per surface pixel without bounds checks, so
  // the stretched image must prove its size before the surface is first written.
  if (stretched.width != layout.width || stretched.height != layout.height ||
      stretched.pixels.size() < static_cast<size_t>(layout.width) * layout.height * 4) {
    return false;
  }
  CopyBackground(stretched, surface);

  const SkinTextStyle& style = skin.description.text;
  painter.Begin(surface);
  DrawItem(painter, layout.code);
  for (int i = 0; i < kCandidateSlots; ++i) {
    const SkinRect& r = layout.highlight[i];
    if (r.right <= r.left || r.bottom <= r.top) continue;
    const int wordState = layout.slots[i].word.state;
    // Selection wins over hover. When the skin has no first-candidate background, the selected
    // slot can still take the hover fill.
    if (i == layout.selectedSlot && HasColor(style.firstBackground)) {
      Fill(surface, r, style.firstBackground);
    } else if ((wordState == kItemHover || wordState == kItemPressed) &&
               HasColor(style.hoverBackground)) {
      Fill(surface, r, style.hoverBackground);
    }
  }
  // Each kind of text is drawn for all slots before the next, after every highlight is filled, so
  // no fill can cover a slot's text.
  for (const SlotItems& s : layout.slots) DrawItem(painter, s.label);
  for (const SlotItems& s : layout.slots) DrawItem(painter, s.hint);
  for (const SlotItems& s : layout.slots) DrawItem(painter, s.word);
  painter.End();

  FixAlpha(stretched, surface);
  for (const ButtonItem& b : layout.buttons) {
    if (!b.item.Shown()) continue;
    if (const SkinImage* image = ButtonImageForItemState(skin.images, b.image, b.item.state)) {
      if (!image->Empty() &&
          image->pixels.size() >= static_cast<size_t>(image->width) * image->height * 4) {
        BlendButton(*image, b.item.x, b.item.y, surface);
      }
    }
  }
  return true;
}

}  // namespace kal::ui
