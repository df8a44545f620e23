// Punctuation and width: what a non-code key commits, the smart-punctuation memory of a
// context, and the hooks the hosts call around it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/text/full_width.h"
#include "engine/text/punctuation_text.h"

namespace kal::engine {

struct InputContext;

// Smart-punctuation memory of a context: the key output in English form after a digit, and the
// key whose Chinese text was output a moment ago (each 0 when none). A repetition of the key at
// once replaces the earlier output with the other form.
struct PunctuationState {
  char16_t digitContextKey = 0;
  char16_t doublePressKey = 0;
};

// Commits the selected candidate (when a code is typed) and then the key's own text: the
// punctuation table's text in Chinese punctuation, the plain character in English punctuation
// or right after a digit, full width when that mode is on. A smart key typed twice replaces its
// first output. Tells the host (result, then the end of the composition) before it returns.
void CommitPunctuation(InputContext& context, std::u16string_view keyText);

// Host hook, for every key that arrives (before it is processed): a key whose character differs
// from a remembered smart-punctuation key ends that key's chance of a replacement.
void NoteArrivingKey(InputContext& context, char16_t keyChar);

// Host hook for "Capslock转英文标点": with the setting on, Caps Lock switched on turns English
// punctuation on, and switched off (outside English mode) turns it off. Returns true when the
// rule applied, so that the host reports the changed conversion mode.
bool ApplyCapsLockPunctuation(InputContext& context, bool capsLockOn);

}  // namespace kal::engine
