// The language-bar icons of the module (icon resources 102 to 109 and 122 to 124): the status
// bar's marks at 16 and 32 pixels, written as .ico files with 32-bit images.
#include <cstring>

#include "data/skins/skinmaker.h"

namespace kal::skinmaker {

namespace {

// One icon image: a bottom-up 32-bit DIB (height doubled for the mask) and an all-clear mask;
// the alpha channel carries the shape.
std::vector<uint8_t> DibOf(const ui::SkinImage& image) {
  std::vector<uint8_t> dib;
  const int w = image.width, h = image.height;
  // The header's own size: the fields up to the bit depth take 16 bytes, and the six zeros after
  // them fill up the 40. The first of those zeros means uncompressed pixels.
  ui::PutLittleEndian32(dib, 40);
  ui::PutLittleEndian32(dib, static_cast<uint32_t>(w));
  ui::PutLittleEndian32(dib, static_cast<uint32_t>(h * 2));
  ui::PutLittleEndian16(dib, 1);
  ui::PutLittleEndian16(dib, 32);
  for (int i = 0; i < 6; ++i) ui::PutLittleEndian32(dib, 0);
  // A positive height means the bottom row comes first, so the top-down image is copied from its
  // last row. The pixels are already BGRA, the byte order a 32-bit DIB uses.
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * w * 4;
    dib.insert(dib.end(), row, row + static_cast<size_t>(w) * 4);
  }
  // The mask has one bit per pixel, with rows padded to 32 bits. A 16-pixel icon has 4-byte rows,
  // 64 bytes of mask and 40 + 1024 + 64 = 1128 bytes in all.
  const size_t maskRow = static_cast<size_t>((w + 31) / 32) * 4;
  dib.insert(dib.end(), maskRow * h, 0);
  return dib;
}

}  // namespace

// The DIBs are built first because each directory entry states its image's size and offset before
// any image data is written.
std::vector<uint8_t> IconFile(const std::vector<ui::SkinImage>& images) {
  std::vector<std::vector<uint8_t>> dibs;
  for (const auto& image : images) dibs.push_back(DibOf(image));
  std::vector<uint8_t> out;
  ui::PutLittleEndian16(out, 0);
  ui::PutLittleEndian16(out, 1);  // icon
  ui::PutLittleEndian16(out, static_cast<uint32_t>(images.size()));
  // Image data starts after the 6-byte header and one 16-byte entry per image. With sizes 16 and
  // 32, the first image is at 38 and the second at 38 + 1128 = 1166.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // The size field is a single byte, and the format writes 256 as 0.
    out.push_back(static_cast<uint8_t>(images[i].width >= 256 ? 0 : images[i].width));
    out.push_back(static_cast<uint8_t>(images[i].height >= 256 ? 0 : images[i].height));
    out.push_back(0);  // no palette
    out.push_back(0);
    ui::PutLittleEndian16(out, 1);
    ui::PutLittleEndian16(out, 32);
    ui::PutLittleEndian32(out, static_cast<uint32_t>(dibs[i].size()));
    ui::PutLittleEndian32(out, offset);
    offset += static_cast<uint32_t>(dibs[i].size());
  }
  // The data must follow in the order of the entries, since the offsets were summed in that order.
  for (const auto& dib : dibs) out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

std::vector<BuiltIcon> BuildLangBarIcons(Glyphs& glyphs) {
  const IconInk ink{Hex(0x4A5060), Hex(0x2F7BE0), Hex(0x2F7BE0, 0.12f), Hex(0x2F7BE0, 0.24f)};
  struct Row {
    int id;
    Icon icon;
    ui::SkinImageState state;
  };
  // Identifiers 106 and 124 share one mark, the second faded as disabled. No row uses hover or
  // pressed, so those two inks do not show in these icons.
  const Row rows[] = {
      {102, Icon::HalfWidth, ui::kImageNormal},    {103, Icon::English, ui::kImageNormal},
      {104, Icon::ChinesePunct, ui::kImageNormal}, {105, Icon::EnglishPunct, ui::kImageNormal},
      {106, Icon::Chinese, ui::kImageNormal},      {107, Icon::Menu, ui::kImageNormal},
      {108, Icon::FullWidth, ui::kImageNormal},    {109, Icon::KeyboardOn, ui::kImageNormal},
      {122, Icon::CapsLock, ui::kImageNormal},     {123, Icon::KeyboardOff, ui::kImageNormal},
      {124, Icon::Chinese, ui::kImageDisabled},
  };
  std::vector<BuiltIcon> icons;
  for (const Row& row : rows) {
    std::vector<ui::SkinImage> images;
    for (int size : {16, 32}) {
      // Each size is drawn anew rather than scaled, so edges stay sharp in both.
      images.push_back(IconState(row.icon, size, size, ink, glyphs, row.state));
    }
    icons.push_back({row.id, IconFile(images)});
  }
  return icons;
}

}  // namespace kal::skinmaker
