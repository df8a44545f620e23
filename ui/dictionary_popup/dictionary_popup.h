// The dictionary popup, portable part: where it opens beside the candidate window, the word it
// looks up for a candidate, the lookup with its filtered retry, the short explanation, the
// window's zones and cursors, resizing within bounds, and the command line of its link. Nothing
// here touches a window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/skin.h"

namespace kal::store {
struct CodeTable;
}

namespace kal::ui {

inline constexpr size_t kMaxLookupWordChars = 127;
inline constexpr size_t kMaxLookupTextChars = 512;
inline constexpr int kPopupWidth = 130;
inline constexpr int kPopupHeight = 160;
// The smallest size a resize leaves: the rich-edit child ((8, 8), size - (16, 38)) keeps a
// positive size and the link strip stays clear of the grip.
inline constexpr int kPopupMinWidth = 60;
inline constexpr int kPopupMinHeight = 60;
inline constexpr unsigned kPopupCloseMilliseconds = 500;
inline constexpr std::u16string_view kFallbackLookupWord = u"青禾输入法";
inline constexpr std::u16string_view kLinkText = u"查看详细解释...";

// ---- Placement ------------------------------------------------------------------------------

struct PopupPlacementInput {
  bool horizontal = false;  // arrangement horizontal or left-start column (SkinFlags 0x8, 0x10)
  SkinRect candidate;       // the candidate window, screen
  SkinPoint slotText;       // the slot text's item position in the candidate window
  SkinRect workArea;        // of the monitor at the candidate window's position
};

// Below the candidate window (or 165 above its top when its bottom is below half the work
// area) for horizontal arrangements; right of it (or 135 left of it past four fifths of the
// work area's right) otherwise.
SkinPoint PlaceDictionaryPopup(const PopupPlacementInput& input);

// ---- The word and its text ------------------------------------------------------------------

// Whether an output text is a phrase command's action ("run(", "help(", "set(", "convert(",
// "skbd(", "config(" at the start, letter case ignored, or "keyboard(" / "newkey(" anywhere).
bool IsActionText(std::u16string_view output);
// The slot's output text when it has one that is no action, else its display text; at most 127
// units.
std::u16string LookupWord(std::u16string_view output, bool hasOutput, std::u16string_view display);
// The retry word: only A-Z, a-z and characters from U+00FF up; "青禾输入法" when nothing is left.
std::u16string FilterLookupWord(std::u16string_view word);

// Looks a word up in a map; the first record's UTF-8 value decoded (at most 512 units), or
// nullopt. A null map finds nothing.
using MapLookupFunction = std::function<std::optional<std::u16string>(std::u16string_view)>;
MapLookupFunction DictionaryLookup(const store::CodeTable* dict);

struct LookupResult {
  std::u16string word;  // the word looked up last (the filtered one after a retry)
  std::optional<std::u16string> value;
};
// The word, then its filtered form when the word itself is not found.
LookupResult LookUpWord(std::u16string_view word, const MapLookupFunction& lookup);

// What the popup shows: the value up to its first "\r\n \r\n", or the word without a value.
std::u16string ShortExplanation(const LookupResult& result);

// ---- The window -----------------------------------------------------------------------------

// Where the left button went down: 0 move (y <= height - 20), 22 resize (x > width - 20), else
// 21 the link.
enum PopupZone : int { kZoneMove = 0, kZoneLink = 21, kZoneResize = 22 };
PopupZone PopupZoneAt(SkinPoint point, int width, int height);

enum class PopupCursor : uint8_t { Arrow, SizeNwse, Hand };
PopupCursor PopupCursorAt(SkinPoint point, int width, int height);

// A release that opens the link: in the link strip (y > height - 20 and x < width - 20).
bool InLinkStrip(SkinPoint point, int width, int height);

// The size after a resize by `delta` from `start`: at least the minimum, and the popup at
// `position` stays inside the work area.
SkinPoint ResizePopup(SkinPoint start, SkinPoint delta, SkinPoint position, const SkinRect& area);
// The rich-edit child's rectangle for a popup size.
SkinRect PopupChildRect(SkinPoint size);

// The link's arguments to the configuration program: "/n %s /dict '%s'" with the input
// method's GUID string and the word, with every quote character taken out of the word and no
// switch left in it (a "/" or "-" that would begin an argument, and line breaks, are dropped).
std::u16string DictionaryLinkArguments(std::u16string_view guid, std::u16string_view word);
// The command after "/n %s": "/dict '%s'" with the safe word.
std::u16string DictionaryLinkCommand(std::u16string_view word);
// The word as it may stand inside the link's quotes.
std::u16string SafeLinkWord(std::u16string_view word);

}  // namespace kal::ui
