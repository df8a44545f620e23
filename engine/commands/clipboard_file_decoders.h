// Decoders that "readfile(" needs for putting files on the clipboard and that live above the
// engine: the skin code's PNG reader and the table tools' ANSI code page. The host installs them
// once at start; without them a PNG file leaves the clipboard alone and ANSI text is read as
// Latin-1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "settings/text_settings_encoding.h"

namespace kal::engine {

// 32-bit pixels 0xAARRGGBB, top row first.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
using PngDecoder = bool (*)(std::span<const uint8_t> bytes, DecodedPicture* out);

void SetPngDecoder(PngDecoder decoder);
PngDecoder InstalledPngDecoder();

void SetAnsiDecoder(settings::AnsiDecoder decoder);
settings::AnsiDecoder InstalledAnsiDecoder();

}  // namespace kal::engine
