/*
 * Binds the key table's combinations to one window as system hot keys and turns an arriving
 * identifier back into its action. Registration first clears the whole identifier range, so it can
 * be repeated at will. A press looks its binding up again in the current table, compares the sides
 * it names with the live modifiers, then runs the action in the session and delivers notices.
 */
#include "host/win32/hot_keys.h"

#include "engine/context_resources.h"
#include "host/win32/key_input.h"
#include "host/win32/notice_delivery.h"
#include "settings/key_table.h"
#include "settings/settings_layout.h"

namespace kal::host::win32 {

namespace {

// A key code that lacks some of `sideBits` asks nothing of that side and passes; with all of them
// set, the answer is `held`.
bool SideHeld(settings::KeyCode key, settings::KeyCode sideBits, bool held) {
  return (key & sideBits) != sideBits || held;
}

bool SidesHeld(settings::KeyCode key, const ModifierState& m) {
  return SideHeld(key, settings::kKeyLeftShift, m.leftShift) &&
         SideHeld(key, settings::kKeyRightShift, m.rightShift) &&
         SideHeld(key, settings::kKeyLeftCtrl, m.leftControl) &&
         SideHeld(key, settings::kKeyRightCtrl, m.rightControl) &&
         SideHeld(key, settings::kKeyLeftAlt, m.leftAlt) &&
         SideHeld(key, settings::kKeyRightAlt, m.rightAlt);
}

}  // namespace

void UnregisterHotKeys(HWND window) {
  for (int i = 0; i < settings::kHotKeyIdCount; ++i) {
    UnregisterHotKey(window, settings::kFirstHotKeyId + i);
  }
}

void RegisterHotKeys(HWND window, ImmContext& state) {
  UnregisterHotKeys(window);
  const engine::InputContext* context = state.session.Context();
  // Tested after the release above, so a closed or disabled context ends up with no hot keys
  // rather than its earlier ones.
  if (!context || (context->modes & (engine::kModeClosed | engine::kModeDisabled))) return;
  const bool disabled = engine::Ime(*context).Has(settings::ime_field::kOptions,
                                                  settings::layout::options::kNoComboKeys);
  for (const settings::HotKey& hotKey : settings::ListHotKeys(engine::Kme(*context), disabled)) {
    // A key another program holds stays unregistered; the others still work.
    RegisterHotKey(window, hotKey.id, hotKey.modifiers, hotKey.virtualKey);
  }
}

void RunHotKey(HWND window, ImmContext& state, HIMC imc, int id) {
  const engine::InputContext* context = state.session.Context();
  if (!context) return;
  const settings::KmeGroup kme = engine::Kme(*context);
  const settings::ActionCode action = settings::HotKeyAction(kme, id);
  // An identifier without an action stops here, before it is turned into a table index.
  if (action == 0) return;
  const size_t index = static_cast<size_t>(id - settings::kFirstHotKeyId);
  if (!SidesHeld(kme.Combo(index).keyCode, LiveModifiers())) return;
  state.session.RunHotKeyAction(action);
  DeliverNotices(state, imc);
  (void)window;
}

}  // namespace kal::host::win32
