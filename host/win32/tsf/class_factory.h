// The one class factory of the module. It has no count of its own: its references are module
// references, and the module deletes it when the module count falls below zero.
#pragma once

#include <objbase.h>

namespace kal::host::win32::tsf {

class CClassFactory final : public IClassFactory {
 public:
  explicit CClassFactory(const CLSID& clsid) : clsid_(clsid) {}
  virtual ~CClassFactory() = default;
  CClassFactory(const CClassFactory&) = delete;
  CClassFactory& operator=(const CClassFactory&) = delete;

  const CLSID& ClassId() const { return clsid_; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  CLSID clsid_;
};

// The module count as the factory's AddRef and Release report it (com_module.cpp).
LONG ModuleAddRefCounted();   // the count after the increment
LONG ModuleReleaseCounted();  // the count after the decrement

}  // namespace kal::host::win32::tsf
