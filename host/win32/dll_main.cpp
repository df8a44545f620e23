#include <windows.h>

#include "host/entry_barrier.h"
#include "host/win32/candidate_window_host.h"
#include "host/win32/dictionary_popup_host.h"
#include "host/win32/module.h"
#include "host/win32/status_window_host.h"
#include "host/win32/ui_class.h"
#include "ui/soft_keyboard/win32/soft_keyboard_window.h"

namespace kal::host::win32 {

namespace {
HINSTANCE g_instance = nullptr;
}  // namespace

HINSTANCE ModuleInstance() { return g_instance; }

}  // namespace kal::host::win32

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  using namespace kal::host::win32;
  return kal::host::GuardEntry<BOOL>(FALSE, [&]() -> BOOL {
    switch (reason) {
      case DLL_PROCESS_ATTACH:
        g_instance = instance;
        break;
      case DLL_PROCESS_DETACH:
        // On FreeLibrary (reserved is null) the classes of a DLL stay registered with a window
        // procedure in unmapped code; a later load would find the stale class. At process exit
        // there is nothing to tidy.
        if (!reserved) {
          UnregisterUiClass();
          kal::ui::win32::UnregisterSoftKeyboardClass();
          UnregisterCandidateWindowClass();
          UnregisterStatusWindowClass();
          UnregisterDictionaryPopupClass();
        }
        break;
      default:
        break;
    }
    return TRUE;
  });
}
