/*
 * Measures and draws text with GDI in one memory DC, whose selected bitmap is a DIB section that
 * other code also writes as plain bytes. SetFonts builds the two fonts, Surface makes or reuses
 * the bitmap, and Begin, Draw and End put text on it. GDI may batch its calls, so GdiFlush stands
 * at each point where access passes between GDI and direct writes. A font or bitmap is selected
 * out of the DC before it is deleted.
 */
#include <string>

#include "ui/candidate_window/win32/candidate_window_win32.h"

namespace kal::ui::win32 {

namespace {

constexpr int kVerticalEscapement = 2700;  // tenths of a degree: text runs downwards

int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Returning 0 ends the enumeration, as one match is enough.
  return 0;
}

bool FontExists(HDC dc, const std::wstring& face) {
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  // LF_FACESIZE is 32 including the terminator, which the zeroed structure supplies after at most
  // 31 characters.
  if (face.size() >= LF_FACESIZE) return false;
  face.copy(query.lfFaceName, face.size());
  bool found = false;
  EnumFontFamiliesExW(dc, &query, FoundFont, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// A vertical font prefers the "@" face, whose ideographs stand upright in a line running down. A
// name cut to 31 characters becomes 32 with the "@", so FontExists refuses it and the plain face
// is kept.
HFONT MakeFont(HDC dc, const FontRecord& record, bool vertical) {
  std::wstring face(record.face.begin(), record.face.end());
  if (face.size() >= LF_FACESIZE) face.resize(LF_FACESIZE - 1);
  if (vertical) {
    const std::wstring rotated = L"@" + face;
    if (FontExists(dc, rotated)) face = rotated;
  }
  const int angle = vertical ? kVerticalEscapement : 0;
  // Escapement and orientation get the same angle, as GDI's default graphics mode requires.
  return CreateFontW(record.height, 0, angle, angle, record.weight, record.italic, record.underline,
                     record.strikeOut, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_CHARACTER_PRECIS,
                     PROOF_QUALITY, DEFAULT_PITCH, face.c_str());
}

// The high byte is cleared because a COLORREF with other values there is not read as plain RGB.
COLORREF ColorOf(SkinColor color) { return static_cast<COLORREF>(color) & 0xFFFFFF; }

}  // namespace

GdiTextPainter::GdiTextPainter() {
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_) originalFont_ = GetCurrentObject(dc_, OBJ_FONT);
}

GdiTextPainter::~GdiTextPainter() {
  if (dc_) {
    SelectObject(dc_, originalFont_);
    if (originalBitmap_) SelectObject(dc_, originalBitmap_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  FreeFonts();
  if (dc_) DeleteDC(dc_);
}

// The DC's first font goes back in, because GDI does not delete an object that is still selected.
// The null handles then make FontOf fall back to the stock font.
void GdiTextPainter::FreeFonts() {
  if (dc_ && originalFont_) SelectObject(dc_, originalFont_);
  if (codeFont_) DeleteObject(codeFont_);
  if (candidateFont_) DeleteObject(candidateFont_);
  codeFont_ = candidateFont_ = nullptr;
}

void GdiTextPainter::SetFonts(const CandidateFonts& fonts) {
  if (haveFonts_ && fonts == fonts_) return;
  FreeFonts();
  fonts_ = fonts;
  haveFonts_ = true;
  if (!dc_) return;
  codeFont_ = MakeFont(dc_, fonts.code, false);
  candidateFont_ = MakeFont(dc_, fonts.candidate, fonts.verticalCandidate);
}

HFONT GdiTextPainter::FontOf(TextFont font) const {
  HFONT chosen = font == TextFont::Code ? codeFont_ : candidateFont_;
  // The stock font is never stored in the members, so FreeFonts does not try to delete it.
  return chosen ? chosen : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

TextExtent GdiTextPainter::Measure(TextFont font, std::u16string_view text) {
  if (!dc_) return {};
  SelectObject(dc_, FontOf(font));
  SIZE size{};
  const wchar_t* chars = reinterpret_cast<const wchar_t*>(text.data());
  if (!GetTextExtentPoint32W(dc_, chars, static_cast<int>(text.size()), &size)) return {};
  // Empty text measures 0 high, so the font's height is used and an empty line keeps its place;
  // the width stays 0.
  if (text.empty()) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    size.cy = metrics.tmHeight;
  }
  return {size.cx, size.cy};
}

// The bitmap is reused while the size stays the same, with its old pixels still in it. A new size
// invalidates the pointer given out before.
PixelSurface GdiTextPainter::Surface(int width, int height) {
  if (!dc_ || width <= 0 || height <= 0) return {};
  if (!bitmap_ || width != width_ || height != height_) {
    if (originalBitmap_) SelectObject(dc_, originalBitmap_);
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = nullptr;
    originalBitmap_ = nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    // A failure also zeroes the stored size, and the null bitmap_ makes Draw return early and the
    // next call try again.
    if (!bitmap_ || !bits_) {
      if (bitmap_) DeleteObject(bitmap_);
      bitmap_ = nullptr;
      bits_ = nullptr;
      width_ = height_ = 0;
      return {};
    }
    // The DC's own bitmap is remembered, to be put back before this one is deleted.
    originalBitmap_ = SelectObject(dc_, bitmap_);
    width_ = width;
    height_ = height;
  }
  GdiFlush();
  return {static_cast<uint8_t*>(bits_), width_, height_};
}

void GdiTextPainter::Begin(const PixelSurface&) {
  // The composer wrote the background into the DIB directly.
  GdiFlush();
}

void GdiTextPainter::Draw(TextFont font, std::u16string_view text, const SkinRect& box,
                          SkinColor color, SkinColor background) {
  if (!dc_ || !bitmap_) return;
  SelectObject(dc_, FontOf(font));
  SetTextColor(dc_, ColorOf(color));
  UINT options = ETO_CLIPPED;
  // ETO_OPAQUE fills the whole box, not just the character cells. Without a background, the
  // composed pixels stay visible around the glyphs.
  if (HasColor(background)) {
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, ColorOf(background));
    options |= ETO_OPAQUE;
  } else {
    SetBkMode(dc_, TRANSPARENT);
  }
  SetTextAlign(dc_, TA_TOP | TA_LEFT);
  const RECT clip{box.left, box.top, box.right, box.bottom};
  // A vertical font's cell lies left of and below its reference point.
  const bool vertical = font == TextFont::Candidate && fonts_.verticalCandidate;
  // In a box from 10 to 40, vertical text starts at x = 40, and a cell 30 high reaches back to 10.
  const int x = vertical ? box.right : box.left;
  ExtTextOutW(dc_, x, box.top, options, &clip, reinterpret_cast<const wchar_t*>(text.data()),
              static_cast<UINT>(text.size()), nullptr);
}

// Pending text must be in the bitmap before its bytes are read.
void GdiTextPainter::End() { GdiFlush(); }

}  // namespace kal::ui::win32
