/*
 * Turns facts supplied by the caller into decisions for the text service, without keeping state
 * between calls or touching the framework. The caller gathers the facts, asks, and carries out the
 * answer. Some functions belong in pairs: the list of preserved keys built for registration is
 * later searched by GUID to find which key fired, and soft-keyboard layouts map to menu
 * identifiers and back.
 */
#include "host/text_service_rules.h"

#include <algorithm>

#include "host/host_session.h"
#include "settings/key_code.h"

namespace kal::host {

// ---- activation ----------------------------------------------------------------------------

uint32_t KeptActivationFlags(uint32_t flags) {
  namespace f = activation_flag;
  constexpr uint32_t kKept = f::kSecureMode | f::kUiElementEnabledOnly | f::kComless | f::kWow16 |
                             f::kConsole | f::kImmersiveMode;
  // The mask is a gate, not a filter: one matching bit keeps the whole value. Flags 0x3 stay 0x3,
  // while 0x1 alone becomes 0.
  return (flags & kKept) != 0 ? flags : 0;
}

bool IsImmersiveActivation(uint32_t flags) { return flags == activation_flag::kImmersiveMode; }

ActivationModes InitialActivationModes(bool windows8OrLater, bool initialState, uint32_t savedMode,
                                       uint32_t compartmentMode) {
  namespace c = conversion;
  const uint32_t mode = initialState ? savedMode : compartmentMode;
  const bool english = (mode & c::kNoConversion) != 0;
  ActivationModes out;
  if (!windows8OrLater) {
    // Older systems keep the keyboard open and express English as "no conversion".
    out.open = true;
    // English survives here only when it comes from the saved initial state. A compartment value
    // that says "no conversion" is turned back to native mode, so without an initial state the
    // service starts in Chinese.
    out.conversionMode = initialState && english ? ((mode & ~c::kNative) | c::kNoConversion)
                                                 : ((mode & ~c::kNoConversion) | c::kNative);
  } else {
    // Here English is expressed by closing the keyboard. The conversion mode is set to native
    // either way, so opening the keyboard later gives Chinese.
    out.open = !english;
    out.conversionMode = (mode & ~c::kNoConversion) | c::kNative;
  }
  return out;
}

// ---- status indicator ----------------------------------------------------------------------

StatusState StatusIndicatorState(const StatusFacts& facts) {
  // The order is the precedence: a disabled service hides every other state, and Caps Lock shows
  // only while the keyboard is open.
  if (facts.disabled) return StatusState::Disabled;
  if (!facts.open) return StatusState::Closed;
  if (facts.capsLock) return StatusState::CapsLock;
  return facts.english ? StatusState::English : StatusState::Chinese;
}

std::u16string_view StatusIndicatorText(StatusState state) {
  switch (state) {
    case StatusState::Chinese:
      return u"中";
    case StatusState::English:
      return u"英";
    case StatusState::CapsLock:
      return u"A";
    case StatusState::Disabled:
      return u"禁";
    case StatusState::Closed:
      return u"关";
  }
  return {};
}

// ---- keys ----------------------------------------------------------------------------------

KeyEvent NormalizeServiceKey(const KeyEvent& event) {
  KeyEvent out = event;
  // All three conditions are needed, since on other keys the extended flag carries meaning, such
  // as telling right Ctrl from left.
  if (out.virtualKey == vk::kShift && out.extended && out.scanCode == scan::kRightShift) {
    out.extended = false;
  }
  return out;
}

// The event's own kind is left out, so the second Shift being held does not count as another
// modifier when one Shift is released.
bool OtherModifiersHeld(const KeyEvent& event, const ModifierState& m) {
  switch (event.virtualKey) {
    case vk::kShift:
      return m.control || m.alt;
    case vk::kControl:
      return m.shift || m.alt;
    case vk::kAlt:
      return m.shift || m.control;
    default:
      return false;
  }
}

namespace {

// Combination slot i: {5E7A3C00+i-4B21-4D8E-9A63-7C1F20B4E8D5}.
constexpr ServiceGuid kCombinationBase{
    0x5E7A3C00, 0x4B21, 0x4D8E, {0x9A, 0x63, 0x7C, 0x1F, 0x20, 0xB4, 0xE8, 0xD5}};

PreservedKey Fixed(PreservedKind kind, const ServiceGuid& guid, uint32_t virtualKey,
                   uint32_t modifiers) {
  PreservedKey key;
  key.kind = kind;
  key.guid = guid;
  key.virtualKey = virtualKey;
  key.modifiers = modifiers;
  return key;
}

}  // namespace

const ServiceGuid kShiftSpaceGuid{
    0x8E3BAF54, 0x7DC0, 0x4C6E, {0xB1, 0x94, 0x50, 0xAD, 0xCF, 0x37, 0xE4, 0x18}};
const ServiceGuid kCtrlPeriodGuid{
    0x9F4CB065, 0x8ED1, 0x4D7F, {0xA2, 0xA5, 0x61, 0xBE, 0xD0, 0x48, 0xF5, 0x29}};

ServiceGuid CombinationGuid(size_t slot) {
  ServiceGuid guid = kCombinationBase;
  // The base ends in a zero byte, so adding up to 255 never carries: slot 3 gives 0x5E7A3C03. A
  // slot keeps its GUID whatever is bound to it.
  guid.data1 += static_cast<uint32_t>(slot & 0xFF);
  return guid;
}

uint32_t PreservedModifiers(uint32_t keyCode) {
  namespace m = preserved_modifier;
  // A binding names a side with the side bit beside the generic one.
  auto side = [keyCode](uint32_t left, uint32_t right, uint32_t generic, uint32_t leftBit,
                        uint32_t rightBit, uint32_t eitherBit) -> uint32_t {
    // The whole mask must match, because a side's mask may share the generic bit with the other
    // side and a nonzero test could then take right for left. If both sides are set, left wins.
    if ((keyCode & left) == left) return leftBit;
    if ((keyCode & right) == right) return rightBit;
    if (keyCode & generic) return eitherBit;
    return 0;
  };
  // The three modifiers are worked out independently and combined: left Ctrl with a generic Shift
  // gives 0x80 | 0x4 = 0x84.
  return side(settings::kKeyLeftCtrl, settings::kKeyRightCtrl, settings::kKeyCtrl, m::kLeftControl,
              m::kRightControl, m::kControl) |
         side(settings::kKeyLeftShift, settings::kKeyRightShift, settings::kKeyShift, m::kLeftShift,
              m::kRightShift, m::kShift) |
         side(settings::kKeyLeftAlt, settings::kKeyRightAlt, settings::kKeyAlt, m::kLeftAlt,
              m::kRightAlt, m::kAlt);
}

std::vector<PreservedKey> PreservedKeys(const settings::KmeGroup& kme, bool comboKeysOff,
                                        bool disabled, bool closed) {
  std::vector<PreservedKey> keys;
  // Any of these conditions also withholds the two fixed keys, not just the combinations.
  if (comboKeysOff || disabled || closed || !kme.IsBound()) return keys;
  const size_t count = std::min(kme.ComboCount(), kCombinationSlots);
  for (size_t i = 0; i < count; ++i) {
    const settings::ComboBinding binding = kme.Combo(i);
    // Skipped entries leave gaps rather than closing up: with entry 1 empty, entries 0 and 2 keep
    // slots 0 and 2, and so their GUIDs.
    if (binding.keyCode == settings::kNoKey || binding.Action() == 0) continue;
    PreservedKey key;
    key.kind = PreservedKind::Combination;
    key.slot = i;
    key.guid = CombinationGuid(i);
    key.virtualKey = binding.keyCode & 0xFF;
    key.modifiers = PreservedModifiers(binding.keyCode);
    key.action = binding.Action();
    // The low byte holds the key itself; a code with only modifier bits has nothing to register.
    if (key.virtualKey == 0) continue;
    keys.push_back(key);
  }
  keys.push_back(
      Fixed(PreservedKind::ShiftSpace, kShiftSpaceGuid, vk::kSpace, preserved_modifier::kShift));
  keys.push_back(Fixed(PreservedKind::CtrlPeriod, kCtrlPeriodGuid, vk::kOemPeriod,
                       preserved_modifier::kControl));
  return keys;
}

std::optional<PreservedKey> FindPreservedKey(std::span<const PreservedKey> keys,
                                             const ServiceGuid& guid) {
  for (const PreservedKey& key : keys) {
    if (key.guid == guid) return key;
  }
  return std::nullopt;
}

// ---- text extent and caret -----------------------------------------------------------------

bool TextRectMoved(const ServiceRect& kept, const ServiceRect& measured) {
  // The limits are exclusive and work in both directions: a left edge moving from 100 to 105 is
  // jitter, to 106 a move. The right edge is not compared, so a rectangle that merely widens has
  // not moved.
  auto far = [](int a, int b, int limit) { return a - b > limit || b - a > limit; };
  return far(kept.left, measured.left, 5) || far(kept.top, measured.top, 5) ||
         far(kept.bottom, measured.bottom, 10);
}

CaretPlacement CandidateCaret(const CaretFacts& facts) {
  ServiceRect text = facts.text;
  // Only the top-left corner is tested, and the right and bottom edges of the client area count as
  // outside.
  const bool inside = text.left >= facts.client.left && text.left < facts.client.right &&
                      text.top >= facts.client.top && text.top < facts.client.bottom;
  // A text rectangle outside the client area is replaced by the system caret if there is one.
  // Immersive windows keep the measured rectangle regardless.
  if (!facts.immersive && !inside && facts.systemCaret) {
    const ServicePoint c = *facts.systemCaret;
    text = {c.x, c.y, c.x + 41, c.y + 21};
  }
  CaretPlacement out;
  // Client coordinates become screen coordinates, two pixels lower: origin (100, 200) and text at
  // (10, 30) give (110, 232).
  out.point = {facts.origin.x + text.left, facts.origin.y + text.top + 2};
  out.box = {text.right - text.left, text.bottom - text.top};
  // A point above the window is brought back to 20 pixels below its top edge.
  if (out.point.y < facts.windowTop) out.point.y = facts.windowTop + 20;
  return out;
}

// ---- the candidate element's answers -------------------------------------------------------

uint32_t CandidateSelection(const CandidatePaging& p) {
  // The sum is an index into the whole list: page start 9 and selection 2 give 11. A negative sum
  // becomes 0 instead of wrapping to a huge unsigned value.
  return static_cast<uint32_t>(std::max(0, p.pageFirst + p.selection));
}

std::optional<int> CandidateSlotOf(const CandidatePaging& p, uint32_t index) {
  // Computed in 64 bits because index may exceed the range of int; an index before the page comes
  // out negative and is rejected.
  const int64_t slot = static_cast<int64_t>(index) - p.pageFirst;
  if (slot < 0 || slot >= p.onPage || slot >= 10) return std::nullopt;
  return static_cast<int>(slot);
}

uint32_t CandidatePageIndex(const CandidatePaging& p, std::span<uint32_t> pages) {
  // The caller's array is cleared so it holds no stale starts. An empty list still counts as one
  // page once a page size is known, but as none before that.
  if (p.pageSize <= 0 || p.total <= 0) {
    std::fill(pages.begin(), pages.end(), 0u);
    return p.pageSize <= 0 ? 0u : 1u;
  }
  // Division rounded up: with 9 per page, 9 candidates make 8 / 9 + 1 = 1 page and 10 make 2. The
  // full count is returned even when pages has room for fewer starts.
  const uint32_t count = static_cast<uint32_t>((p.total - 1) / p.pageSize + 1);
  const size_t n = std::min<size_t>(pages.size(), count);
  for (size_t i = 0; i < n; ++i) pages[i] = static_cast<uint32_t>(i * p.pageSize);
  return count;
}

uint32_t CandidateCurrentPage(const CandidatePaging& p) {
  // A page size of 0 is caught before the division. Otherwise a page start of 18 with 9 per page
  // is page 2, counted from 0.
  if (p.pageSize <= 0 || p.pageFirst <= 0) return 0;
  return static_cast<uint32_t>(p.pageFirst / p.pageSize);
}

// ---- language-bar items --------------------------------------------------------------------

const ServiceGuid kInputModeItemGuid{
    0x2C77A81E, 0x41CC, 0x4178, {0xA3, 0xA7, 0x5F, 0x8A, 0x98, 0x75, 0x68, 0xE6}};
const ServiceGuid kOpenCloseItemGuid{
    0xA05DC176, 0x9FE2, 0x4E80, {0x93, 0xB6, 0x72, 0xCF, 0xE1, 0x59, 0x06, 0x3A}};
const ServiceGuid kWidthItemGuid{
    0xB27ED287, 0xA0F3, 0x4F91, {0x84, 0xC7, 0x83, 0xD0, 0xF2, 0x6A, 0x17, 0x4B}};
const ServiceGuid kPunctuationItemGuid{
    0xC27FE398, 0xB105, 0x4DA2, {0x95, 0xD8, 0x94, 0xE1, 0x03, 0x7B, 0x28, 0x5C}};
const ServiceGuid kSoftKeyboardItemGuid{
    0xD380F4A9, 0xC215, 0x4BB3, {0xA6, 0xE9, 0xA5, 0xF2, 0x14, 0x8C, 0x39, 0x6D}};
const ServiceGuid kOptionsItemGuid{
    0xE491A5BA, 0xD326, 0x4CC4, {0xB7, 0xFA, 0xB6, 0x03, 0x25, 0x9D, 0x4A, 0x7E}};

std::vector<LangBarItemSpec> LangBarItems(bool windows8OrLater, bool embedded,
                                          uint32_t buttonWord) {
  namespace s = item_style;
  namespace bit = settings::layout::visibility;
  std::vector<LangBarItemSpec> items;
  LangBarItemSpec openClose{LangBarItemKind::OpenClose,
                            windows8OrLater ? kInputModeItemGuid : kOpenCloseItemGuid,
                            s::kButton | s::kShownInTray, u"中文/英文"};
  // Before Windows 8 the item carries the main menu itself unless the function-menu item does.
  if (!windows8OrLater && !(embedded && (buttonWord & bit::kItemFunctionMenu))) {
    openClose.style |= s::kMenu;
  }
  items.push_back(openClose);
  if (windows8OrLater || !embedded) return items;
  const LangBarItemSpec rest[] = {
      {LangBarItemKind::Width, kWidthItemGuid, s::kButton | s::kShownInTray,
       u"全/半角(Shift+Space)"},
      {LangBarItemKind::Punctuation, kPunctuationItemGuid, s::kButton | s::kShownInTray,
       u"中/英文符号(Ctrl+.)"},
      {LangBarItemKind::SoftKeyboard, kSoftKeyboardItemGuid, s::kMenu | s::kShownInTray, u"软键盘"},
      {LangBarItemKind::Options, kOptionsItemGuid, s::kMenu | s::kShownInTray, u"功能菜单"},
  };
  // Runs parallel to rest: bits[i] decides on rest[i], so both arrays must keep the same order and
  // length.
  const uint32_t bits[] = {bit::kItemWidth, bit::kItemPunctuation, bit::kItemSoftKeyboard,
                           bit::kItemFunctionMenu};
  for (size_t i = 0; i < 4; ++i) {
    if (buttonWord & bits[i]) items.push_back(rest[i]);
  }
  return items;
}

int LangBarItemIcon(LangBarItemKind kind, const ItemIconFacts& facts) {
  switch (kind) {
    case LangBarItemKind::OpenClose:
      switch (facts.state) {
        case StatusState::Disabled:
          return 124;
        case StatusState::Closed:
          return 123;
        case StatusState::CapsLock:
          return 122;
        case StatusState::English:
          return 103;
        case StatusState::Chinese:
          return 106;
      }
      // Reached only by a state value outside the enumeration, which gets the Chinese icon.
      return 106;
    case LangBarItemKind::Width:
      return facts.fullWidth ? 108 : 102;
    case LangBarItemKind::Punctuation:
      return facts.englishPunctuation ? 105 : 104;
    case LangBarItemKind::SoftKeyboard:
      return 109;
    case LangBarItemKind::Options:
      return 107;
  }
  return 0;
}

uint32_t SoftKeyboardMenuId(int layout) {
  // Layouts occupy two separate identifier ranges: layout 3 is 23, layout 12 is 212. Zero stands
  // for no item.
  if (layout >= 1 && layout <= 9) return static_cast<uint32_t>(20 + layout);
  if (layout >= 10 && layout <= 13) return static_cast<uint32_t>(200 + layout);
  return 0;
}

int SoftKeyboardLayoutOfMenuId(uint32_t id) {
  // The exact inverse of SoftKeyboardMenuId. The close item, 214, lies just past the second range
  // and gives 0, so the caller has to check for it separately.
  if (id >= 21 && id <= 29) return static_cast<int>(id - 20);
  if (id >= 210 && id <= 213) return static_cast<int>(id - 200);
  return 0;
}

}  // namespace kal::host
