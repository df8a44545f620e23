// The tip window, portable part: its text and size, the placement of a mode tip near the caret,
// the mode tips' texts, and the close timer as a small state machine. Nothing here touches a
// window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/skin.h"

namespace kal::ui {

inline constexpr size_t kMaxTipChars = 127;
inline constexpr int kTipTextHeight = 20;  // font height of kinds 0 and -1
inline constexpr unsigned kTipTickMilliseconds = 500;

// Kinds: 0 closes itself after the timeout; -1 does not start its timer at creation.
inline constexpr int kTipSelfClosing = 0;
inline constexpr int kTipNoTimer = -1;

// The text a tip keeps (at most 127 units, a surrogate pair never split).
std::u16string TipText(std::u16string_view text);
// The window size for a text extent: 20 wider and 10 higher.
SkinPoint TipSize(int textWidth, int textHeight);

// A mode tip's position: (x + 10, y + 32) after the caret, else (right - 64, bottom - 64) of the
// primary work area; then moved up by 66 when it would pass the bottom, kept left of
// right - 74, and never negative.
SkinPoint PlaceModeTip(std::optional<SkinPoint> caret, const SkinRect& primaryArea);

// The mode tips of the UI commands 8193 to 8196 and 8199: "全", "半", ".,", "。，"; empty for any
// other command.
std::u16string_view ModeTipForCommand(int command);

// The close timer: ShowTip resets it; the tick at which five ticks have already passed closes
// the tip (about three seconds after the last show).
struct TipTimer {
  int ticks = 0;
  void Reset() { ticks = 0; }
  // True when the tip closes at this tick.
  bool Tick();
};

}  // namespace kal::ui
