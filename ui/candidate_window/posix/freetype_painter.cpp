/*
 * Draws text with FreeType straight into the bytes of a pixel surface. SetFonts fixes the pixel
 * sizes, Measure adds up glyph advances, and Draw blends the same cached glyphs, so measured and
 * drawn lengths agree. Draw paints only between Begin, which stores the surface, and End, which
 * drops it. Faces, sizes and glyph caches sit in parallel arrays of two, slot 0 for the code font
 * and slot 1 for the other.
 */
#include "ui/candidate_window/posix/freetype_painter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace kal::ui {

namespace {

// Coverage holds width * rows bytes, top row first, without padding. A glyph with no usable bitmap
// has width and rows 0 but keeps its advance, so a space still moves the pen.
struct Glyph {
  int advance = 0;
  int left = 0;  // bitmap offset from the pen
  int top = 0;   // bitmap top above the baseline
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;
};

// A font height value as GDI reads it: negative = character height, positive = cell height.
int PixelSize(int height) {
  // For example, -16 gives 16 and 20 gives 20 * 4 / 5 = 16. Heights 0 and 1 both come to 0 and are
  // raised to 1, so the result is never 0.
  if (height < 0) return std::min(-height, 512);
  return std::clamp(height * 4 / 5, 1, 512);
}

}  // namespace

struct FreeTypePainter::State {
  FT_Library library = nullptr;
  FT_Face faces[2] = {nullptr, nullptr};
  // 0 means no size set yet. PixelSize never returns 0, so the first SetFonts always sizes an open
  // face.
  int sizes[2] = {0, 0};
  bool verticalCandidate = false;
  std::unordered_map<uint32_t, Glyph> glyphs[2];
  PixelSurface surface;

  // Faces go before the library: FT_Done_FreeType also destroys the faces still open, which would
  // leave these pointers dangling.
  ~State() {
    for (FT_Face face : faces) {
      if (face) FT_Done_Face(face);
    }
    if (library) FT_Done_FreeType(library);
  }

  FT_Face Face(TextFont font) const { return faces[font == TextFont::Code ? 0 : 1]; }
  int Index(TextFont font) const { return font == TextFont::Code ? 0 : 1; }

  // Renders a character on first use and caches it; a failed load is cached too, as an empty glyph
  // with no advance. The reference survives later insertions, since unordered_map does not move
  // its elements, but not the clear() in SetFonts.
  const Glyph& GlyphOf(TextFont font, uint32_t ch) {
    auto& cache = glyphs[Index(font)];
    auto found = cache.find(ch);
    if (found != cache.end()) return found->second;
    Glyph g;
    FT_Face face = Face(font);
    if (face && FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      // FreeType gives the advance in 64ths of a pixel: 704 >> 6 is 11.
      g.advance = static_cast<int>(slot->advance.x >> 6);
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(slot->bitmap.width);
      g.rows = static_cast<int>(slot->bitmap.rows);
      if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && g.width > 0 && g.rows > 0) {
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y) {
          // The pitch is the distance between rows in the buffer and may exceed the width, so each
          // row is copied on its own.
          const uint8_t* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
          std::copy(row, row + g.width, g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width);
        }
      } else {
        g.width = g.rows = 0;
      }
    }
    return cache.emplace(ch, std::move(g)).first->second;
  }

  int Ascent(TextFont font) const {
    FT_Face face = Face(font);
    return face ? static_cast<int>(face->size->metrics.ascender >> 6) : 0;
  }
  int LineHeight(TextFont font) const {
    FT_Face face = Face(font);
    if (!face) return 0;
    // The descender is negative below the baseline, so subtracting it adds: (960 + 256) >> 6 is
    // 19.
    return static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
  }
};

namespace {

// UTF-16 to code points, lone surrogates as themselves.
template <typename F>
void ForEachCodePoint(std::u16string_view text, F f) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the low half is then skipped.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    f(c);
  }
}

}  // namespace

FreeTypePainter::FreeTypePainter(const std::string& fontFile, const std::string& codeFontFile)
    : state_(std::make_unique<State>()) {
  if (FT_Init_FreeType(&state_->library) != 0) {
    state_->library = nullptr;
    return;
  }
  // The order must match Index(): the code font first, falling back to the main file when it has
  // none of its own.
  const std::string* files[2] = {codeFontFile.empty() ? &fontFile : &codeFontFile, &fontFile};
  for (int i = 0; i < 2; ++i) {
    if (FT_New_Face(state_->library, files[i]->c_str(), 0, &state_->faces[i]) != 0) {
      state_->faces[i] = nullptr;
    }
  }
  SetFonts(CandidateFonts{});
}

FreeTypePainter::~FreeTypePainter() = default;

bool FreeTypePainter::Ok() const { return state_->faces[0] && state_->faces[1]; }

// Only the heights and the vertical flag are used here; the typeface comes from the files given to
// the constructor.
void FreeTypePainter::SetFonts(const CandidateFonts& fonts) {
  const int sizes[2] = {PixelSize(fonts.code.height), PixelSize(fonts.candidate.height)};
  state_->verticalCandidate = fonts.verticalCandidate;
  for (int i = 0; i < 2; ++i) {
    if (!state_->faces[i] || state_->sizes[i] == sizes[i]) continue;
    FT_Set_Pixel_Sizes(state_->faces[i], 0, static_cast<FT_UInt>(sizes[i]));
    state_->sizes[i] = sizes[i];
    // Cached bitmaps and advances belong to the old pixel size.
    state_->glyphs[i].clear();
  }
}

// For a vertical font this width is the length down the box, because Draw moves penY by the same
// advances.
TextExtent FreeTypePainter::Measure(TextFont font, std::u16string_view text) {
  int width = 0;
  ForEachCodePoint(text, [&](uint32_t c) { width += state_->GlyphOf(font, c).advance; });
  return {width, state_->LineHeight(font)};
}

void FreeTypePainter::Begin(const PixelSurface& surface) { state_->surface = surface; }

void FreeTypePainter::Draw(TextFont font, std::u16string_view text, const SkinRect& box,
                           SkinColor color, SkinColor background) {
  const PixelSurface& s = state_->surface;
  if (!s.pixels) return;
  // A box wholly outside the surface gives an empty clip, so nothing is written.
  const SkinRect clip{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, s.width),
                      std::min(box.bottom, s.height)};
  // Bits 16-23 go to byte 0, the order in which a 32-bit DIB stores a COLORREF's blue, green and
  // red.
  const uint8_t rgb[3] = {static_cast<uint8_t>((color >> 16) & 0xFF),
                          static_cast<uint8_t>((color >> 8) & 0xFF),
                          static_cast<uint8_t>(color & 0xFF)};
  if (HasColor(background)) {
    for (int y = clip.top; y < clip.bottom; ++y) {
      for (int x = clip.left; x < clip.right; ++x) {
        uint8_t* p = s.At(x, y);
        p[0] = (background >> 16) & 0xFF;
        p[1] = (background >> 8) & 0xFF;
        p[2] = background & 0xFF;
        p[3] = 0;
      }
    }
  }
  // Glyphs of a vertical font go down the box, one under the other.
  const bool vertical = font == TextFont::Candidate && state_->verticalCandidate;
  const int ascent = state_->Ascent(font);
  int penX = box.left;
  int penY = box.top;
  ForEachCodePoint(text, [&](uint32_t c) {
    const Glyph& g = state_->GlyphOf(font, c);
    // A vertical glyph is centred across the box: from 10 to 40 with advance 20, it starts at 10 +
    // (30 - 20) / 2 = 15.
    const int originX = vertical ? box.left + (box.right - box.left - g.advance) / 2 : penX;
    const int baseline = penY + ascent;
    for (int gy = 0; gy < g.rows; ++gy) {
      // With penY 5, ascent 14 and top 12, the first bitmap row lands on y = 7.
      const int y = baseline - g.top + gy;
      if (y < clip.top || y >= clip.bottom) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const int x = originX + g.left + gx;
        if (x < clip.left || x >= clip.right) continue;
        const unsigned a = g.coverage[static_cast<size_t>(gy) * g.width + gx];
        if (a == 0) continue;
        uint8_t* p = s.At(x, y);
        // Mixes by coverage: 255 leaves the pure text colour, and 128 puts white over black at
        // 128.
        for (int k = 0; k < 3; ++k)
          p[k] = static_cast<uint8_t>((rgb[k] * a + p[k] * (255 - a)) / 255);
        p[3] = 0;  // touched, as GDI leaves it
      }
    }
    if (vertical) {
      penY += g.advance;
    } else {
      penX += g.advance;
    }
  });
}

void FreeTypePainter::End() { state_->surface = {}; }

}  // namespace kal::ui
