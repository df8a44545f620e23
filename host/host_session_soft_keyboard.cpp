// The host session's soft-keyboard take rule: while a layout other than the PC layout is on, a
// typed character key gives that layout's character, committed alone.
#include <algorithm>

#include "engine/modes/soft_keyboard_layouts.h"
#include "host/host_session.h"

namespace kal::host {

bool HostSession::SoftKeyboardTypesOwnCharacters() const {
  const engine::InputContext& c = *context_;
  return (c.modes & engine::kModeSoftKeyboard) && c.softKeyboardLayout != engine::kPcLayout &&
         engine::FindSoftKeyboardLayout(c.softKeyboardLayout) != nullptr;
}

char16_t HostSession::SoftKeyboardCharacter() const {
  const engine::InputContext& c = *context_;
  // The key code carries the virtual key; the layout's shifted row follows Shift alone, not
  // Caps Lock.
  const auto virtualKey = static_cast<uint8_t>(c.pending.keyCode & 0xFF);
  return engine::SoftKeyCharacter(c.softKeyboardLayout, virtualKey, modifiers_.shift);
}

void HostSession::CommitSoftKeyboardCharacter() {
  engine::InputContext& c = *context_;
  const char16_t ch = SoftKeyboardCharacter();
  if (ch == 0) return;
  // The character goes out alone: a composition still open from before the layout was chosen
  // is dropped first, as the result string would replace it anyway.
  if (c.compositionOpen) Close();
  Add(NoticeKind::CompositionStarted);
  AddText(NoticeKind::Result, &ch, 1);
  Add(NoticeKind::CompositionEnded);
  c.lastOutput[0] = ch;
  c.lastOutput[1] = 0;
  c.lastOutputLength = 1;
}

}  // namespace kal::host
