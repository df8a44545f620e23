#include "host/win32/tsf/com_module.h"

#include <objbase.h>

#include <new>

#include "host/entry_barrier.h"
#include "host/win32/module.h"
#include "host/win32/tsf/class_factory.h"

namespace kal::host::win32::tsf {

namespace {

LONG g_references = -1;
CRITICAL_SECTION g_lock;
bool g_lockReady = false;
// Read and written only under g_lock.
CClassFactory* g_factory = nullptr;

class LockHeld {
 public:
  LockHeld() { EnterCriticalSection(&g_lock); }
  ~LockHeld() { LeaveCriticalSection(&g_lock); }
  LockHeld(const LockHeld&) = delete;
  LockHeld& operator=(const LockHeld&) = delete;
};

// The class served: string 1 of the module's string table.
bool ReadClassId(CLSID& clsid) {
  wchar_t text[40] = {};
  if (LoadStringW(ModuleInstance(), 1, text, 40) <= 0) return false;
  return SUCCEEDED(IIDFromString(text, &clsid));
}

}  // namespace

bool CreateModuleLock() {
  g_lockReady = InitializeCriticalSectionAndSpinCount(&g_lock, 0) != FALSE;
  return g_lockReady;
}

void DeleteModuleLock() {
  if (!g_lockReady) return;
  g_lockReady = false;
  DeleteCriticalSection(&g_lock);
}

LONG ModuleAddRefCounted() { return InterlockedIncrement(&g_references); }

void ModuleAddRef() { ModuleAddRefCounted(); }

LONG ModuleReleaseCounted() {
  const LONG count = InterlockedDecrement(&g_references);
  if (count < 0 && g_lockReady) {
    CClassFactory* doomed = nullptr;
    {
      LockHeld held;
      // A DllGetClassObject may have handed the factory out again since the decrement.
      if (g_references < 0) {
        doomed = g_factory;
        g_factory = nullptr;
      }
    }
    delete doomed;
  }
  return count;
}

void ModuleRelease() { ModuleReleaseCounted(); }

LONG ModuleReferenceCount() { return InterlockedCompareExchange(&g_references, 0, 0); }

static HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!g_lockReady) return CLASS_E_CLASSNOTAVAILABLE;
  // Tested, counted and handed out under the lock, so a concurrent last release cannot delete
  // the factory between the test and the caller's reference.
  LockHeld held;
  if (!g_factory) {
    CLSID served{};
    if (ReadClassId(served)) g_factory = new (std::nothrow) CClassFactory(served);
  }
  if (!g_factory || !IsEqualCLSID(clsid, g_factory->ClassId())) return CLASS_E_CLASSNOTAVAILABLE;
  if (!IsEqualIID(iid, IID_IClassFactory) && !IsEqualIID(iid, IID_IUnknown)) {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  ModuleAddRef();
  *out = static_cast<IClassFactory*>(g_factory);
  return S_OK;
}

}  // namespace kal::host::win32::tsf

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (out) *out = nullptr;
  return kal::host::GuardEntry<HRESULT>(CLASS_E_CLASSNOTAVAILABLE, [&] {
    return kal::host::win32::tsf::GetClassObject(clsid, iid, out);
  });
}

STDAPI DllCanUnloadNow() {
  return kal::host::win32::tsf::ModuleReferenceCount() < 0 ? S_OK : S_FALSE;
}

// Registration is the installer's: the module's own exports change nothing.
STDAPI DllRegisterServer() { return S_OK; }

STDAPI DllUnregisterServer() { return S_OK; }
