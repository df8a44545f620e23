// Phrase commands: code-table phrases of the form $klcmd(display,output).
//
// A phrase of at least 11 characters that begins with "$klcmd(" and ends with ")" shows one
// text in the candidate list and commits, or runs, another: inside the parentheses the last ","
// separates the display text from the output text (without one, both are the whole inside),
// and each goes through the escapes and macros of phrase_macros.h.
//
// The engine calls ExpandPhraseCommand when it fills a page slot, ClassifyCommand when a slot
// is chosen (TakeCandidateText), and RunCommand after the commit when the commit kind has bit
// 0x2000.
#pragma once

#include <cstdint>

namespace kal::engine {

struct InputContext;

// Whether a UTF-8 phrase is a phrase command: at least 11 characters, "$klcmd(" ... ")".
bool IsPhraseCommand(const uint8_t* phrase, int length);

// Expands a phrase command into display and output texts (UTF-16, at most 128 units each, no
// terminator written). False, with nothing written, when the phrase is no phrase command.
bool ExpandPhraseCommand(InputContext& context, const uint8_t* phrase, int length,
                         char16_t* display, int* displayLength, char16_t* output,
                         int* outputLength);

// The commit kind of choosing `slot` (a CommitCandidate slot), called after the commit buffer
// was loaded from it. Anything but a phrase command keeps the kind it has. A phrase command is
// examined for a command word only when "是否开启命令直通车" is on, the slot is at most 10 and
// its output text is not empty; otherwise it commits its output text as text (0x1000).
//
// For "keyboard(" and "newkey(" the commit length is cut to the text before the command word
// (the text that is committed, or that becomes the new code). The whole command stays in the
// commit buffer behind it, ended by a 0 unit, for RunCommand.
uint32_t ClassifyCommand(InputContext& context, int slot);

// Performs the command held in the commit buffer (commit kind bit 0x2000) after the commit: a
// program, file or address opened through the shell, a file pasted through the clipboard, a
// help page, a setting, a mode, the soft keyboard, the configuration program, or key presses.
// Failures are silent. False when the buffer holds no command.
bool RunCommand(InputContext& context);

// Keeps the composition text of a context that is being deselected, for the macro <last.2>
// (one text for the whole process: the last deselection wins).
void RememberDeselectedComposition(const InputContext& context);

}  // namespace kal::engine
