/*
 * Hands out text services to COM, with the module's reference count standing in for the factory's
 * own. Outstanding factory references and server locks therefore both keep the module loaded.
 */
#include "host/win32/tsf/class_factory.h"

#include "host/entry_barrier.h"
#include "host/win32/tsf/com_module.h"
#include "host/win32/tsf/text_service.h"

namespace kal::host::win32::tsf {

STDMETHODIMP CClassFactory::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  if (IsEqualIID(iid, IID_IClassFactory) || IsEqualIID(iid, IID_IUnknown)) {
    *out = static_cast<IClassFactory*>(this);
    ModuleAddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CClassFactory::AddRef() {
  // The module count rests at -1, so one is added to give COM's usual numbers: the first reference
  // moves it from -1 to 0 and reports 1.
  return static_cast<ULONG>(ModuleAddRefCounted() + 1);
}

// May delete this object: nothing of it is touched after the release.
STDMETHODIMP_(ULONG) CClassFactory::Release() {
  return static_cast<ULONG>(ModuleReleaseCounted() + 1);
}

STDMETHODIMP CClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  return GuardEntry<HRESULT>(E_OUTOFMEMORY, [&] { return CreateTextService(nullptr, iid, out); });
}

STDMETHODIMP CClassFactory::LockServer(BOOL lock) {
  if (lock) {
    ModuleAddRef();
  } else {
    ModuleRelease();
  }
  return S_OK;
}

}  // namespace kal::host::win32::tsf
