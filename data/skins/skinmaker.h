// The skin generator: draws the images of the skins we ship and packs them with their
// descriptions. Everything is drawn from code at build time; glyphs come from a font file of a
// Debian package through FreeType.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/skin.h"

namespace kal::skinmaker {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;  // 0..1, straight alpha
};
Rgba Hex(uint32_t rgb, float alpha = 1.0f);  // 0xRRGGBB

// A premultiplied float canvas; shapes are filled by signed distance (negative inside), which
// gives smooth edges without supersampling.
class Canvas {
 public:
  Canvas(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  void Fill(const Rgba& color, const std::function<float(float x, float y)>& distance);
  void FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Rgba& color);
  void StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width,
                       const Rgba& color);
  void FillCircle(float cx, float cy, float radius, const Rgba& color);
  void StrokeCircle(float cx, float cy, float radius, float width, const Rgba& color);
  void Line(float ax, float ay, float bx, float by, float width, const Rgba& color);
  // Blends a coverage mask (0..255) at (left, top).
  void Mask(const uint8_t* coverage, int maskWidth, int maskHeight, int pitch, int left, int top,
            const Rgba& color);
  // Multiplies every pixel's opacity (for disabled states).
  void Fade(float factor);

  ui::SkinImage Image() const;  // straight-alpha BGRA

 private:
  void Blend(int x, int y, const Rgba& color, float coverage);
  int width_;
  int height_;
  std::vector<float> pixels_;  // premultiplied r, g, b, a
};

// Text glyphs through FreeType from one font file.
class Glyphs {
 public:
  explicit Glyphs(const std::string& fontFile);
  ~Glyphs();
  Glyphs(const Glyphs&) = delete;
  Glyphs& operator=(const Glyphs&) = delete;
  bool Ok() const;
  // Draws the text centred on (cx, cy) at a pixel size.
  void Centered(Canvas& canvas, std::u32string_view text, float cx, float cy, int pixels,
                const Rgba& color);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

enum class Icon {
  Chinese,
  English,
  CapsLock,
  ChinesePunct,
  EnglishPunct,
  FullWidth,
  HalfWidth,
  KeyboardOff,
  KeyboardOn,
  Menu,
  Simplified,
  Traditional,
  PageUp,
  PageDown,
  Extension,
};

struct IconInk {
  Rgba normal;   // ordinary marks
  Rgba accent;   // the "on" marks: Chinese, full width, keyboard on
  Rgba hover;    // fill behind the icon under the mouse
  Rgba pressed;  // fill while pressed
};

void DrawIcon(Canvas& canvas, Icon icon, const IconInk& ink, Glyphs& glyphs, float dy);

// One state image: hover and pressed get a rounded fill (pressed also sinks the mark by a pixel),
// disabled is faded.
ui::SkinImage IconState(Icon icon, int width, int height, const IconInk& ink, Glyphs& glyphs,
                        ui::SkinImageState state);

// One shipped skin: its file name and the package bytes.
struct BuiltSkin {
  std::string fileName;
  std::vector<uint8_t> package;
};

// The built-in skin ("builtin.col") and the skins installed in "davurivir".
std::vector<BuiltSkin> BuildAllSkins(Glyphs& glyphs);

// The module's language-bar icons: resource identifier and .ico file bytes.
struct BuiltIcon {
  int id = 0;
  std::vector<uint8_t> file;
};
std::vector<uint8_t> IconFile(const std::vector<ui::SkinImage>& images);
std::vector<BuiltIcon> BuildLangBarIcons(Glyphs& glyphs);

}  // namespace kal::skinmaker
