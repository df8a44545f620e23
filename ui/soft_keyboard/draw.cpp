/*
 * Paints the soft keyboard into a pixel buffer in layers, each over the one before. The background
 * with its title strip, icons and key legends comes first, then the latched shift frame, the
 * characters of the layout, and last the hover and press frames. Positions come from SoftKeyRect,
 * the same table the hit test uses, so a key is drawn where it is clicked. Text is left to the
 * SoftKeyTextPainter passed in.
 */
#include <algorithm>
#include <string_view>

#include "ui/soft_keyboard/soft_keyboard.h"

namespace kal::ui {

namespace {

constexpr uint32_t kFace = Rgb(212, 208, 200);
constexpr uint32_t kKeyFace = Rgb(236, 235, 230);
constexpr uint32_t kKeyLight = Rgb(255, 255, 255);
constexpr uint32_t kKeyShadow = Rgb(128, 128, 128);
constexpr uint32_t kTitle = Rgb(84, 104, 140);
constexpr uint32_t kTitleMark = Rgb(255, 255, 255);
constexpr uint32_t kLegend = Rgb(90, 90, 90);
// The bottom edge of the title strip, not counted in it: the strip covers rows 1 to 19 and the
// first keys start at row 22.
constexpr int kTitleHeight = 20;

constexpr uint32_t kLatchTopLeft = Rgb(123, 123, 123);
// Shared by three frames: the lower right of the latched shift key, the upper left of a hovered
// key and the lower right of a pressed one.
constexpr uint32_t kFrameLight = Rgb(255, 255, 200);
constexpr uint32_t kFrameDark = Rgb(83, 83, 83);

// Every write is clipped to the buffer.
void Fill(PixelBuffer& target, Rect r, uint32_t colour) {
  // Right and bottom are exclusive, so limiting them to the width and height still lets the last
  // column and row be painted.
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, target.width);
  r.bottom = std::min(r.bottom, target.height);
  for (int y = r.top; y < r.bottom; ++y) {
    // The stride is added to the pixel pointer itself, so it counts pixels, not bytes.
    std::fill(target.pixels + static_cast<ptrdiff_t>(y) * target.stride + r.left,
              target.pixels + static_cast<ptrdiff_t>(y) * target.stride + r.right, colour);
  }
}

// Four one-pixel lines: top and left in the first colour, right and bottom in the second.
void Frame(PixelBuffer& target, const Rect& r, uint32_t topLeft, uint32_t bottomRight) {
  Fill(target, {r.left, r.top, r.right, r.top + 1}, topLeft);
  Fill(target, {r.left, r.top, r.left + 1, r.bottom}, topLeft);
  // Drawn after the top and left lines, so the top right and bottom left corners take the second
  // colour.
  Fill(target, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  Fill(target, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

// The names printed on the keys of the picture.
constexpr std::u16string_view kLegends[engine::kSoftKeyCount] = {
    u"`",     u"1",     u"2",    u"3",    u"4",   u"5",     u"6",   u"7",   u"8",    u"9",
    u"0",     u"-",     u"=",    u"Back", u"Tab", u"Q",     u"W",   u"E",   u"R",    u"T",
    u"Y",     u"U",     u"I",    u"O",    u"P",   u"[",     u"]",   u"\\",  u"Caps", u"A",
    u"S",     u"D",     u"F",    u"G",    u"H",   u"J",     u"K",   u"L",   u";",    u"'",
    u"Enter", u"Shift", u"Z",    u"X",    u"C",   u"V",     u"B",   u"N",   u"M",    u",",
    u".",     u"/",     u"Ctrl", u"Esc",  u"Alt", u"Space", u"Alt", u"Ins", u"Del",  u"Ctrl",
};

}  // namespace

// Does not check the buffer against the window size; DrawSoftKeyboard does that before calling. It
// repaints the whole window, which wipes the frames and labels of the previous state.
void DrawSoftKeyboardBackground(PixelBuffer& target, SoftKeyTextPainter& text) {
  Fill(target, {0, 0, kSoftKeyboardWidth, kSoftKeyboardHeight}, kFace);
  Frame(target, {0, 0, kSoftKeyboardWidth, kSoftKeyboardHeight}, kKeyLight, kKeyShadow);
  // Starts one pixel in on the left, top and right so that the window frame stays visible.
  Fill(target, {1, 1, kSoftKeyboardWidth - 1, kTitleHeight}, kTitle);

  // The menu icon: three bars.
  const Rect menu = SoftKeyRect(kHitMenu);
  for (int bar = 0; bar < 3; ++bar) {
    // With the menu button's top at 2, the bars start at rows 6, 10 and 14, each two pixels high.
    const int y = menu.top + 4 + bar * 4;
    Fill(target, {menu.left + 3, y, menu.right - 3, y + 2}, kTitleMark);
  }
  // The close mark: a cross.
  const Rect close = SoftKeyRect(kHitClose);
  // One stroke runs down from top + 4 and the other up from top + 12, both in the same columns;
  // they cross at i = 4, on row top + 8.
  for (int i = 0; i < 9; ++i) {
    const int x = close.left + 5 + i;
    const int y = close.top + 4 + i;
    Fill(target, {x, y, x + 2, y + 1}, kTitleMark);
    Fill(target, {x, close.top + 12 - i, x + 2, close.top + 13 - i}, kTitleMark);
  }

  for (int key = 0; key < engine::kSoftKeyCount; ++key) {
    const Rect r = SoftKeyRect(key);
    Fill(target, r, kKeyFace);
    Frame(target, r, kKeyLight, kKeyShadow);
    // kLegends is indexed by key number, so its order has to match the key rectangles. The box is
    // inset to keep the text off the key's frame.
    text.PaintText(target, {r.left + 2, r.top + 1, r.right - 1, r.bottom - 1}, kLegends[key],
                   TextPlace::Legend, kLegend);
  }
}

// Returns false with nothing drawn when the buffer is missing, smaller than the window or has a
// stride below its width.
bool DrawSoftKeyboard(PixelBuffer& target, std::span<const engine::SoftKeyPair> labels,
                      const SoftKeyboardMouse& mouse, SoftKeyTextPainter& text) {
  if (!target.pixels || target.width < kSoftKeyboardWidth || target.height < kSoftKeyboardHeight ||
      target.stride < target.width) {
    return false;
  }
  DrawSoftKeyboardBackground(target, text);
  const Rect shift = SoftKeyRect(engine::kSoftKeyShift);
  // Dark above and light below, the reverse of the normal key frame, makes the key look held down.
  if (mouse.shiftLatched) Frame(target, shift, kLatchTopLeft, kFrameLight);

  // Pair i belongs to key i. Surplus labels are ignored, and keys without one show just their
  // legend.
  const size_t count = std::min<size_t>(labels.size(), engine::kSoftKeyPairCount);
  for (size_t key = 0; key < count; ++key) {
    Rect box = SoftKeyRect(static_cast<int>(key));
    // Keeps labels off the frame's right and bottom lines: key 0, {3, 22, 30, 49}, gets the box
    // {3, 22, 29, 48}.
    box.right -= 1;
    box.bottom -= 1;
    const engine::SoftKeyPair pair = labels[key];
    if (pair.shifted != 0 && pair.shifted != u' ') {
      // The view points into the local `pair`, so it is valid only for this pass of the loop.
      text.PaintText(target, box, std::u16string_view(&pair.shifted, 1), TextPlace::TopRight,
                     kSoftKeyLabelColour);
    }
    if (pair.normal != 0 && pair.normal != u' ') {
      text.PaintText(target, box, std::u16string_view(&pair.normal, 1), TextPlace::BottomRight,
                     kSoftKeyLabelColour);
    }
  }

  // A latched shift key gets no hover frame, which would hide its held-down look.
  const bool hoverShown =
      mouse.hovered >= 0 && !(mouse.hovered == engine::kSoftKeyShift && mouse.shiftLatched);
  if (hoverShown) Frame(target, SoftKeyRect(mouse.hovered), kFrameLight, kFrameDark);
  // Drawn after the hover frame because the pressed key is usually the hovered one too, and the
  // pressed look has to win.
  if (mouse.pressed >= 0) Frame(target, SoftKeyRect(mouse.pressed), kFrameDark, kFrameLight);
  return true;
}

}  // namespace kal::ui
