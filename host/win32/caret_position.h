// Where the candidate window goes: the caret point and the caret box of a context.
#pragma once

#include "host/win32/imm_context.h"

namespace kal::host::win32 {

// Reads the caret point from the context's candidate form, else its composition form, else the
// system caret, in screen coordinates; (0, 0) when the settings fix the windows' position.
void ReadCaretPosition(ImmContext& state, const INPUTCONTEXT& context);

// The caret box becomes the extent of "国" in the context's composition font, 8 pixels taller.
void ReadCaretBox(ImmContext& state, const INPUTCONTEXT& context);

}  // namespace kal::host::win32
