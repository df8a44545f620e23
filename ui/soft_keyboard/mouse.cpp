/*
 * Turns mouse events on the soft keyboard into updates of SoftKeyboardMouse and a
 * SoftKeyboardReaction, which tells the caller what to redraw, move, capture or type; no window is
 * touched here. A left press records where and on what it fell, moves then either drag the window
 * or update the hover, and the release turns a press into a command. The shift latch outlives
 * single clicks and changes the keys sent by later ones.
 */
#include <algorithm>

#include "ui/soft_keyboard/soft_keyboard.h"

namespace kal::ui {

namespace {

// Adds a key or button to the reaction's repaint list. Negative codes have nothing to repaint,
// repeats are dropped, and kSoftHitNothing marks a free slot; when no slot is free, the whole
// window is redrawn instead.
void Redraw(SoftKeyboardReaction& reaction, int hit) {
  if (hit < 0) return;
  for (int& slot : reaction.redraw) {
    if (slot == hit) return;
    if (slot == kSoftHitNothing) {
      slot = hit;
      return;
    }
  }
  reaction.redrawAll = true;
}

// Does not check for room; a reaction gets at most four strokes, from SoftKeyboardLeftUp.
void AddKey(SoftKeyboardReaction& reaction, uint8_t virtualKey, bool keyUp, bool extended) {
  reaction.keys[reaction.keyCount++] = platform::KeyStroke{virtualKey, 0, keyUp, extended};
}

// Keeps the whole window inside the work area; a work area narrower than the window keeps its
// left and top edges.
int Clamp(int value, int low, int size, int extent) {
  // The lower bound is applied last, so it wins. With low 0, size 1000 and extent 400, a value of
  // 700 becomes 600; with size 300 the limit is -100 and the result is 0.
  return std::max(low, std::min(value, low + size - extent));
}

}  // namespace

// Drops any unfinished press or hover but keeps the shift latch. Clearing leftDown is what stops a
// button already held from starting a drag.
SoftKeyboardReaction SoftKeyboardCursorEntered(SoftKeyboardMouse& mouse) {
  SoftKeyboardReaction reaction;
  mouse.hovered = kSoftHitNothing;
  mouse.pressed = kSoftHitNothing;
  mouse.leftDown = false;
  reaction.redrawAll = true;
  reaction.capture = true;
  return reaction;
}

SoftKeyboardReaction SoftKeyboardMouseMoved(SoftKeyboardMouse& mouse, Point client, Point cursor,
                                            bool leftOnly, const Rect& workArea) {
  SoftKeyboardReaction reaction;
  if (leftOnly && mouse.leftDown && mouse.pressed < 0) {
    // The press was on the background: the window follows the cursor. A button held down
    // since before the cursor came in drags nothing.
    reaction.move = true;
    // `grab` is the press point inside the window, so cursor minus grab is the window's new
    // corner: a grab at x 100 and a cursor at 500 give 400.
    reaction.position.x =
        Clamp(cursor.x - mouse.grab.x, workArea.left, workArea.Width(), kSoftKeyboardWidth);
    reaction.position.y =
        Clamp(cursor.y - mouse.grab.y, workArea.top, workArea.Height(), kSoftKeyboardHeight);
    // Tells SoftKeyboardLeftUp that this press was a move and must not become a command.
    mouse.dragged = true;
    return reaction;
  }
  const int hit = HitTestSoftKeyboard(client);
  // The background shows no hover, yet `hit` keeps the difference: over the background the capture
  // stays, over nothing it may be released.
  const int shown = hit == kSoftHitBackground ? kSoftHitNothing : hit;
  if (shown != mouse.hovered) {
    Redraw(reaction, mouse.hovered);
    Redraw(reaction, shown);
    mouse.hovered = shown;
  }
  // While a key is pressed the capture is kept even outside the window, so its release still
  // reaches SoftKeyboardLeftUp.
  if (hit == kSoftHitNothing && mouse.pressed < 0) {
    mouse.hovered = kSoftHitNothing;
    reaction.releaseCapture = true;
  } else {
    reaction.arrowCursor = true;
  }
  return reaction;
}

SoftKeyboardReaction SoftKeyboardLeftDown(SoftKeyboardMouse& mouse, Point client) {
  SoftKeyboardReaction reaction;
  mouse.grab = client;
  mouse.dragged = false;
  mouse.leftDown = true;
  mouse.pressed = HitTestSoftKeyboard(client);
  Redraw(reaction, mouse.pressed);
  return reaction;
}

SoftKeyboardReaction SoftKeyboardLeftUp(SoftKeyboardMouse& mouse, Point client) {
  SoftKeyboardReaction reaction;
  const int pressed = mouse.pressed;
  mouse.pressed = kSoftHitNothing;
  mouse.leftDown = false;
  if (mouse.dragged) {
    mouse.dragged = false;
    return reaction;
  }
  Redraw(reaction, pressed);
  // Only a release on the key that was pressed counts.
  if (pressed < 0 || HitTestSoftKeyboard(client) != pressed) return reaction;
  if (pressed == kHitClose) {
    reaction.command = SoftKeyboardCommand::Close;
  } else if (pressed == kHitMenu) {
    reaction.command = SoftKeyboardCommand::Menu;
  } else if (pressed == engine::kSoftKeyShift) {
    // Sends no key by itself; the latch holds until shift is clicked again.
    mouse.shiftLatched = !mouse.shiftLatched;
    Redraw(reaction, pressed);
  } else {
    const uint8_t virtualKey = engine::SoftKeyVirtualKey(pressed);
    const uint8_t shift = engine::SoftKeyVirtualKey(engine::kSoftKeyShift);
    reaction.command = SoftKeyboardCommand::Keys;
    // The latched shift is wrapped around the key: shift down, key down, key up, shift up. Without
    // the last stroke it would stay down for whatever is typed next.
    if (mouse.shiftLatched) AddKey(reaction, shift, false, true);
    AddKey(reaction, virtualKey, false, false);
    AddKey(reaction, virtualKey, true, false);
    if (mouse.shiftLatched) AddKey(reaction, shift, true, true);
  }
  return reaction;
}

SoftKeyboardReaction SoftKeyboardRightUp(SoftKeyboardMouse&) {
  SoftKeyboardReaction reaction;
  reaction.command = SoftKeyboardCommand::Menu;
  return reaction;
}

// Leaves the mouse state alone; SoftKeyboardCursorEntered resets it when the cursor next comes in.
SoftKeyboardReaction SoftKeyboardHidden(SoftKeyboardMouse&) {
  SoftKeyboardReaction reaction;
  reaction.releaseCapture = true;
  return reaction;
}

}  // namespace kal::ui
