/*
 * Turns the opaque runs of a skin image into one GDI region. The runs are cut into batches, each
 * batch becomes a region of its own, and later batches are merged into the first. Handles stay in
 * RegionHandle throughout, so an early return deletes whatever was built so far.
 */
#include "ui/win32/skin_region.h"

#include <algorithm>
#include <vector>

namespace kal::ui::win32 {

namespace {

// A full batch carries 4000 * 16 = 64,000 bytes of rectangles after the header.
constexpr size_t kRectsPerBatch = 4000;

// Needs count >= 1, because bounds starts from rects[0]; the loop in MakeSkinRegion passes no
// empty batch.
RegionHandle BatchRegion(const SkinRect* rects, size_t count) {
  std::vector<uint8_t> buffer(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(count);
  data->rdh.nRgnSize = static_cast<DWORD>(count * sizeof(RECT));
  RECT bounds{rects[0].left, rects[0].top, rects[0].right, rects[0].bottom};
  auto* out = reinterpret_cast<RECT*>(data->Buffer);
  for (size_t i = 0; i < count; ++i) {
    out[i] = RECT{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    bounds.left = std::min(bounds.left, out[i].left);
    bounds.top = std::min(bounds.top, out[i].top);
    bounds.right = std::max(bounds.right, out[i].right);
    bounds.bottom = std::max(bounds.bottom, out[i].bottom);
  }
  data->rdh.rcBound = bounds;
  return RegionHandle(ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data));
}

}  // namespace

RegionHandle& RegionHandle::operator=(RegionHandle&& other) noexcept {
  if (this != &other) {
    if (region_ != nullptr) DeleteObject(region_);
    // Release() empties other, so its destructor cannot delete the region now owned here.
    region_ = other.Release();
  }
  return *this;
}

RegionHandle::~RegionHandle() {
  if (region_ != nullptr) DeleteObject(region_);
}

HRGN RegionHandle::Release() {
  HRGN region = region_;
  region_ = nullptr;
  return region;
}

RegionHandle MakeSkinRegion(const SkinImage& image) {
  const std::vector<SkinRect> runs = ShapeRuns(image);
  RegionHandle shape;
  for (size_t at = 0; at < runs.size(); at += kRectsPerBatch) {
    // The last batch takes the remainder: 9,000 runs give 4000, 4000 and 1000.
    const size_t count = std::min(kRectsPerBatch, runs.size() - at);
    RegionHandle batch = BatchRegion(runs.data() + at, count);
    if (batch.Get() == nullptr) return {};
    if (shape.Get() == nullptr) {
      shape = std::move(batch);
    } else if (CombineRgn(shape.Get(), shape.Get(), batch.Get(), RGN_OR) == ERROR) {
      return {};
    }
  }
  // With no runs the loop is skipped and this handle is empty.
  return shape;
}

}  // namespace kal::ui::win32
