// The COM server exports. The text service's class factory is not built yet, so no class is
// served; registration is the installer's job and these bodies change nothing.
#include <windows.h>
// windows.h first: objbase.h and olectl.h rely on its types.
#include <objbase.h>
#include <olectl.h>

#include "host/entry_barrier.h"

STDAPI DllGetClassObject(REFCLSID, REFIID, LPVOID* object) {
  if (object) *object = nullptr;
  return kal::host::GuardEntry<HRESULT>(E_OUTOFMEMORY, [] { return CLASS_E_CLASSNOTAVAILABLE; });
}

// Nothing of ours is referenced through COM yet.
STDAPI DllCanUnloadNow() { return S_OK; }

// Behind the barrier like every export, so that the bodies can grow without a second look.
STDAPI DllRegisterServer() {
  return kal::host::GuardEntry<HRESULT>(SELFREG_E_CLASS, [] { return S_OK; });
}

STDAPI DllUnregisterServer() {
  return kal::host::GuardEntry<HRESULT>(SELFREG_E_CLASS, [] { return S_OK; });
}
