// Any bytes as a skin package (a memory image, as the built-in resource is read): the reader
// must stay inside its buffers and caps. What loads is then stretched with its own ranges, as
// the windows do, and shaped.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kal::ui::SkinPackage package;
  const kal::ui::SkinLoadResult result =
      kal::ui::ReadSkinPackage(std::span<const uint8_t>(data, size), u"fuzz.col", &package);
  if (result.status != kal::ui::kSkinLoaded) {
    if (package.Loaded()) __builtin_trap();  // a refused package leaves nothing behind
    return 0;
  }
  const auto& backgrounds = package.images.backgrounds;
  for (int i = 0; i < kal::ui::kCandidateLayoutCount; ++i) {
    const auto& l = package.description.candidate[i];
    const auto& image = backgrounds[1 + i];
    const kal::ui::SkinImage out =
        kal::ui::StretchImage(image, image.width + l.minWidth % 64, image.height + l.minHeight % 64,
                              l.stretchX1, l.stretchX2, l.stretchY1, l.stretchY2);
    (void)kal::ui::ShapeRuns(out);
  }
  return 0;
}
