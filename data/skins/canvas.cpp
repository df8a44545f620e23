/*
 * Rasterizes antialiased shapes and glyph masks into a float canvas and converts the result to
 * 8-bit pixels. Each shape method wraps a signed distance function in a lambda and hands it to
 * Fill, which turns distance into coverage pixel by pixel. Fill and Mask both end in Blend, which
 * clips and composites, so later drawing lies over earlier drawing. Pixels stay premultiplied
 * until Image divides the alpha out again.
 */
#include <algorithm>
#include <cmath>

#include "data/skins/skinmaker.h"

namespace kal::skinmaker {

namespace {

// Symmetry folds the point into one quadrant around a box shrunk by r; the distance to that box
// less r rounds the corners. For a 10 by 10 square with r = 2, the centre gives -3 - 2 = -5, and
// the corner point gives hypot(2, 2) - 2 = 0.83, just outside. r must not exceed half the shorter
// side.
float RoundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float r) {
  const float cx = (x0 + x1) / 2;
  const float cy = (y0 + y1) / 2;
  const float hx = (x1 - x0) / 2 - r;
  const float hy = (y1 - y0) / 2 - r;
  const float qx = std::fabs(x - cx) - hx;
  const float qy = std::fabs(y - cy) - hy;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// Projects the point on the segment; clamping t to the ends gives lines round caps. len is the
// squared length, and when it is zero the distance to the single point a is used.
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float len = dx * dx + dy * dy;
  const float t = len > 0 ? std::clamp((px * dx + py * dy) / len, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - dx * t, py - dy * t);
}

}  // namespace

Rgba Hex(uint32_t rgb, float alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
          alpha};
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0.0f) {}

// Source-over: the straight colour is multiplied by its effective alpha here, while the stored
// pixel already is. Pixels off the canvas are dropped, so callers may draw across the edges.
void Canvas::Blend(int x, int y, const Rgba& color, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
  const float a = std::min(coverage, 1.0f) * color.a;
  float* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = color.r * a + p[0] * (1 - a);
  p[1] = color.g * a + p[1] * (1 - a);
  p[2] = color.b * a + p[2] * (1 - a);
  p[3] = a + p[3] * (1 - a);
}

void Canvas::Fill(const Rgba& color, const std::function<float(float, float)>& distance) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const float d = distance(x + 0.5f, y + 0.5f);
      // Distance is sampled at the pixel centre: an edge right through it gives coverage 0.5, half
      // a pixel inside gives 1, half a pixel outside gives 0.
      Blend(x, y, color, std::clamp(0.5f - d, 0.0f, 1.0f));
    }
  }
}

void Canvas::FillRoundRect(float x0, float y0, float x1, float y1, float radius,
                           const Rgba& color) {
  Fill(color, [=](float x, float y) { return RoundRectDistance(x, y, x0, y0, x1, y1, radius); });
}

void Canvas::StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width,
                             const Rgba& color) {
  // The outline is inset by half the width, so the stroke's outer edge falls on the given
  // rectangle and nothing spills past it.
  const float h = width / 2;
  Fill(color, [=](float x, float y) {
    return std::fabs(RoundRectDistance(x, y, x0 + h, y0 + h, x1 - h, y1 - h, radius - h)) - h;
  });
}

void Canvas::FillCircle(float cx, float cy, float radius, const Rgba& color) {
  Fill(color, [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; });
}

void Canvas::StrokeCircle(float cx, float cy, float radius, float width, const Rgba& color) {
  Fill(color, [=](float x, float y) {
    // Here the stroke straddles the radius: radius 5 and width 1.3 cover 4.35 to 5.65.
    return std::fabs(std::hypot(x - cx, y - cy) - radius) - width / 2;
  });
}

void Canvas::Line(float ax, float ay, float bx, float by, float width, const Rgba& color) {
  Fill(color, [=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - width / 2; });
}

void Canvas::Mask(const uint8_t* coverage, int maskWidth, int maskHeight, int pitch, int left,
                  int top, const Rgba& color) {
  for (int y = 0; y < maskHeight; ++y) {
    for (int x = 0; x < maskWidth; ++x) {
      Blend(left + x, top + y, color, coverage[y * pitch + x] / 255.0f);
    }
  }
}

void Canvas::Fade(float factor) {
  // With premultiplied pixels, scaling all four channels lowers the opacity and leaves the
  // straight colour as it was.
  for (float& v : pixels_) v *= factor;
}

ui::SkinImage Canvas::Image() const {
  ui::SkinImage image;
  image.width = width_;
  image.height = height_;
  image.pixels.resize(static_cast<size_t>(width_) * height_ * 4);
  for (size_t i = 0; i < static_cast<size_t>(width_) * height_; ++i) {
    const float* p = &pixels_[i * 4];
    const float a = p[3];
    auto channel = [a](float premultiplied) {
      // Fully transparent pixels have no colour to recover and become zero, which also avoids
      // dividing by zero.
      const float straight = a > 0 ? premultiplied / a : 0.0f;
      return static_cast<uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
    };
    image.pixels[i * 4 + 0] = channel(p[2]);
    image.pixels[i * 4 + 1] = channel(p[1]);
    image.pixels[i * 4 + 2] = channel(p[0]);
    image.pixels[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
  }
  return image;
}

}  // namespace kal::skinmaker
