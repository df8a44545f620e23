/*
 * Stores key bindings in a kme group and finds them again. A key code with a name in the half its
 * Shift bit selects has a fixed slot; other codes are searched for in a packed list of
 * combinations. Ordinary key-downs and modifier taps are answered from the slots, hot keys from
 * the list. A hot-key identifier is an index into that list, so after entries move, hot keys must
 * be listed and registered again to match.
 */
#include "settings/key_table.h"

#include "settings/key_names.h"

namespace kal::settings {

namespace {

ComboBinding MakeCombo(KeyCode key, ActionCode action) {
  ComboBinding combo;
  combo.keyCode = key;
  combo.actionLow = ActionLowWord(action);
  combo.actionHigh = ActionHighWord(action);
  return combo;
}

// Index of the combination with this key among the first count, or -1.
int FindCombo(const KmeGroup& kme, KeyCode key) {
  const size_t count = kme.ComboCount();
  for (size_t i = 0; i < count; ++i) {
    if (kme.Combo(i).keyCode == key) return static_cast<int>(i);
  }
  return -1;
}

bool IsShiftKey(uint32_t vk) { return vk == kVkShift || vk == kVkLeftShift || vk == kVkRightShift; }
bool IsCtrlKey(uint32_t vk) { return vk == kVkCtrl || vk == kVkLeftCtrl || vk == kVkRightCtrl; }
bool IsAltKey(uint32_t vk) { return vk == kVkAlt || vk == kVkLeftAlt || vk == kVkRightAlt; }

}  // namespace

int KeySlotOf(KeyCode key) {
  if (key == kNoKey || KeyNameInHalf(key).empty()) return -1;
  const uint32_t vk = VirtualKeyOf(key);
  // "!" is Shift with 0x31 and has a shifted name, so its slot is 0x31 in the shifted half. Shift
  // with Tab has no such name and gives -1.
  return static_cast<int>((key & kKeyShift) ? layout::kme::kKeyTableShifted + vk : vk);
}

bool SetBinding(const KmeGroupWriter& kme, KeyCode key, ActionCode action) {
  // An unparsed name must not become a combination on the "no key" code, which would then be
  // registered as a hot key on virtual key 0xFF.
  if (key == kNoKey || VirtualKeyOf(key) == 0) return false;
  const int slot = KeySlotOf(key);
  if (slot >= 0) {
    // An action of 0 is stored like any other and unbinds the key; slots have nothing to remove.
    kme.SetKeyBinding(static_cast<size_t>(slot), action);
    return true;
  }
  const KmeGroup view = kme.View();
  const int existing = FindCombo(view, key);
  if (action == 0) {
    // An empty combination would still be registered and swallow its key.
    if (existing >= 0) RemoveCombination(kme, key);
    // Also true when there was no such combination, as the key is unbound either way.
    return true;
  }
  if (existing >= 0) {
    // Replacing in place keeps the index, and with it the hot-key identifier.
    kme.SetCombo(static_cast<size_t>(existing), MakeCombo(key, action));
    return true;
  }
  const size_t count = view.ComboCount();
  if (count >= kMaxCombos) return false;
  // The entry is written before the count is raised to cover it.
  kme.SetCombo(count, MakeCombo(key, action));
  kme.SetComboCount(count + 1);
  return true;
}

ActionCode GetBinding(const KmeGroup& kme, KeyCode key) {
  // Without this test, FindCombo could match a stored entry that itself holds kNoKey.
  if (key == kNoKey) return 0;
  const int slot = KeySlotOf(key);
  if (slot >= 0) return kme.KeyBinding(static_cast<size_t>(slot));
  const int index = FindCombo(kme, key);
  return index < 0 ? 0 : kme.Combo(static_cast<size_t>(index)).Action();
}

bool RemoveCombination(const KmeGroupWriter& kme, KeyCode key) {
  const KmeGroup view = kme.View();
  const size_t count = view.ComboCount();
  bool removed = false;
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    const ComboBinding combo = view.Combo(i);
    if (combo.keyCode == key) {
      removed = true;
      continue;
    }
    // Closes the gap in place: with A, B, C and B removed, C moves from index 2 to 1 and the loop
    // below blanks index 2. As kept never exceeds i, no unread entry is overwritten. Each entry
    // moved this way gets a lower hot-key identifier.
    if (kept != i) kme.SetCombo(kept, combo);
    ++kept;
  }
  for (size_t i = kept; i < count; ++i) kme.SetCombo(i, ComboBinding{});
  kme.SetComboCount(kept);
  return removed;
}

void ClearKeyBindings(const KmeGroupWriter& kme) {
  kme.SetComboCount(0);
  kme.ClearKeyTableAndCombos();
}

void ClearCombinations(const KmeGroupWriter& kme) {
  kme.SetComboCount(0);
  // Blanks all places whatever the old count was, so no earlier entry stays behind it.
  for (size_t i = 0; i < kMaxCombos; ++i) kme.SetCombo(i, ComboBinding{});
}

bool KeyCountsAsShifted(uint32_t virtualKey, bool shiftDown, bool capsLockOn) {
  const bool letter = virtualKey >= 0x41 && virtualKey <= 0x5A;
  // With Caps Lock on, A alone counts as shifted and Shift+A does not; Shift+1 stays shifted.
  return (letter && capsLockOn) ? !shiftDown : shiftDown;
}

ActionCode LookupKey(const KmeGroup& kme, uint32_t virtualKey, bool shifted) {
  if (virtualKey > 0xFF) return 0;
  // Reads the slot directly, without the name test of KeySlotOf.
  return kme.KeyBinding((shifted ? layout::kme::kKeyTableShifted : 0) + virtualKey);
}

ActionCode LookupKeyDown(const KmeGroup& kme, uint32_t virtualKey, KeyboardState state) {
  if (state.ctrl || state.alt || IsModifierKey(virtualKey)) return 0;
  return LookupKey(kme, virtualKey, KeyCountsAsShifted(virtualKey, state.shift, state.capsLock));
}

bool IsModifierKey(uint32_t virtualKey) {
  return IsShiftKey(virtualKey) || IsCtrlKey(virtualKey) || IsAltKey(virtualKey);
}

ActionCode LookupTap(const KmeGroup& kme, uint32_t modifierKey, uint32_t scanCode, bool extended) {
  constexpr uint32_t kScanLeftShift = 0x2A;
  constexpr uint32_t kScanRightShift = 0x36;
  constexpr uint32_t kScanCtrl = 0x1D;
  constexpr uint32_t kScanAlt = 0x38;
  struct Candidate {
    bool applies;
    uint32_t slot;
  };
  // Within each family the side slots come before the generic one, and a slot holding 0 falls
  // through to the next row that applies. A right Shift tap (0x36) tries kVkRightShift, then
  // kVkShift. Both Ctrl keys share one scan code, as do both Alt keys, so the extended flag picks
  // the side.
  const Candidate order[] = {
      {scanCode == kScanLeftShift, kVkLeftShift},
      {scanCode == kScanRightShift, kVkRightShift},
      {IsShiftKey(modifierKey), kVkShift},
      {scanCode == kScanCtrl && !extended, kVkLeftCtrl},
      {scanCode == kScanCtrl && extended, kVkRightCtrl},
      {IsCtrlKey(modifierKey), kVkCtrl},
      {scanCode == kScanAlt && !extended, kVkLeftAlt},
      {scanCode == kScanAlt && extended, kVkRightAlt},
      {IsAltKey(modifierKey), kVkAlt},
  };
  for (const auto& c : order) {
    if (!c.applies) continue;
    const ActionCode action = kme.KeyBinding(c.slot);
    if (action != 0) return action;
  }
  return 0;
}

void ModifierTapTracker::KeyDown(uint32_t virtualKey, uint32_t scanCode, bool extended,
                                 uint64_t timeMs, bool repeat) {
  // A held modifier keeps the time of its first press: down at 1000 and up at 1700 is 700 ms and
  // no tap, however many repeats came between.
  if (repeat && virtualKey == lastKey_) return;
  lastKey_ = virtualKey;
  lastScanCode_ = scanCode;
  lastExtended_ = extended;
  lastTimeMs_ = timeMs;
}

ActionCode ModifierTapTracker::KeyUp(const KmeGroup& kme, uint32_t virtualKey, uint64_t timeMs) {
  // Any other key pressed meanwhile has replaced lastKey_, so releasing Shift after Shift+A gives
  // 0. The caller must pass the same virtual key, generic or side-specific, at press and release.
  if (lastKey_ == 0 || !IsModifierKey(virtualKey) || virtualKey != lastKey_) return 0;
  lastKey_ = 0;  // one release ends the tap either way
  // The first test keeps the unsigned subtraction from wrapping if the time runs backwards. A tap
  // of 499 ms counts, one of 500 ms does not.
  if (timeMs < lastTimeMs_ || timeMs - lastTimeMs_ >= kTapTimeLimitMs) return 0;
  return LookupTap(kme, virtualKey, lastScanCode_, lastExtended_);
}

std::vector<HotKey> ListHotKeys(const KmeGroup& kme, bool combinationKeysDisabled) {
  std::vector<HotKey> keys;
  if (combinationKeysDisabled) return keys;
  const size_t count = kme.ComboCount();
  for (size_t i = 0; i < count; ++i) {
    const ComboBinding combo = kme.Combo(i);
    const uint32_t vk = VirtualKeyOf(combo.keyCode);
    if (combo.keyCode == kNoKey || vk == 0 || vk == 0xFF || combo.Action() == 0) continue;
    HotKey hk;
    // Uses the table index, not the position in the result: if entry 0 is skipped, entry 1 still
    // gets 124, which HotKeyAction turns back into index 1.
    hk.id = kFirstHotKeyId + static_cast<int>(i);
    hk.virtualKey = vk;
    if (combo.keyCode & kKeyCtrl) hk.modifiers |= kHotKeyModControl;
    if (combo.keyCode & kKeyShift) hk.modifiers |= kHotKeyModShift;
    if (combo.keyCode & kKeyAlt) hk.modifiers |= kHotKeyModAlt;
    hk.key = combo.keyCode;
    hk.action = combo.Action();
    keys.push_back(hk);
  }
  return keys;
}

ActionCode HotKeyAction(const KmeGroup& kme, int hotKeyId) {
  const int index = hotKeyId - kFirstHotKeyId;
  // The current count decides: an identifier left from a longer table gives 0, but one still in
  // range gives the action now at that index.
  if (index < 0 || static_cast<size_t>(index) >= kme.ComboCount()) return 0;
  return kme.Combo(static_cast<size_t>(index)).Action();
}

}  // namespace kal::settings
