// Punctuation and width: what a non-code key commits, and the full-width form of text.
//
// Seam: CommitPunctuation and PunctuationText belong to the punctuation work that follows the
// composition engine. Until it lands they are declared here with the neutral behaviour documented
// on each function, so that hosts can already be written against the final calls.
#pragma once

#include <cstdint>
#include <string_view>

namespace kal::engine {

struct InputContext;

// Smart-punctuation memory of a context: the key output in English form after a digit, and the
// key whose Chinese text was output a moment ago (each 0 when none).
struct PunctuationState {
  char16_t digitContextKey = 0;
  char16_t doublePressKey = 0;
};

// Commits the selected candidate (when a code is typed) and then the key's own text.
// Today: commits the selected candidate and closes the composition, and outputs nothing for the
// key itself; the punctuation table, the smart and nested rules and width are still to be filled.
void CommitPunctuation(InputContext& context, std::u16string_view keyText);

// Resets the alternating-pair toggles and the nesting counter of the angle quotes (on creation,
// on switching the input method off or to English). Today: no state exists yet, nothing to do.
void ResetPunctuationToggles();

// In place: units up to 0x80 become full width (space to U+3000, others + 0xFEE0).
void ToFullWidth(char16_t* text, int length);

}  // namespace kal::engine
