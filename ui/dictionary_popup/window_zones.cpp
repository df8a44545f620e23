// The popup's zones, cursors, resizing within bounds, and the link's command line.
#include <algorithm>

#include "ui/dictionary_popup/dictionary_popup.h"

namespace kal::ui {

PopupZone PopupZoneAt(SkinPoint p, int width, int height) {
  // In a popup of 130 by 160, y 140 still moves; from y 141 on, x up to 110 is the link and x from
  // 111 the grip.
  if (p.y <= height - 20) return kZoneMove;
  return p.x > width - 20 ? kZoneResize : kZoneLink;
}

PopupCursor PopupCursorAt(SkinPoint p, int width, int height) {
  switch (PopupZoneAt(p, width, height)) {
    case kZoneMove:
      return PopupCursor::Arrow;
    case kZoneResize:
      return PopupCursor::SizeNwse;
    default:
      return PopupCursor::Hand;
  }
}

bool InLinkStrip(SkinPoint p, int width, int height) {
  return p.y > height - 20 && p.x < width - 20;
}

SkinPoint ResizePopup(SkinPoint start, SkinPoint delta, SkinPoint position, const SkinRect& area) {
  // Widened first so that a huge delta cannot overflow.
  const long long w = static_cast<long long>(start.x) + delta.x;
  const long long h = static_cast<long long>(start.y) + delta.y;
  // std::clamp needs an upper bound no lower than the minimum. With the area ending at 1920, a
  // popup at x 1800 may grow to 120; at 1900 only 20 are left, so the minimum of 60 wins.
  const long long maxW = std::max<long long>(kPopupMinWidth, area.right - position.x);
  const long long maxH = std::max<long long>(kPopupMinHeight, area.bottom - position.y);
  return {static_cast<int>(std::clamp<long long>(w, kPopupMinWidth, maxW)),
          static_cast<int>(std::clamp<long long>(h, kPopupMinHeight, maxH))};
}

SkinRect PopupChildRect(SkinPoint size) {
  return {8, 8, 8 + std::max(size.x - 16, 0), 8 + std::max(size.y - 38, 0)};
}

std::u16string SafeLinkWord(std::u16string_view word) {
  std::u16string out;
  bool argumentStart = true;  // at the start or after white space: a "/" or "-" is a switch
  for (char16_t c : word) {
    // Skipping a quote leaves argumentStart as it was, so a "/" hidden behind a leading quote is
    // still dropped.
    if (c == u'\'' || c == u'"' || c == u'`') continue;
    // Control characters become spaces, which makes a switch character after a line break count as
    // starting an argument.
    if (c < 0x20 || c == 0x7F) c = u' ';
    const bool space = c == u' ' || c == u'\t' || c == 0x3000;
    // The flag stays set here, so a run such as "--x" loses both dashes, while "a-b" keeps its
    // dash.
    if (argumentStart && (c == u'/' || c == u'-')) continue;
    out += c;
    argumentStart = space;
  }
  return out;
}

// The word cannot end the quoted part early, as its quotes are gone: "it's /n" gives /dict 'its
// n'.
std::u16string DictionaryLinkCommand(std::u16string_view word) {
  return u"/dict '" + SafeLinkWord(word) + u"'";
}

std::u16string DictionaryLinkArguments(std::u16string_view guid, std::u16string_view word) {
  return u"/n " + std::u16string(guid) + u" " + DictionaryLinkCommand(word);
}

}  // namespace kal::ui
