// The bar's mouse protocol: hover marks, presses, drags that move the bar (and save its place),
// clicks that issue UI commands, and the right-click menus.
#include "ui/status_bar/status_bar.h"

namespace kal::ui {

// Toggles return the command for the opposite of the current mode, so a full-width bar asks for
// half width. 0 means the item has no command.
int StatusItemCommand(int id, const StatusBarState& s) {
  switch (id) {
    case kStatusChineseEnglishId:
      if (s.disabled) return 0;
      return s.english || s.closed ? kCommandChinese : kCommandEnglish;
    case kFullHalfId:
      return s.fullWidth ? kCommandHalfWidth : kCommandFullWidth;
    case kPunctuationId:
      return s.englishPunctuation ? kCommandChinesePunctuation : kCommandEnglishPunctuation;
    case kStatusSoftKeyboardId:
      return kCommandSoftKeyboard;
    case kStatusSimplifiedTraditionalId:
      if (s.toTraditionalTable) return kCommandToTraditional;
      return s.toSimplifiedTable ? kCommandToSimplified : 0;
    default:
      return 0;
  }
}

// Updates the mouse state and returns what the caller has to do; nothing is carried out here.
StatusMouseActions HandleStatusMouse(StatusMouseState& m, const StatusWindowLayout& layout,
                                     const StatusBarState& state, const StatusMouseInput& e) {
  StatusMouseActions a;
  const int hit = HitTestStatus(layout, e.point);
  switch (e.event) {
    case StatusMouseEvent::SetCursor:
      a.capture = true;
      break;
    case StatusMouseEvent::Move: {
      if (e.leftButton && m.pressed) {
        // The first move away from the press point starts the drag, and it stays a drag even if
        // the cursor comes back.
        if (m.dragging || !(e.point == m.pressPoint)) {
          m.dragging = true;
          m.marks.pressed = kHitNothing;
          // Keeps the grabbed point under the cursor: pressed at (5, 5) with the cursor now at
          // (300, 200), the bar goes to (295, 195) before it is kept inside the work area.
          const SkinPoint to{e.cursor.x - m.pressPoint.x, e.cursor.y - m.pressPoint.y};
          a.moveWindow = KeepInsideArea(to, layout.width, layout.height, e.workArea);
          a.redraw = true;
        }
        break;
      }
      a.trackHover = true;
      const int before = m.marks.hover;
      if (hit <= kHitBackground) {
        m.marks.hover = kHitNothing;
        // A held press keeps the capture even when the cursor is off the bar.
        if (hit == kHitNothing && !m.pressed) a.release = true;
      } else {
        m.marks.hover = hit;
      }
      a.redraw = before != m.marks.hover;
      break;
    }
    case StatusMouseEvent::LeftDown:
      m.marks.hover = kHitNothing;
      m.pressItem = hit;
      m.pressPoint = e.point;
      // A press on the background counts too, so the bar can be dragged by it, but only a button
      // gets the pressed mark.
      m.pressed = hit != kHitNothing;
      m.dragging = false;
      m.marks.pressed = hit > kHitBackground ? hit : kHitNothing;
      if (hit == kHitNothing) a.release = true;
      a.redraw = true;
      break;
    case StatusMouseEvent::LeftUp: {
      // A click needs press and release on the same button with no drag between them.
      const bool click = m.pressed && !m.dragging && hit > kHitBackground && hit == m.pressItem;
      m.marks.pressed = kHitNothing;
      m.marks.hover = kHitNothing;
      if (click) {
        m.marks.hover = hit;
        if (hit == kStatusMenuId) {
          a.menu = StatusMenu::Main;
        } else {
          a.command = StatusItemCommand(hit, state);
        }
      }
      // Cleared after the click test, which reads all three.
      m.pressed = false;
      m.dragging = false;
      m.pressItem = kHitNothing;
      a.redraw = true;
      break;
    }
    case StatusMouseEvent::RightDown:
      if (hit != kHitNothing) {
        a.menu = hit == kStatusSoftKeyboardId ? StatusMenu::SoftKeyboard : StatusMenu::Main;
      }
      m.marks.hover = kHitNothing;
      a.redraw = true;
      break;
    case StatusMouseEvent::Leave:
      // Release is requested even when no item was hovered; a redraw only when a hover mark
      // disappears.
      a.release = true;
      a.deactivateTooltip = true;
      if (m.marks.hover != kHitNothing) {
        m.marks.hover = kHitNothing;
        a.redraw = true;
      }
      break;
  }
  return a;
}

}  // namespace kal::ui
