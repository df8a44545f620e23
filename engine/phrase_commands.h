// Phrase commands: code-table phrases of the form $klcmd(display,output).
//
// Recognising a phrase command is implemented here (the search needs it). Expanding and running
// one is a seam filled by the phrase-command work that follows the composition engine.
#pragma once

#include <cstdint>

namespace kal::engine {

struct InputContext;

// Whether a UTF-8 phrase is a phrase command: at least 11 characters, "$klcmd(" ... ")".
bool IsPhraseCommand(const uint8_t* phrase, int length);

// Expands a phrase command into display and output texts (UTF-16, at most 128 units each).
// Returns false when it did not expand; today always false, and the page shows the phrase as it
// stands.
bool ExpandPhraseCommand(InputContext& context, const uint8_t* phrase, int length,
                         char16_t* display, int* displayLength, char16_t* output,
                         int* outputLength);

// Runs the phrase command held in the commit buffer (commit kind bit 0x2000). Today: nothing;
// returns false.
bool RunPhraseCommand(InputContext& context);

}  // namespace kal::engine
