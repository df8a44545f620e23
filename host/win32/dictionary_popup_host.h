// The dictionary popup of one IMM32 context: opened by hovering over a candidate when dict.kms is
// open, closed by its timer, by the composition's end and with the UI window.
#pragma once

#include "host/win32/imm_context.h"
#include "ui/skin.h"

namespace kal::host::win32 {

// Page slot 1..10 of the current page; `candidate` is the candidate window (screen) and
// `slotText` the slot text's item position in it.
void ShowDictionaryPopup(ImmContext& state, int slot, const ui::SkinRect& candidate,
                         ui::SkinPoint slotText);
void StartDictionaryCloseTimer(ImmContext& state);
bool DictionaryPopupOpen(const ImmContext& state);
void DestroyDictionaryPopup(ImmContext& state);

}  // namespace kal::host::win32
