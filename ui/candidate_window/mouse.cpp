// The mouse protocol: hover marks, presses, drags that move (and fix) the window, clicks that
// become UI commands, right-click menus and the dictionary popup's timers.
#include <algorithm>

#include "ui/candidate_window/candidate_window.h"

namespace kal::ui {

namespace {

// Turns each mouse event into requests in MouseActions and keeps in MouseState what must last from
// one event to the next. LeftDown records the point and item, a Move away from that point makes
// the press a drag, and LeftUp clicks only if there was no drag and the same item is still under
// the cursor. Moving the window, capturing the mouse and running commands are left to the caller.
bool IsSlot(int id) { return id >= kFirstSlotId && id < kFirstSlotId + kCandidateSlots; }

const WindowItem* ButtonById(const CandidateWindowLayout& layout, int id) {
  for (const ButtonItem& b : layout.buttons) {
    if (b.item.id == id) return &b.item;
  }
  return nullptr;
}

// Whether a press on the item may mark it pressed.
bool Pressable(const CandidateWindowLayout& layout, int id) {
  if (id <= kHitBackground) return false;
  // A slot counts only while its word is shown, so the id of an empty slot cannot be pressed.
  if (IsSlot(id)) return PageSlotOfItem(layout, id) > 0;
  const WindowItem* button = ButtonById(layout, id);
  return button && button->Shown() && button->state != kItemDisabled;
}

// Translates an item into a command but does not check whether it is disabled, so the caller must
// ask Pressable first.
void Click(const CandidateWindowLayout& layout, const CandidateWindowInput& input, int id,
           MouseActions& out) {
  if (IsSlot(id)) {
    out.commandSlot = PageSlotOfItem(layout, id);
    if (out.commandSlot > 0) out.command = kCommandSelectSlot;
    return;
  }
  switch (id) {
    case kPreviousPageId:
      out.command = kCommandPreviousPage;
      out.pageButton = id;
      break;
    case kNextPageId:
      out.command = kCommandNextPage;
      out.pageButton = id;
      break;
    case kFullHalfId:
      // The command asks for the opposite of the current state, which makes the button a toggle.
      out.command = input.state.fullWidth ? kCommandHalfWidth : kCommandFullWidth;
      break;
    case kPunctuationId:
      out.command =
          input.state.englishPunctuation ? kCommandChinesePunctuation : kCommandEnglishPunctuation;
      break;
    default:
      break;
  }
}

// Asks for a release only while the capture is held, so repeated calls produce one request.
void Release(MouseState& mouse, MouseActions& out) {
  if (mouse.captured) out.release = true;
  mouse.captured = false;
}

}  // namespace

MouseActions HandleMouse(MouseState& mouse, const CandidateWindowLayout& layout,
                         const CandidateWindowInput& input, const MouseInput& event,
                         bool dictionaryOpen) {
  MouseActions out;
  const int hit = HitTest(layout, event.point);
  switch (event.event) {
    case MouseEvent::SetCursor:
      // Asked again every time: the system may have taken the capture away meanwhile (a
      // resized or re-shaped window), and the disabled window sees the mouse only through it.
      out.capture = true;
      mouse.captured = true;
      break;
    case MouseEvent::Move: {
      // A single pixel is enough to start a drag, and once started it stays one even if the cursor
      // returns to the press point.
      const bool away = event.point.x != mouse.pressPoint.x || event.point.y != mouse.pressPoint.y;
      if (event.leftButton && mouse.pressed && (mouse.dragging || away)) {
        mouse.dragging = true;
        // The item loses its pressed look when the drag begins; later moves find no mark and need
        // no redraw.
        if (mouse.marks.pressed != kHitNothing) {
          mouse.marks.pressed = kHitNothing;
          out.redraw = true;
        }
        const SkinRect& area = event.workArea;
        // Keeps the grabbed spot under the cursor: with the cursor at x 500 and the press at 20
        // inside the window, its left edge goes to 480.
        SkinPoint p{event.cursor.x - mouse.pressPoint.x, event.cursor.y - mouse.pressPoint.y};
        // The left and top limits are applied last, so a window larger than the work area keeps
        // its top left corner visible.
        p.x = std::max(std::min(p.x, area.right - layout.width), area.left);
        p.y = std::max(std::min(p.y, area.bottom - layout.height), area.top);
        out.moveWindow = p;
        break;
      }
      out.trackHover = true;
      const int hover = hit > kHitBackground ? hit : kHitNothing;
      if (hover != mouse.marks.hover) out.redraw = true;
      mouse.marks.hover = hover;
      if (hit == kHitBackground) out.dictionary = DictionaryRequest::StartCloseTimer;
      // Moving over a slot only switches a dictionary that is already open; opening it is left to
      // the Hover event.
      if (IsSlot(hit) && dictionaryOpen && PageSlotOfItem(layout, hit) > 0) {
        out.dictionary = DictionaryRequest::ShowSlot;
        out.dictionarySlot = PageSlotOfItem(layout, hit);
      }
      if (hit == kHitNothing) Release(mouse, out);
      break;
    }
    case MouseEvent::LeftDown:
      mouse.pressPoint = event.point;
      mouse.pressItem = hit;
      mouse.pressed = hit != kHitNothing;
      mouse.dragging = false;
      // A press on the background or a disabled button leaves no mark but still sets pressed, so
      // the window can be dragged from there.
      mouse.marks.pressed = Pressable(layout, hit) ? hit : kHitNothing;
      out.redraw = true;
      break;
    case MouseEvent::LeftUp:
      // Pressable is asked again because the layout may have changed since the press, for instance
      // by a page button becoming disabled.
      if (mouse.pressed && !mouse.dragging && hit == mouse.pressItem && Pressable(layout, hit)) {
        Click(layout, input, hit, out);
      }
      if (hit == kHitNothing) Release(mouse, out);
      mouse.marks.hover = hit > kHitBackground ? hit : kHitNothing;
      mouse.marks.pressed = kHitNothing;
      mouse.pressed = false;
      mouse.dragging = false;
      mouse.pressItem = kHitNothing;
      out.redraw = true;
      break;
    case MouseEvent::RightDown:
      if (IsSlot(hit) && PageSlotOfItem(layout, hit) > 0) {
        out.menu = MenuRequest::Candidate;
        out.menuSlot = PageSlotOfItem(layout, hit);
      } else if (hit != kHitNothing) {
        out.menu = MenuRequest::Main;
      }
      break;
    case MouseEvent::Hover:
      if (IsSlot(hit) && !input.settings.noHoverDictionary && PageSlotOfItem(layout, hit) > 0) {
        out.dictionary = DictionaryRequest::OpenSlot;
        out.dictionarySlot = PageSlotOfItem(layout, hit);
      }
      break;
    case MouseEvent::Leave:
      // A leave reported while the cursor is still over the window (a capture change) is
      // none: releasing the capture then would lose the next press.
      if (hit != kHitNothing) break;
      out.dictionary = DictionaryRequest::StartCloseTimer;
      if (mouse.marks.hover != kHitNothing) out.redraw = true;
      mouse.marks.hover = kHitNothing;
      Release(mouse, out);
      break;
  }
  return out;
}

}  // namespace kal::ui
