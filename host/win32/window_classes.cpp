/*
 * Registers and removes the classes of the module's own windows as one group. A failed
 * registration does not undo the classes registered before it.
 */
#include "host/win32/window_classes.h"

#include "ui/candidate_window/win32/candidate_window_win32.h"
#include "ui/dictionary_popup/win32/dictionary_popup_win32.h"
#include "ui/soft_keyboard/win32/soft_keyboard_window.h"
#include "ui/status_bar/win32/status_window_win32.h"
#include "ui/tips/win32/tip_window_win32.h"

namespace kal::host::win32 {

bool RegisterModuleWindowClasses(HINSTANCE instance) {
  return ui::win32::RegisterCandidateWindowClass(instance) &&
         ui::win32::RegisterStatusWindowClass(instance) &&
         ui::win32::RegisterSoftKeyboardClass(instance) &&
         ui::win32::RegisterTipWindowClass(instance) &&
         ui::win32::RegisterDictionaryPopupClass(instance);
}

// Goes through the whole group however far registration got. Windows refuses to remove a class
// while a window of it exists, so those windows must be destroyed first.
void UnregisterModuleWindowClasses(HINSTANCE instance) {
  ui::win32::UnregisterCandidateWindowClass(instance);
  ui::win32::UnregisterStatusWindowClass(instance);
  ui::win32::UnregisterSoftKeyboardClass(instance);
  ui::win32::UnregisterTipWindowClass(instance);
  ui::win32::UnregisterDictionaryPopupClass(instance);
}

}  // namespace kal::host::win32
