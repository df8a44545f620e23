// A reference-counted COM object that answers IUnknown and one interface (`*kIid`) and counts
// into the module: the display-attribute objects and their enumerator.
#pragma once

#include <windows.h>
// windows.h first: unknwn.h relies on its types.
#include <unknwn.h>

#include "host/win32/tsf/com_module.h"

namespace kal::host::win32::tsf {

template <class Interface, const IID* kIid>
class SingleInterfaceObject : public Interface {
 public:
  SingleInterfaceObject() = default;
  SingleInterfaceObject(const SingleInterfaceObject&) = delete;
  SingleInterfaceObject& operator=(const SingleInterfaceObject&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_INVALIDARG;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, *kIid)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
  }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  virtual ~SingleInterfaceObject() = default;

 private:
  LONG refs_ = 1;
  ModuleReference module_;
};

}  // namespace kal::host::win32::tsf
