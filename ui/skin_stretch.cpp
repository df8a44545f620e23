// Backgrounds sized by repeating a band of columns and rows, and the window shape from alpha.
#include <algorithm>
#include <cstring>

#include "ui/skin.h"

namespace kal::ui {

namespace {

int Clamp(int value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : value); }

// A band the skin gives outside the image (or reversed) repeats the middle line instead, so a
// bad skin still draws rather than dividing by zero or reading past its pixels.
void ValidBand(int size, int* first, int* last) {
  if (*first < 0 || *first > *last || *last >= size) *first = *last = size / 2;
}

// Destination index -> source index along one axis: before the band as is, the band repeated
// over its widened span, the rest keeping its distance from the far edge.
std::vector<int> AxisMap(int source, int target, int first, int last) {
  ValidBand(source, &first, &last);
  const int64_t d = static_cast<int64_t>(target) - source;
  const int64_t band = static_cast<int64_t>(last) - first + 1;
  std::vector<int> map(static_cast<size_t>(target));
  for (int j = 0; j < target; ++j) {
    int64_t from = 0;
    if (j < first) {
      from = j;
    } else if (j <= last + d) {
      from = first + (j - first) % band;
    } else {
      from = j - d;
    }
    map[static_cast<size_t>(j)] = static_cast<int>(std::clamp<int64_t>(from, 0, source - 1));
  }
  return map;
}

}  // namespace

SkinImage StretchImage(const SkinImage& image, int width, int height, int x1, int x2, int y1,
                       int y2) {
  SkinImage out;
  if (image.Empty() || image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
    return out;
  }
  width = Clamp(width, 1, kMaxStretchSide);
  height = Clamp(height, 1, kMaxStretchSide);
  if (static_cast<size_t>(width) * static_cast<size_t>(height) > kMaxStretchPixels) {
    height = static_cast<int>(kMaxStretchPixels / static_cast<size_t>(width));
  }
  const std::vector<int> columns = AxisMap(image.width, width, x1, x2);
  const std::vector<int> rows = AxisMap(image.height, height, y1, y2);
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height * 4);
  const size_t sourceStride = static_cast<size_t>(image.width) * 4;
  for (int i = 0; i < height; ++i) {
    const uint8_t* from = image.pixels.data() + sourceStride * rows[static_cast<size_t>(i)];
    uint8_t* to = out.pixels.data() + static_cast<size_t>(width) * 4 * i;
    for (int j = 0; j < width; ++j) {
      std::memcpy(to + 4 * j, from + 4 * columns[static_cast<size_t>(j)], 4);
    }
  }
  return out;
}

std::vector<SkinRect> ShapeRuns(const SkinImage& image) {
  std::vector<SkinRect> runs;
  if (image.Empty() || image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
    return runs;
  }
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.data() + static_cast<size_t>(image.width) * 4 * y;
    int x = 0;
    while (x < image.width) {
      while (x < image.width && row[4 * x + 3] == 0) ++x;
      const int start = x;
      while (x < image.width && row[4 * x + 3] != 0) ++x;
      if (x > start) runs.push_back({start, y, x, y + 1});
    }
  }
  // An image without any alpha is opaque as a whole: an empty shape would hide the window.
  if (runs.empty()) runs.push_back({0, 0, image.width, image.height});
  return runs;
}

}  // namespace kal::ui
