/*
 * Loads one font face with FreeType and draws short texts centred on a point of a Canvas. The
 * constructor reports no error itself: callers ask Ok, and Centered draws nothing without a face.
 * Glyph bitmaps reach the canvas as coverage masks.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>

#include "data/skins/skinmaker.h"

namespace kal::skinmaker {

struct Glyphs::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Impl() {
    // The face belongs to the library, so it has to be released first.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

Glyphs::Glyphs(const std::string& fontFile) : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->library) != 0) return;
  if (FT_New_Face(impl_->library, fontFile.c_str(), 0, &impl_->face) != 0) impl_->face = nullptr;
}

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
Glyphs::~Glyphs() = default;

bool Glyphs::Ok() const { return impl_->face != nullptr; }

void Glyphs::Centered(Canvas& canvas, std::u32string_view text, float cx, float cy, int pixels,
                      const Rgba& color) {
  if (!Ok()) return;
  FT_Face face = impl_->face;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
  // First pass measures the ink box, second draws it centred.
  int pen = 0;
  int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
  for (char32_t c : text) {
    // Both passes skip characters that fail to load in the same way, so their pen positions agree.
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    minX = std::min(minX, pen + g->bitmap_left);
    maxX = std::max(maxX, pen + g->bitmap_left + static_cast<int>(g->bitmap.width));
    // bitmap_top counts upwards from the baseline while canvas y grows downwards, hence the minus
    // sign.
    minY = std::min(minY, -g->bitmap_top);
    maxY = std::max(maxY, -g->bitmap_top + static_cast<int>(g->bitmap.rows));
    // The advance is in 1/64 pixel; the shift keeps whole pixels.
    pen += static_cast<int>(g->advance.x >> 6);
  }
  // The box is still inverted when no character was loaded.
  if (minX > maxX) return;
  // Subtracting minX cancels the first glyph's bearing. With cx = 8 and ink from 1 to 11, the
  // origin is 3 - 1 = 2 and the ink lands on 3 to 13.
  const int originX = static_cast<int>(cx - (maxX - minX) / 2.0f + 0.5f) - minX;
  const int originY = static_cast<int>(cy - (maxY - minY) / 2.0f + 0.5f) - minY;
  pen = 0;
  for (char32_t c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    canvas.Mask(g->bitmap.buffer, static_cast<int>(g->bitmap.width),
                static_cast<int>(g->bitmap.rows), g->bitmap.pitch, originX + pen + g->bitmap_left,
                originY - g->bitmap_top, color);
    pen += static_cast<int>(g->advance.x >> 6);
  }
}

}  // namespace kal::skinmaker
