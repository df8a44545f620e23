// CCandidateList: the candidate-list UI element. An application that draws candidates itself
// (UI-less) reads them through it; otherwise it is ended at once and the module's own candidate
// window follows the composition's text. IMM-aware windows also hear of it through IMN_*.
#pragma once

#include "host/text_service_rules.h"
#include "host/win32/tsf/com_module.h"
#include "host/win32/tsf/com_ptr.h"
#include "host/win32/tsf/tsf_api.h"

namespace kal::host::win32::tsf {

class CTextService;

class CCandidateList final : public ITfTextLayoutSink,
                             public ITfCandidateListUIElementBehavior,
                             public ITfIntegratableCandidateListUIElement {
 public:
  explicit CCandidateList(CTextService* service);
  ~CCandidateList();
  CCandidateList(const CCandidateList&) = delete;
  CCandidateList& operator=(const CCandidateList&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // ITfTextLayoutSink
  STDMETHODIMP OnLayoutChange(ITfContext* context, TfLayoutCode code,
                              ITfContextView* view) override;

  // ITfUIElement
  STDMETHODIMP GetDescription(BSTR* description) override;
  STDMETHODIMP GetGUID(GUID* guid) override;
  STDMETHODIMP Show(BOOL) override { return S_OK; }
  STDMETHODIMP IsShown(BOOL* shown) override;

  // ITfCandidateListUIElement
  STDMETHODIMP GetUpdatedFlags(DWORD* flags) override;
  STDMETHODIMP GetDocumentMgr(ITfDocumentMgr** documentMgr) override;
  STDMETHODIMP GetCount(UINT* count) override;
  STDMETHODIMP GetSelection(UINT* index) override;
  STDMETHODIMP GetString(UINT index, BSTR* text) override;
  STDMETHODIMP GetPageIndex(UINT* index, UINT size, UINT* pageCount) override;
  STDMETHODIMP SetPageIndex(UINT*, UINT) override { return E_NOTIMPL; }
  STDMETHODIMP GetCurrentPage(UINT* page) override;

  // ITfCandidateListUIElementBehavior
  STDMETHODIMP SetSelection(UINT) override { return S_OK; }
  STDMETHODIMP Finalize() override { return S_OK; }
  STDMETHODIMP Abort() override { return S_OK; }

  // ITfIntegratableCandidateListUIElement
  STDMETHODIMP SetIntegrationStyle(GUID style) override;
  STDMETHODIMP GetSelectionStyle(TfIntegratableCandidateListSelectionStyle* style) override;
  STDMETHODIMP OnKeyDown(WPARAM, LPARAM, BOOL* eaten) override;
  STDMETHODIMP ShowCandidateNumbers(BOOL* show) override;
  STDMETHODIMP FinalizeExactCompositionString() override { return E_NOTIMPL; }

  // The text service's side: begin after an update with candidates (inside its edit session),
  // update, end. The service releases the element only after End.
  HRESULT Begin(TfEditCookie ec, ITfContext* context, ITfRange* range);
  void Update();
  void End();
  bool OwnUi() const { return show_ != FALSE; }
  ITfContext* Context() const { return context_.Get(); }
  ITfRange* Range() const { return range_.Get(); }
  // The service is going: no more calls back into it.
  void Detach() { service_ = nullptr; }

 private:
  CandidatePaging Paging() const;
  void NotifyImm(WPARAM notification, bool withChange);

  LONG refs_ = 1;
  ModuleReference moduleRef_;
  CTextService* service_;
  DWORD id_ = TF_INVALID_UIELEMENTID;
  BOOL show_ = TRUE;
  ComPtr<ITfContext> context_;
  ComPtr<ITfRange> range_;
  DWORD layoutCookie_ = TF_INVALID_COOKIE;
  HWND window_ = nullptr;
};

}  // namespace kal::host::win32::tsf
