// Carries out on Windows the steps that the portable rules (host/ui_window_rules.h) choose for
// a message of the IME UI window.
#pragma once

#include <cstdint>

#include "host/ui_window_rules.h"
#include "host/win32/imm_context.h"

namespace kal::host::win32 {

// The facts the rules decide from, as the context and the process stand now.
UiWindowFacts UiFactsOf(const ImmContext& state);

// Runs `steps` (ui_step bits) in their order for the context `imc` served by UI window `window`.
void RunUiSteps(HWND window, HIMC imc, ImmContext& state, uint32_t steps);

}  // namespace kal::host::win32
