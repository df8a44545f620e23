// The candidate window of one IMM32 context: its skin and window, shown from the context after
// every change; mouse commands go back to the session like hot keys do.
#pragma once

#include "host/win32/imm_context.h"
#include "ui/skin.h"

namespace kal::host::win32 {

// Loads the context's skin (when the context is made, so that the first key does not wait).
void LoadCandidateSkin(ImmContext& state);
// The context's skin, loaded on first use and shared by its windows (candidate window, status
// bar, menus); null when even the built-in package fails.
ui::SkinPackage* ContextSkin(ImmContext& state);
// Shows, moves or hides the window for the context's current state.
void ShowCandidateWindow(ImmContext& state);
// Lays out and shows again when the window is up (mode or skin changes).
void RefreshCandidateWindow(ImmContext& state);
// The skin was loaded again in place: the window lays itself out anew.
void CandidateSkinReloaded(ImmContext& state);
// Destroys the window (the skin stays loaded for the context).
void DestroyCandidateWindow(ImmContext& state);

}  // namespace kal::host::win32
