// The English-mode key test, and replacing earlier output through injected Backspaces.
#include <vector>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "platform/desktop.h"
#include "settings/key_code.h"

namespace kal::engine {

using settings::ActionCode;
using settings::kActionRepeatInput;
using settings::kActionUndoInput;
using settings::MakeActionCode;

// Decides whether a key is wanted without changing the context. Order matters: the English-mode
// tests come first, then the key's action, and last whether it types a character.
bool TakesKeyInEnglish(const InputContext& context) {
  const bool typesCharacter = context.pending.text[0] != 0 && context.pending.text[0] != u'键';
  if (context.modes & kModeEnglish) {
    // English mode still has work to do for full width or Chinese punctuation. With English
    // punctuation and half width, the key goes on only if the English table is open.
    if (typesCharacter &&
        ((context.modes & kModeFullWidth) || !(context.modes & kModeEnglishPunctuation))) {
      return true;
    }
    if (context.resources == nullptr || context.resources->store.engl == nullptr) return false;
  }
  const ActionCode action = MakeActionCode(context.pending.actionLow, context.pending.actionHigh);
  if (context.codeLength > 0) {
    if (action & settings::kCompositionActions) return true;
  } else {
    // Without a code, repeat and undo need earlier output to work on, and that alone decides.
    if (action & (kActionRepeatInput | kActionUndoInput)) return context.lastOutputLength > 0;
  }
  return typesCharacter;
}

// Two strokes per Backspace plus the marker pair: a count of 2 injects 6. The marker goes last, so
// its arrival shows that the Backspaces have passed.
void EraseOutput(InputContext& context, int count) {
  context.erasePending = true;
  // Saved before the injection, since the host refills pending for each key it delivers.
  context.queued = context.pending;
  if (context.desktop == nullptr) return;
  std::vector<platform::KeyStroke> keys;
  keys.reserve(static_cast<size_t>(count > 0 ? count : 0) * 2 + 2);
  for (int i = 0; i < count; ++i) {
    platform::KeyStroke down;
    down.virtualKey = 0x08;
    platform::KeyStroke up = down;
    up.keyUp = true;
    keys.push_back(down);
    keys.push_back(up);
  }
  platform::KeyStroke marker;
  marker.virtualKey = kEraseMarkerKey;
  platform::KeyStroke markerUp = marker;
  markerUp.keyUp = true;
  keys.push_back(marker);
  keys.push_back(markerUp);
  context.desktop->InjectKeys(keys);
}

}  // namespace kal::engine
