// The text service's decisions that need no framework: the modes it starts with, the activation
// flags it keeps, the status indicator, the keys it preserves, when a measured text rectangle
// counts as moved and where the candidate window's caret goes, the five composition slots, the
// candidate element's paging answers and the language-bar items. host/win32/tsf/ carries them
// out on the framework's objects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/host_key_event.h"
#include "settings/settings_groups.h"

namespace kal::host {

// A GUID in its Windows memory layout, written without a Windows header.
struct ServiceGuid {
  uint32_t data1 = 0;
  uint16_t data2 = 0, data3 = 0;
  std::array<uint8_t, 8> data4{};
  friend bool operator==(const ServiceGuid&, const ServiceGuid&) = default;
};

// ---- activation ----------------------------------------------------------------------------

// The framework's activation flags that the service keeps (anything else is kept as 0).
namespace activation_flag {
inline constexpr uint32_t kNoActivateTip = 0x1;
inline constexpr uint32_t kSecureMode = 0x2;
inline constexpr uint32_t kUiElementEnabledOnly = 0x4;
inline constexpr uint32_t kComless = 0x8;
inline constexpr uint32_t kWow16 = 0x10;
inline constexpr uint32_t kConsole = 0x40;
inline constexpr uint32_t kImmersiveMode = 0x40000000;
}  // namespace activation_flag

uint32_t KeptActivationFlags(uint32_t flags);
// Immersive only when the flags are exactly the immersive flag.
bool IsImmersiveActivation(uint32_t flags);

struct ActivationModes {
  bool open = true;
  uint32_t conversionMode = 0;
};

// The open/close and conversion compartments written at activation. `initialState`: the IME
// settings define an initial state (saved mode `savedMode`); otherwise the conversion
// compartment's current value `compartmentMode` is the starting point.
ActivationModes InitialActivationModes(bool windows8OrLater, bool initialState, uint32_t savedMode,
                                       uint32_t compartmentMode);

// ---- status indicator ----------------------------------------------------------------------

enum class StatusState : uint8_t {
  Chinese = 0,
  English = 1,
  CapsLock = 2,
  Disabled = 3,
  Closed = 4
};

struct StatusFacts {
  bool disabled = false;
  bool open = true;
  bool capsLock = false;
  bool english = false;
};
StatusState StatusIndicatorState(const StatusFacts& facts);
// "中", "英", "A", "禁", "关".
std::u16string_view StatusIndicatorText(StatusState state);

// ---- keys ----------------------------------------------------------------------------------

// Right Shift arrives with the extended flag from some keyboards: it counts as its plain scan
// code 0x36, so that its tap binding is found.
KeyEvent NormalizeServiceKey(const KeyEvent& event);
// A modifier's release is a tap only while the other modifiers are up.
bool OtherModifiersHeld(const KeyEvent& event, const ModifierState& modifiers);

// TF_MOD_* bits of the framework's preserved keys.
namespace preserved_modifier {
inline constexpr uint32_t kAlt = 0x1;
inline constexpr uint32_t kControl = 0x2;
inline constexpr uint32_t kShift = 0x4;
inline constexpr uint32_t kRightAlt = 0x8;
inline constexpr uint32_t kRightControl = 0x10;
inline constexpr uint32_t kRightShift = 0x20;
inline constexpr uint32_t kLeftAlt = 0x40;
inline constexpr uint32_t kLeftControl = 0x80;
inline constexpr uint32_t kLeftShift = 0x100;
}  // namespace preserved_modifier

inline constexpr size_t kCombinationSlots = 64;

enum class PreservedKind : uint8_t { Combination, ShiftSpace, CtrlPeriod };

struct PreservedKey {
  PreservedKind kind = PreservedKind::Combination;
  size_t slot = 0;  // the combination's index in the key-function table
  ServiceGuid guid;
  uint32_t virtualKey = 0;
  uint32_t modifiers = 0;
  uint64_t action = 0;  // the combination's action
};

// The fixed GUID of combination slot `slot` (0..63).
ServiceGuid CombinationGuid(size_t slot);
extern const ServiceGuid kShiftSpaceGuid;
extern const ServiceGuid kCtrlPeriodGuid;

// The TF_MOD_* bits of a key-function key code.
uint32_t PreservedModifiers(uint32_t keyCode);

// What to preserve: nothing when combination keys are switched off ("禁用组合快捷键"), the
// service is disabled or the keyboard closed; otherwise every bound combination, then
// Shift+Space and Ctrl+. .
std::vector<PreservedKey> PreservedKeys(const settings::KmeGroup& kme, bool comboKeysOff,
                                        bool disabled, bool closed);
// The key a preserved GUID names, or none.
std::optional<PreservedKey> FindPreservedKey(std::span<const PreservedKey> keys,
                                             const ServiceGuid& guid);

// ---- text extent and caret -----------------------------------------------------------------

struct ServiceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const ServiceRect&, const ServiceRect&) = default;
};
struct ServicePoint {
  int x = 0, y = 0;
  friend bool operator==(const ServicePoint&, const ServicePoint&) = default;
};

// A newly measured text rectangle is taken only when it moved beyond the small jitter the
// framework reports while typing: top-left more than 5 pixels on an axis, bottom more than 10.
bool TextRectMoved(const ServiceRect& kept, const ServiceRect& measured);

struct CaretFacts {
  ServiceRect text;     // the kept text rectangle, client coordinates of the window
  ServiceRect client;   // the window's client rectangle (0, 0, width, height)
  ServicePoint origin;  // the client area's top-left on the screen
  int windowTop = 0;    // the window's top on the screen
  bool immersive = false;
  std::optional<ServicePoint> systemCaret;  // the system caret, client coordinates
};
struct CaretPlacement {
  ServicePoint point;  // screen
  ServicePoint box;    // width and height of the caret box
  friend bool operator==(const CaretPlacement&, const CaretPlacement&) = default;
};
CaretPlacement CandidateCaret(const CaretFacts& facts);

// ---- composition slots ---------------------------------------------------------------------

// The service keeps at most five (context, composition) pairs, one per context.
template <class Context, class Composition>
class CompositionSlots {
 public:
  static constexpr size_t kSlots = 5;
  struct Slot {
    Context context{};
    Composition composition{};
  };
  // False when every slot is taken: the caller ends and releases the composition.
  bool Add(Context context, Composition composition) {
    for (Slot& s : slots_) {
      if (s.context == Context{}) {
        s = Slot{context, composition};
        return true;
      }
    }
    return false;
  }
  Composition Find(Context context) const {
    for (const Slot& s : slots_) {
      if (s.context == context && context != Context{}) return s.composition;
    }
    return Composition{};
  }
  // Frees the slot of this composition; returns its context, or the empty one.
  Context Remove(Composition composition) {
    for (Slot& s : slots_) {
      if (s.composition == composition && composition != Composition{}) {
        Context c = s.context;
        s = Slot{};
        return c;
      }
    }
    return Context{};
  }
  std::span<const Slot> All() const { return slots_; }

 private:
  std::array<Slot, kSlots> slots_{};
};

// ---- the candidate element's answers -------------------------------------------------------

struct CandidatePaging {
  int total = 0;      // candidates in the list
  int pageFirst = 0;  // index of the page's first candidate
  int onPage = 0;     // candidates on the page
  int pageSize = 0;   // slots per page (0: no paging yet)
  int selection = 0;  // within the page
};
uint32_t CandidateSelection(const CandidatePaging& p);
// The page slot (0-based) that index names, or none ("end").
std::optional<int> CandidateSlotOf(const CandidatePaging& p, uint32_t index);
// Writes at most `size` page starts into `pages` (none when it is empty) and returns the number
// of pages.
uint32_t CandidatePageIndex(const CandidatePaging& p, std::span<uint32_t> pages);
uint32_t CandidateCurrentPage(const CandidatePaging& p);

// ---- language-bar items --------------------------------------------------------------------

enum class LangBarItemKind : uint8_t { OpenClose, Width, Punctuation, SoftKeyboard, Options };

namespace item_style {  // TF_LBI_STYLE_*
inline constexpr uint32_t kShownInTray = 0x2;
inline constexpr uint32_t kButton = 0x10000;
inline constexpr uint32_t kMenu = 0x20000;
}  // namespace item_style

extern const ServiceGuid kInputModeItemGuid;  // GUID_LBI_INPUTMODE, from Windows 8 on
extern const ServiceGuid kOpenCloseItemGuid;  // before Windows 8
extern const ServiceGuid kWidthItemGuid;
extern const ServiceGuid kPunctuationItemGuid;
extern const ServiceGuid kSoftKeyboardItemGuid;
extern const ServiceGuid kOptionsItemGuid;

struct LangBarItemSpec {
  LangBarItemKind kind;
  ServiceGuid guid;
  uint32_t style = 0;
  std::u16string_view description;
};

// The items to add: the Chinese/English item always; the other four only before Windows 8,
// with the status bar embedded, each when its bit of the language-bar button word is set.
std::vector<LangBarItemSpec> LangBarItems(bool windows8OrLater, bool embedded, uint32_t buttonWord);

struct ItemIconFacts {
  StatusState state = StatusState::Chinese;
  bool fullWidth = false;
  bool englishPunctuation = false;
};
// The icon resource of an item.
int LangBarItemIcon(LangBarItemKind kind, const ItemIconFacts& facts);

// The soft-keyboard item's menu: identifiers 21..29 and 210..213 choose layouts 1..13, 214
// closes (or reopens) the soft keyboard.
inline constexpr uint32_t kSoftKeyboardCloseItem = 214;
uint32_t SoftKeyboardMenuId(int layout);      // 0 for a layout outside 1..13
int SoftKeyboardLayoutOfMenuId(uint32_t id);  // 0 when the id names no layout

}  // namespace kal::host
