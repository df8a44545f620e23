#include <windows.h>

#include "host/entry_barrier.h"
#include "host/win32/module.h"
#include "host/win32/tsf/com_module.h"
#include "host/win32/ui_class.h"
#include "host/win32/window_classes.h"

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
        // The class factory's lock: without it no COM request could be served safely.
        if (!tsf::CreateModuleLock()) return FALSE;
        // A class that fails leaves its windows (and those after it) uncreatable, nothing more.
        RegisterModuleWindowClasses(instance);
        break;
      case DLL_PROCESS_DETACH:
        // On FreeLibrary (reserved is null) the classes of a DLL stay registered with a window
        // procedure in unmapped code; a later load would find the stale class. At process exit
        // there is nothing to tidy, and the module lock is kept: another module's detach may
        // still release one of our objects.
        if (!reserved) {
          UnregisterUiClass();
          UnregisterModuleWindowClasses(instance);
          tsf::DeleteModuleLock();
        }
        break;
      default:
        break;
    }
    return TRUE;
  });
}
