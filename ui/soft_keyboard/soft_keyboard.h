// The soft keyboard's window, without the window: the 60 key rectangles of its 440 x 169
// picture and the hit test, the mouse state machine (hover, press, Shift latch, drag), where
// the window goes when first shown, and the frame drawn into a 32-bit pixel buffer. The
// Windows side feeds it mouse messages and puts the pixels and the keystrokes on the system.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/modes/soft_keyboard_layouts.h"
#include "platform/desktop.h"

namespace kal::engine {
struct InputContext;
}

namespace kal::ui {

inline constexpr int kSoftKeyboardWidth = 440;
inline constexpr int kSoftKeyboardHeight = 169;

struct Point {
  int x = 0;
  int y = 0;
};

// Left and top inside, right and bottom outside.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool Empty() const { return right <= left || bottom <= top; }
};

// ---- keys and hit test ---------------------------------------------------------------------

// What a client point hits: a key 0..59, the menu or close button, the background, or nothing
// (outside the window, or one of the inactive Ctrl and Alt keys).
inline constexpr int kHitMenu = 60;
inline constexpr int kHitClose = 61;
inline constexpr int kSoftHitBackground = -1;
inline constexpr int kSoftHitNothing = -2;

// The rectangle of a key 0..59 or of the menu or close button; empty for anything else.
Rect SoftKeyRect(int hit);
// Ctrl and Alt of the picture: drawn, but they count as outside the keyboard.
bool IsInactiveSoftKey(int key);
int HitTestSoftKeyboard(Point client);

// ---- the mouse -----------------------------------------------------------------------------

// Process-wide in the module: only the focused context of a process shows a soft keyboard.
struct SoftKeyboardMouse {
  int hovered = kSoftHitNothing;
  int pressed = kSoftHitNothing;
  bool shiftLatched = false;
  bool dragged = false;
  bool leftDown = false;  // a left press began in this window and has not ended
  Point grab;             // cursor minus window origin at the press
};

enum class SoftKeyboardCommand : uint8_t {
  None,
  Close,  // window command 513 with layout 0 and the explicit flag
  Menu,   // the soft-keyboard menu
  Keys,   // send `keys`
};

// What the window must do after an event. `redraw` lists hits whose rectangles changed.
struct SoftKeyboardReaction {
  int redraw[3] = {kSoftHitNothing, kSoftHitNothing, kSoftHitNothing};
  bool redrawAll = false;
  bool capture = false;
  bool releaseCapture = false;
  bool arrowCursor = false;
  bool move = false;
  Point position;  // the window's new screen position when `move`
  SoftKeyboardCommand command = SoftKeyboardCommand::None;
  platform::KeyStroke keys[4] = {};
  int keyCount = 0;
  std::span<const platform::KeyStroke> Keys() const {
    return {keys, static_cast<size_t>(keyCount)};
  }
};

// The cursor enters the window while the mouse is not captured.
SoftKeyboardReaction SoftKeyboardCursorEntered(SoftKeyboardMouse& mouse);
// A move. `leftOnly`: the left button is the only one down. `workArea` is the work area of the
// monitor under the cursor; the dragged window stays inside it.
SoftKeyboardReaction SoftKeyboardMouseMoved(SoftKeyboardMouse& mouse, Point client, Point cursor,
                                            bool leftOnly, const Rect& workArea);
SoftKeyboardReaction SoftKeyboardLeftDown(SoftKeyboardMouse& mouse, Point client);
SoftKeyboardReaction SoftKeyboardLeftUp(SoftKeyboardMouse& mouse, Point client);
SoftKeyboardReaction SoftKeyboardRightUp(SoftKeyboardMouse& mouse);
SoftKeyboardReaction SoftKeyboardHidden(SoftKeyboardMouse& mouse);

// ---- placement -----------------------------------------------------------------------------

// Where a never-placed soft keyboard goes: beside the status window (right of it, else left of
// it, bottoms aligned), or at the work area's bottom-right corner without one.
Point PlaceSoftKeyboard(const std::optional<Rect>& statusWindow, const Rect& workArea);
// The context's position, placed first when it has never been (both coordinates 0).
Point SoftKeyboardPosition(engine::InputContext& context, const std::optional<Rect>& statusWindow,
                           const Rect& workArea);

// ---- the menu ----------------------------------------------------------------------------

// The soft-keyboard menu's entry for layout 1..13 ("&1   PC 键盘" …); empty for other numbers.
// Each entry sends window command 513 with its layout and the explicit flag; the close entry 0.
std::u16string_view SoftKeyboardMenuText(int layout);
inline constexpr std::u16string_view kSoftKeyboardMenuClose = u"&C 关闭软键盘";
inline constexpr int kSoftKeyboardCommand = 513;

// ---- the frame -----------------------------------------------------------------------------

// 32-bit pixels, 0xAARRGGBB, rows top to bottom, `stride` pixels apart.
struct PixelBuffer {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

enum class TextPlace : uint8_t {
  Legend,       // a key's own name, small, at the upper left
  TopRight,     // a shifted character
  BottomRight,  // a normal character
};

// Text drawing, supplied by the platform (fonts are the system's). Single line, no prefix
// processing, transparent background.
class SoftKeyTextPainter {
 public:
  virtual ~SoftKeyTextPainter() = default;
  virtual void PaintText(PixelBuffer& target, const Rect& box, std::u16string_view text,
                         TextPlace place, uint32_t colour) = 0;
};

inline constexpr uint32_t kSoftKeyLabelColour = Rgb(30, 0, 0);

// The picture without labels or state: keys, legends, the menu icon, the title strip and the
// close mark.
void DrawSoftKeyboardBackground(PixelBuffer& target, SoftKeyTextPainter& text);
// The whole frame: background, the latched Shift, the labels of `labels` (58 keys), the hovered
// and the pressed key. False, drawing nothing, when the buffer is smaller than the window.
bool DrawSoftKeyboard(PixelBuffer& target, std::span<const engine::SoftKeyPair> labels,
                      const SoftKeyboardMouse& mouse, SoftKeyTextPainter& text);

}  // namespace kal::ui
