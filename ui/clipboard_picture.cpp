// Skin PNG decoding lent to the engine for "readfile(" of a picture.
#include "engine/commands/clipboard_file_decoders.h"
#include "ui/skin.h"

namespace kal::ui {

bool DecodeClipboardPicture(std::span<const uint8_t> bytes, engine::DecodedPicture* out) {
  SkinImage image;
  if (DecodePng(bytes, &image) != PngStatus::Ok) return false;
  const size_t count = static_cast<size_t>(image.width) * image.height;
  bool anyAlpha = false;
  // If every alpha byte is zero the picture would be wholly transparent, so it is taken as opaque.
  // One non-zero alpha keeps all alpha values as decoded.
  for (size_t i = 0; i < count && !anyAlpha; ++i) anyAlpha = image.pixels[i * 4 + 3] != 0;
  out->width = image.width;
  out->height = image.height;
  out->pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &image.pixels[i * 4];
    const uint32_t alpha = anyAlpha ? p[3] : 0xFF;
    // Byte 0 lands in the lowest bits: 10 20 30 FF (hex) becomes 0xFF302010.
    out->pixels[i] = (alpha << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
  return true;
}

}  // namespace kal::ui
