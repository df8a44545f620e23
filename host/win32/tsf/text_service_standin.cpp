// Stand-in for the text service while text_service.cpp is not in the tree (CMake builds this file
// only then): an object that answers IUnknown, ITfTextInputProcessor(Ex) and
// ITfDisplayAttributeProvider and counts into the module, so that the class factory and the
// display attributes can be built and tested on their own.
#include <new>

#include "host/win32/tsf/com_module.h"
#include "host/win32/tsf/display_attributes.h"
#include "host/win32/tsf/text_service.h"
#include "host/win32/tsf/tsf_api.h"

namespace kal::host::win32::tsf {

namespace {

class StandInTextService final : public ITfTextInputProcessorEx,
                                 public ITfDisplayAttributeProvider {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_INVALIDARG;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfTextInputProcessor) ||
        IsEqualIID(iid, IID_ITfTextInputProcessorEx)) {
      *out = static_cast<ITfTextInputProcessorEx*>(this);
      AddRef();
      return S_OK;
    }
    if (IsEqualIID(iid, IID_ITfDisplayAttributeProvider)) {
      *out = static_cast<ITfDisplayAttributeProvider*>(this);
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
  STDMETHODIMP Activate(ITfThreadMgr* threadMgr, TfClientId clientId) override {
    return ActivateEx(threadMgr, clientId, 0);
  }
  STDMETHODIMP ActivateEx(ITfThreadMgr*, TfClientId, DWORD) override { return S_OK; }
  STDMETHODIMP Deactivate() override { return S_OK; }
  STDMETHODIMP EnumDisplayAttributeInfo(IEnumTfDisplayAttributeInfo** out) override {
    return CreateDisplayAttributeEnumerator(out);
  }
  STDMETHODIMP GetDisplayAttributeInfo(REFGUID guid, ITfDisplayAttributeInfo** out) override {
    return CreateDisplayAttributeInfo(guid, out);
  }

 private:
  ~StandInTextService() = default;
  LONG refs_ = 1;
  ModuleReference module_;
};

}  // namespace

HRESULT CreateTextService(IUnknown*, REFIID iid, void** out) {
  auto* service = new (std::nothrow) StandInTextService;
  if (!service) return E_OUTOFMEMORY;
  const HRESULT result = service->QueryInterface(iid, out);
  service->Release();
  return result;
}

}  // namespace kal::host::win32::tsf
