// Button icons and their four states, drawn as vector shapes and font glyphs.
#include "data/skins/skinmaker.h"

namespace kal::skinmaker {

namespace {

// Draws a 15 by 10 pixel body with two rows of four keys and a space bar. When on, the body is
// solid ink and the keys are white so they stand out; when off, body and keys share the ink and
// only the outline is stroked.
void DrawKeyboard(Canvas& c, const Rgba& ink, bool on, float cx, float cy) {
  const float x0 = cx - 7.5f, x1 = cx + 7.5f, y0 = cy - 5, y1 = cy + 5;
  if (on) {
    c.FillRoundRect(x0, y0, x1, y1, 2.0f, ink);
  } else {
    c.StrokeRoundRect(x0, y0, x1, y1, 2.0f, 1.4f, ink);
  }
  const Rgba key = on ? Rgba{1, 1, 1, 1} : ink;
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 4; ++col) {
      const float kx = x0 + 3.2f + col * 3.0f;
      const float ky = y0 + 3.0f + row * 2.6f;
      c.FillRoundRect(kx - 0.8f, ky - 0.7f, kx + 0.8f, ky + 0.7f, 0.3f, key);
    }
  }
  c.Line(x0 + 4.5f, y1 - 2.6f, x1 - 4.5f, y1 - 2.6f, 1.2f, key);
}

}  // namespace

// Shapes are placed by fixed pixel offsets from the canvas centre; only the glyph size follows the
// height, 15 from 18 pixels up and 11 below. dy shifts the centre and with it the whole mark.
void DrawIcon(Canvas& c, Icon icon, const IconInk& ink, Glyphs& glyphs, float dy) {
  const float cx = c.Width() / 2.0f;
  const float cy = c.Height() / 2.0f + dy;
  const int glyphSize = c.Height() >= 18 ? 15 : 11;
  switch (icon) {
    case Icon::Chinese:
      glyphs.Centered(c, U"中", cx, cy, glyphSize, ink.accent);
      break;
    case Icon::English:
      glyphs.Centered(c, U"英", cx, cy, glyphSize, ink.normal);
      break;
    case Icon::CapsLock:
      // The letter moves up a pixel to leave room for the bar beneath it.
      glyphs.Centered(c, U"A", cx, cy - 1, glyphSize, ink.normal);
      c.Line(cx - 4, cy + 7, cx + 4, cy + 7, 1.4f, ink.normal);
      break;
    case Icon::ChinesePunct:
      // The full-width comma and stop, drawn as shapes for a crisp look at this size.
      c.FillCircle(cx - 3.5f, cy + 1, 1.8f, ink.accent);
      // The comma's tail: a short slanted stroke running down and left from the dot.
      c.Line(cx - 2.4f, cy + 1.4f, cx - 4.4f, cy + 5, 1.4f, ink.accent);
      c.StrokeCircle(cx + 3.5f, cy + 2.5f, 2.3f, 1.3f, ink.accent);
      break;
    case Icon::EnglishPunct:
      c.FillCircle(cx - 3, cy + 4, 1.4f, ink.normal);
      c.FillCircle(cx + 3, cy + 3.4f, 1.4f, ink.normal);
      c.Line(cx + 3.8f, cy + 3.8f, cx + 2.4f, cy + 6.6f, 1.2f, ink.normal);
      break;
    case Icon::FullWidth:
      c.FillCircle(cx, cy, 5.5f, ink.accent);
      break;
    case Icon::HalfWidth:
      c.StrokeCircle(cx, cy, 5.0f, 1.3f, ink.normal);
      // The larger of two distances is the intersection of their shapes, here the disc and the
      // half-plane right of cx. At cy, a point 2 right of centre gives max(-3, -2) = -2, inside; 2
      // left gives max(-3, 2) = 2, outside. The result is a ring with its right half filled.
      c.Fill(ink.normal, [=](float x, float y) {
        const float d = std::hypot(x - cx, y - cy) - 5.0f;
        return std::max(d, cx - x);
      });
      break;
    case Icon::KeyboardOff:
      DrawKeyboard(c, ink.normal, false, cx, cy);
      break;
    case Icon::KeyboardOn:
      DrawKeyboard(c, ink.accent, true, cx, cy);
      break;
    case Icon::Menu:
      for (int i = -1; i <= 1; ++i) {
        // Three bars, 4 pixels apart, with the middle one on the centre.
        c.Line(cx - 5.5f, cy + i * 4.0f, cx + 5.5f, cy + i * 4.0f, 1.6f, ink.normal);
      }
      break;
    case Icon::Simplified:
      glyphs.Centered(c, U"简", cx, cy, glyphSize, ink.normal);
      break;
    case Icon::Traditional:
      glyphs.Centered(c, U"繁", cx, cy, glyphSize, ink.accent);
      break;
    case Icon::PageUp:
      // Two strokes meet at the tip; y grows downwards, so the smaller y of the tip makes the
      // arrow point up.
      c.Line(cx - 3.5f, cy + 1.8f, cx, cy - 1.8f, 1.6f, ink.normal);
      c.Line(cx, cy - 1.8f, cx + 3.5f, cy + 1.8f, 1.6f, ink.normal);
      break;
    case Icon::PageDown:
      c.Line(cx - 3.5f, cy - 1.8f, cx, cy + 1.8f, 1.6f, ink.normal);
      c.Line(cx, cy + 1.8f, cx + 3.5f, cy - 1.8f, 1.6f, ink.normal);
      break;
    case Icon::Extension:
      for (int i = -1; i <= 1; ++i) c.FillCircle(cx + i * 4.0f, cy, 1.3f, ink.normal);
      break;
  }
}

ui::SkinImage IconState(Icon icon, int width, int height, const IconInk& ink, Glyphs& glyphs,
                        ui::SkinImageState state) {
  // The canvas starts transparent, and the order matters: background fill first, the mark over it,
  // fading last so that it acts on everything drawn.
  Canvas c(width, height);
  const float r = height >= 18 ? 4.0f : 3.0f;
  // The half-pixel inset puts the fill's edge through the centres of the outermost pixels, which
  // get half coverage and a soft border. States other than hover and pressed have no fill.
  if (state == ui::kImageHover)
    c.FillRoundRect(0.5f, 0.5f, width - 0.5f, height - 0.5f, r, ink.hover);
  if (state == ui::kImagePressed) {
    c.FillRoundRect(0.5f, 0.5f, width - 0.5f, height - 0.5f, r, ink.pressed);
  }
  DrawIcon(c, icon, ink, glyphs, state == ui::kImagePressed ? 1.0f : 0.0f);
  if (state == ui::kImageDisabled) c.Fade(0.35f);
  return c.Image();
}

}  // namespace kal::skinmaker
