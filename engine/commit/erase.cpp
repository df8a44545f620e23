// Replacing earlier output: Backspaces, then the marker key on which the host commits lastOutput.
#include <vector>

#include "engine/commit/commit.h"
#include "engine/input_context.h"
#include "platform/desktop.h"

namespace kal::engine {

void EraseOutput(InputContext& context, int count) {
  context.erase.pending = true;
  // Filled on each call, so a caller that has fully handled the key must empty it afterwards, not
  // before.
  context.erase.queued = context.pending;
  if (context.desktop == nullptr) return;
  std::vector<platform::KeyStroke> keys;
  // Three erasures need 3 * 2 + 2 = 8 strokes; a negative count is taken as 0, since as size_t it
  // would be huge.
  keys.reserve(static_cast<size_t>(count > 0 ? count : 0) * 2 + 2);
  for (int i = 0; i < count; ++i) {
    platform::KeyStroke down;
    down.virtualKey = platform::vk::kBackspace;
    platform::KeyStroke up = down;
    up.keyUp = true;
    keys.push_back(down);
    keys.push_back(up);
  }
  platform::KeyStroke marker;
  marker.virtualKey = platform::vk::kEraseMarker;
  platform::KeyStroke markerUp = marker;
  markerUp.keyUp = true;
  keys.push_back(marker);
  keys.push_back(markerUp);
  context.desktop->InjectKeys(keys);
}

// The queued key is left in place for TakeQueuedKey.
void EndErase(InputContext& context) { context.erase.pending = false; }

// There is one slot, so a later key replaces an earlier one.
void QueuePendingKey(InputContext& context) { context.erase.queued = context.pending; }

bool TakeQueuedKey(InputContext& context) {
  if (context.erase.queued.keyCode == 0 && context.erase.queued.text[0] == 0) return false;
  context.pending = context.erase.queued;
  context.erase.queued = PendingKey{};
  return true;
}

// CommitPunctuation reads this: after a lone digit, some keys give their plain character.
void NoteOutputPassedThrough(InputContext& context, std::u16string_view text) {
  context.lastOutput.Assign(text);
}

}  // namespace kal::engine
