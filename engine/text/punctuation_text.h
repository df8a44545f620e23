// The punctuation table: what a non-code key outputs in Chinese punctuation mode.
//
// Kinds of an entry: 0 the key's own character; 1 the entry's text; 2 alternately the first and
// the second text; 3 the text, then the caret one position left (bracket pairs); 4 smart
// punctuation, output like kind 1. The texts "《〈" and "〉》" nest: the first gives 《 at the
// outermost level and 〈 inside, the second closes in reverse.
//
// The alternating toggles and the nesting depth belong to the process, shared by all its
// contexts, and are reset whenever a context is created or the input method is switched off or
// to English.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/settings_groups.h"

namespace kal::engine {

inline constexpr std::u16string_view kOpenAngleQuotes = u"《〈";
inline constexpr std::u16string_view kCloseAngleQuotes = u"〉》";

struct PunctuationOutput {
  int length = 0;          // units written
  int caretLeftMoves = 0;  // kind-3 entries used: the caret goes this many positions left
};

// The text the table gives for every unit of keyText (units that are no table key are copied),
// written to out, at most capacity units; the rest is dropped. Advances the alternating toggles
// and the nesting depth of the entries it uses.
PunctuationOutput PunctuationText(const settings::ImeGroup& ime, std::u16string_view keyText,
                                  char16_t* out, int capacity);

// The kind of a key's entry (0 for keys without one, and for unknown kinds in a damaged table).
uint16_t PunctuationKind(const settings::ImeGroup& ime, char16_t key);
// The single text of a key's kind 1, 3 or 4 entry, without touching any state; 0 units for
// other kinds.
int PunctuationEntryText(const settings::ImeGroup& ime, char16_t key, char16_t* out, int capacity);

// The key's plain character: keypad keys (U+FF0A..U+FF19) give their ASCII forms * to 9, every
// other unit itself.
char16_t PlainKeyChar(char16_t key);

// Resets every alternating toggle to its first text and the nesting depth to 0.
void ResetPunctuationToggles();

}  // namespace kal::engine
