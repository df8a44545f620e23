/*
 * Builds the inputs of the skin tests in memory, so no test needs a file on disk. Skin packages
 * grow in steps: description text becomes bytes, the bytes and one encoded image become zip
 * entries, and the entry list becomes an archive, so a test can stop at the list and alter it
 * before zipping. PNGs come about in two ways: chunks put together by hand, where the header may
 * claim what the data does not hold, and real files written by libpng. The functions share no
 * state and return their results by value.
 */
#include "tests/ui/skin_fixtures.h"

#include <png.h>
#include <zlib.h>

#include "platform/text.h"

namespace kal::test {

std::string SkinIniText(const std::string& name, const std::string& extraLines) {
  // Extra lines that open no section of their own fall into 皮肤信息, behind the name. No line end is
  // added after them.
  return platform::Utf16ToUtf8(ui::kSkinVersionLine) + "\r\n[-皮肤信息-]\r\n名称=" + name + "\r\n" +
         extraLines;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

ui::SkinImage SolidImage(int width, int height, uint32_t bgra) {
  ui::SkinImage image;
  image.width = width;
  image.height = height;
  // Widening before the product keeps it out of int arithmetic.
  image.pixels.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    // Lowest byte first: 0x80112233 is stored as 33 22 11 80, which is blue, green, red, alpha.
    for (int b = 0; b < 4; ++b) image.pixels[i + b] = static_cast<uint8_t>(bgra >> (8 * b));
  }
  return image;
}

ui::ZipEntry Entry(const std::string& name, std::vector<uint8_t> bytes, bool deflate) {
  ui::ZipEntry entry;
  entry.name = name;
  entry.bytes = std::move(bytes);
  entry.deflate = deflate;
  return entry;
}

// The order is part of the contract, as tests change entries by index: 0 is skin.ini, 1 bar.png, 2
// candHB.png, 3 candHB_shu.png, 4 candQR.png, 5 candQR_shu.png.
std::vector<ui::ZipEntry> MinimalSkinEntries(const std::string& name, const std::string& folder) {
  std::vector<ui::ZipEntry> entries;
  entries.push_back(Entry(folder + "skin.ini", Bytes(SkinIniText(name))));
  const std::vector<uint8_t> png = ui::EncodePng(SolidImage(4, 3));
  for (const char* file :
       {"bar.png", "candHB.png", "candHB_shu.png", "candQR.png", "candQR_shu.png"}) {
    entries.push_back(Entry(folder + file, png));
  }
  return entries;
}

std::vector<uint8_t> MinimalSkin(const std::string& name) {
  return ui::WriteZip(MinimalSkinEntries(name));
}

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  // PNG integers are big-endian: 4 becomes 00 00 00 04.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so those two are joined first. The
  // type must have at least four characters.
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

std::vector<uint8_t> PngWithHeader(uint32_t width, uint32_t height, uint8_t bitDepth,
                                   uint8_t colorType) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  // The three zeros are the compression, filter and interlace methods.
  ihdr.insert(ihdr.end(), {bitDepth, colorType, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", {0x78, 0x9C});  // a stream start and nothing else
  Chunk(out, "IEND", {});
  return out;
}

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  // This is the vector handed to png_set_write_fn.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

std::vector<uint8_t> WritePng(int width, int height, int colorType, int bitDepth,
                              const std::vector<uint8_t>& rows, const std::vector<uint8_t>& palette,
                              const std::vector<uint8_t>& transparency) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here; the caller then gets an empty vector instead of
  // a PNG.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, &Append, nullptr);
  png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colors;
  // Bytes that do not fill a triple at the end are dropped: seven bytes give two colours.
  for (size_t i = 0; i + 2 < palette.size(); i += 3) {
    colors.push_back({palette[i], palette[i + 1], palette[i + 2]});
  }
  if (!colors.empty()) png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  png_color_16 trnsColor{};
  if (!transparency.empty()) {
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    } else {
      // Outside palettes, tRNS names one colour to be transparent. Grey uses the first byte, RGB
      // the first three, and absent ones count as 0.
      trnsColor.gray = transparency[0];
      trnsColor.red = transparency[0];
      trnsColor.green = transparency.size() > 1 ? transparency[1] : 0;
      trnsColor.blue = transparency.size() > 2 ? transparency[2] : 0;
      png_set_tRNS(png, info, nullptr, 0, &trnsColor);
    }
  }
  png_write_info(png, info);
  // The row length follows from the total, so height must not be 0 and rows must hold the same
  // number of bytes for each line.
  const size_t stride = rows.size() / static_cast<size_t>(height);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rows.data() + stride * y));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace kal::test
