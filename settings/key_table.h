// The key-function table inside the kme group of config.ksc: 256 unshifted and 256 shifted
// slots, and up to 64 combination bindings (layout::kme). Reading goes through the KmeGroup
// view, changing through its writer; both must be bound to a whole group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings/key_code.h"
#include "settings/settings_groups.h"

namespace kal::settings {

inline constexpr size_t kMaxCombos = layout::kme::kComboMax;

// The slot (0..511) of a key with a name in the half its Shift bit selects; -1 for a key that
// can only be bound as a combination (or kNoKey).
int KeySlotOf(KeyCode key);

// Places one binding: in the key's slot, else replacing the combination with the same key,
// else as a new combination. Returns false when nothing was stored: an unrecognised key
// (kNoKey or virtual key 0) or 64 combinations already present. An action of 0 for a
// combination removes that combination instead of storing an empty one.
bool SetBinding(const KmeGroupWriter& kme, KeyCode key, ActionCode action);

// The binding of a key, from its slot or its combination; 0 when unbound.
ActionCode GetBinding(const KmeGroup& kme, KeyCode key);

// Removes the combination with this key, keeping the rest packed at the front.
bool RemoveCombination(const KmeGroupWriter& kme, KeyCode key);

// All 512 slots, the count and the 64 combinations.
void ClearKeyBindings(const KmeGroupWriter& kme);
// The count and the 64 combinations only.
void ClearCombinations(const KmeGroupWriter& kme);

// --- Finding the binding of a key event -------------------------------------------------

// Whether a key-down counts as shifted: Shift held, except that Caps Lock inverts it for the
// letter keys.
bool KeyCountsAsShifted(uint32_t virtualKey, bool shiftDown, bool capsLockOn);

ActionCode LookupKey(const KmeGroup& kme, uint32_t virtualKey, bool shifted);

struct KeyboardState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
};

// The binding of an ordinary key-down. Nothing while Ctrl or Alt is held (combinations arrive
// as hot keys) and nothing for the modifier keys themselves (they act on release, as taps).
ActionCode LookupKeyDown(const KmeGroup& kme, uint32_t virtualKey, KeyboardState state);

// The binding of a modifier tap: the first non-zero of the side slot picked by the scan code
// and the generic slot of its family.
ActionCode LookupTap(const KmeGroup& kme, uint32_t modifierKey, uint32_t scanCode, bool extended);

bool IsModifierKey(uint32_t virtualKey);  // Shift, Ctrl, Alt, generic or side-specific

inline constexpr uint64_t kTapTimeLimitMs = 500;

// Remembers the last key pressed so that a modifier released within 500 ms, with no other key
// pressed in between, counts as a tap. One per input context.
class ModifierTapTracker {
 public:
  // Auto-repeated key-downs neither restart the timing nor count as another key.
  void KeyDown(uint32_t virtualKey, uint32_t scanCode, bool extended, uint64_t timeMs,
               bool repeat = false);
  // The tap's binding when this release completes a tap, else 0.
  // The side is taken from the scan code noted at the key-down.
  ActionCode KeyUp(const KmeGroup& kme, uint32_t virtualKey, uint64_t timeMs);
  void Reset() { lastKey_ = 0; }

 private:
  uint32_t lastKey_ = 0;
  uint32_t lastScanCode_ = 0;
  bool lastExtended_ = false;
  uint64_t lastTimeMs_ = 0;
};

// --- Combination bindings as system hot keys --------------------------------------------

// Identifiers 123 .. 186. Before registering anew, release the whole range: the table may
// have shrunk since the last registration, and releasing an unused identifier is harmless.
inline constexpr int kFirstHotKeyId = 123;
inline constexpr int kHotKeyIdCount = static_cast<int>(kMaxCombos);
// The system's hot-key modifier flags.
inline constexpr uint32_t kHotKeyModAlt = 0x1;
inline constexpr uint32_t kHotKeyModControl = 0x2;
inline constexpr uint32_t kHotKeyModShift = 0x4;

struct HotKey {
  int id = 0;               // kFirstHotKeyId + combination index
  uint32_t virtualKey = 0;  // 1..254
  uint32_t modifiers = 0;   // kHotKeyMod* flags; a side-specific modifier registers as generic
  KeyCode key = 0;          // the full code, so the host can check the side when it arrives
  ActionCode action = 0;
};

// The hot keys to register: one per combination with a real key and an action; none when the
// user disabled combination keys ("禁用组合快捷键").
std::vector<HotKey> ListHotKeys(const KmeGroup& kme, bool combinationKeysDisabled);

// The action of an arrived hot key; 0 for an identifier outside the table.
ActionCode HotKeyAction(const KmeGroup& kme, int hotKeyId);

}  // namespace kal::settings
