// The COM server exports. The text service's class factory is not built yet, so no class is
// served; registration is the installer's job and these bodies change nothing.
#include <windows.h>
// windows.h first: objbase.h and olectl.h rely on its types.
#include <objbase.h>
#include <olectl.h>

STDAPI DllGetClassObject(REFCLSID, REFIID, LPVOID* object) {
  if (object) *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Nothing of ours is referenced through COM yet.
STDAPI DllCanUnloadNow() { return S_OK; }

STDAPI DllRegisterServer() { return S_OK; }

STDAPI DllUnregisterServer() { return S_OK; }
