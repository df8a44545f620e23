/*
 * Chooses where the soft keyboard opens and keeps that position in the input context.
 */
#include "engine/input_context.h"
#include "ui/soft_keyboard/soft_keyboard.h"

namespace kal::ui {

// Prefers the right side of the status window, then its left, with the bottom edges aligned; the
// work area's left and top edges win last.
Point PlaceSoftKeyboard(const std::optional<Rect>& statusWindow, const Rect& workArea) {
  if (!statusWindow) {
    return {workArea.right - kSoftKeyboardWidth, workArea.bottom - kSoftKeyboardHeight};
  }
  const Rect& status = *statusWindow;
  Point p;
  p.x = status.right + 1;
  if (workArea.right < p.x + kSoftKeyboardWidth) p.x = status.left - (kSoftKeyboardWidth + 1);
  if (p.x < workArea.left) p.x = workArea.left;
  p.y = status.bottom - kSoftKeyboardHeight;
  if (p.y < workArea.top) p.y = workArea.top;
  return p;
}

Point SoftKeyboardPosition(engine::InputContext& context, const std::optional<Rect>& statusWindow,
                           const Rect& workArea) {
  // (0, 0) stands for "not placed yet"; any other stored position is returned unchanged.
  if (context.softKeyboardX == 0 && context.softKeyboardY == 0) {
    const Point p = PlaceSoftKeyboard(statusWindow, workArea);
    context.softKeyboardX = p.x;
    context.softKeyboardY = p.y;
  }
  return {context.softKeyboardX, context.softKeyboardY};
}

}  // namespace kal::ui
