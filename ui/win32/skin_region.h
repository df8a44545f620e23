// Window shapes from skin images as GDI regions.
#pragma once

#include <windows.h>

#include "ui/skin.h"

namespace kal::ui::win32 {

// Owns one HRGN; SetWindowRgn takes the region over, so Release() it after a successful call.
class RegionHandle {
 public:
  RegionHandle() = default;
  explicit RegionHandle(HRGN region) : region_(region) {}
  RegionHandle(const RegionHandle&) = delete;
  RegionHandle& operator=(const RegionHandle&) = delete;
  RegionHandle(RegionHandle&& other) noexcept : region_(other.Release()) {}
  RegionHandle& operator=(RegionHandle&& other) noexcept;
  ~RegionHandle();

  HRGN Get() const { return region_; }
  HRGN Release();

 private:
  HRGN region_ = nullptr;
};

// The union of the image's opaque runs (ShapeRuns), built in batches of at most 4,000
// rectangles combined with a logical OR. Empty handle on failure.
RegionHandle MakeSkinRegion(const SkinImage& image);

}  // namespace kal::ui::win32
