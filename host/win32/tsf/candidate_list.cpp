/*
 * Offers the engine's candidates to applications as a UI element and decides who draws them. Begin
 * asks the UI element manager: if the application draws, the element stays registered, Update
 * signals changes and the getters read the engine context afresh; if the module draws, the element
 * is ended at once, and a layout sink keeps the module's window beside the text. End undoes either
 * case and may be called repeatedly. The show flag records which case holds, so it has to keep its
 * value until End has run.
 */
#include "host/win32/tsf/candidate_list.h"

#include <string>

#include "engine/context_resources.h"
#include "host/entry_barrier.h"
#include "host/win32/candidate_window_host.h"
#include "host/win32/dictionary_popup_host.h"
#include "host/win32/imc_lock.h"
#include "host/win32/message_queue.h"
#include "host/win32/tsf/bstr.h"
#include "host/win32/tsf/edit_sessions.h"
#include "host/win32/tsf/text_service_impl.h"
#include "settings/guid_text.h"
#include "settings/settings_fields.h"
#include "ui/candidate_window/candidate_window.h"

namespace kal::host::win32::tsf {

// The service is a plain pointer, not a counted reference. Detach clears it, so the methods that
// use it test it for null first.
CCandidateList::CCandidateList(CTextService* service) : service_(service) {}

CCandidateList::~CCandidateList() = default;

STDMETHODIMP CCandidateList::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // The bases each bring their own IUnknown, and COM identity needs one fixed pointer for it, so
  // it is always given as the layout sink. The behavior interface derives from the two plain
  // element interfaces, so one pointer serves all three.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfTextLayoutSink)) {
    *out = static_cast<ITfTextLayoutSink*>(this);
  } else if (IsEqualIID(iid, IID_ITfUIElement) || IsEqualIID(iid, IID_ITfCandidateListUIElement) ||
             IsEqualIID(iid, IID_ITfCandidateListUIElementBehavior)) {
    *out = static_cast<ITfCandidateListUIElementBehavior*>(this);
  } else if (IsEqualIID(iid, IID_ITfIntegratableCandidateListUIElement)) {
    *out = static_cast<ITfIntegratableCandidateListUIElement*>(this);
  } else {
    // No reading-information object is ever attached.
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CCandidateList::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) CCandidateList::Release() {
  // The count is kept in a local because the member is gone after the delete.
  const LONG refs = InterlockedDecrement(&refs_);
  if (refs == 0) delete this;
  return refs;
}

CandidatePaging CCandidateList::Paging() const {
  CandidatePaging p;
  HostSession* session = service_ ? service_->Session() : nullptr;
  const engine::InputContext* c = session ? session->Context() : nullptr;
  // Without a service, session or context the default paging is returned, so the getters built on
  // it still have values to work with.
  if (!c) return p;
  p.total = c->candidates.count;
  p.pageFirst = c->candidates.pageFirst;
  p.onPage = c->candidates.onPage;
  p.pageSize = c->candidates.pageSize;
  p.selection = c->candidates.selection;
  return p;
}

STDMETHODIMP CCandidateList::OnLayoutChange(ITfContext* context, TfLayoutCode code,
                                            ITfContextView* view) {
  return GuardEntry<HRESULT>(S_OK, [&] {
    if (!service_ || context != context_.Get()) return S_OK;
    // Reading the text's extent needs an edit cookie, which a layout notification does not carry,
    // so an edit session is requested. Without a composition there is no text to follow.
    if (code == TF_LC_CHANGE && service_->CompositionOf(context) && view && range_) {
      auto* session = new CGetTextExtentEditSession(service_, context, view, range_.Get());
      RequestEditSession(*service_, context, session, false);
    } else if (code == TF_LC_DESTROY) {
      End();
    }
    return S_OK;
  });
}

STDMETHODIMP CCandidateList::GetDescription(BSTR* description) {
  if (!description) return E_INVALIDARG;
  *description = nullptr;
  return GuardEntry<HRESULT>(E_FAIL, [&] {
    HostSession* session = service_ ? service_->Session() : nullptr;
    const engine::InputContext* c = session ? session->Context() : nullptr;
    if (!c) return E_FAIL;
    *description = NewString(engine::Soft(*c).Text(settings::soft_field::kLanguageName));
    return *description ? S_OK : E_OUTOFMEMORY;
  });
}

STDMETHODIMP CCandidateList::GetGUID(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  *guid = GUID{};
  return GuardEntry<HRESULT>(E_FAIL, [&] {
    const auto bytes = settings::ParseGuidText(engine::kImeGuidText);
    if (!bytes) return E_FAIL;
    static_assert(sizeof(GUID) == 16);
    memcpy(guid, bytes->data(), sizeof(GUID));
    return S_OK;
  });
}

STDMETHODIMP CCandidateList::IsShown(BOOL* shown) {
  if (!shown) return E_INVALIDARG;
  *shown = show_;
  return S_OK;
}

STDMETHODIMP CCandidateList::GetUpdatedFlags(DWORD* flags) {
  // Changes are not tracked: the same full set is reported on each call, so the application reads
  // everything again.
  if (!flags) return E_INVALIDARG;
  *flags = TF_CLUIE_DOCUMENTMGR | TF_CLUIE_COUNT | TF_CLUIE_SELECTION | TF_CLUIE_STRING |
           TF_CLUIE_PAGEINDEX | TF_CLUIE_CURRENTPAGE;
  return S_OK;
}

STDMETHODIMP CCandidateList::GetDocumentMgr(ITfDocumentMgr** documentMgr) {
  if (!documentMgr) return E_INVALIDARG;
  *documentMgr = nullptr;
  return S_OK;
}

STDMETHODIMP CCandidateList::GetCount(UINT* count) {
  if (!count) return E_INVALIDARG;
  *count = static_cast<UINT>(std::max(0, Paging().total));
  return S_OK;
}

STDMETHODIMP CCandidateList::GetSelection(UINT* index) {
  if (!index) return E_INVALIDARG;
  *index = CandidateSelection(Paging());
  return S_OK;
}

STDMETHODIMP CCandidateList::GetString(UINT index, BSTR* text) {
  if (!text) return E_INVALIDARG;
  *text = nullptr;
  return GuardEntry<HRESULT>(E_FAIL, [&] {
    HostSession* session = service_ ? service_->Session() : nullptr;
    const engine::InputContext* c = session ? session->Context() : nullptr;
    // An index that has no slot, or a missing context, is not an error: the caller gets the text
    // "end" with S_OK.
    const std::optional<int> slot = c ? CandidateSlotOf(Paging(), index) : std::nullopt;
    *text = slot ? NewString(ui::SlotDisplayText(*c, *slot)) : NewString(u"end");
    return *text ? S_OK : E_OUTOFMEMORY;
  });
}

STDMETHODIMP CCandidateList::GetPageIndex(UINT* index, UINT size, UINT* pageCount) {
  if (!pageCount) return E_INVALIDARG;
  static_assert(sizeof(UINT) == sizeof(uint32_t));
  std::span<uint32_t> pages;
  // A null array leaves the span empty, so a caller can ask for the page count alone, then call
  // again with an array; `size` is its capacity in entries.
  if (index) pages = std::span<uint32_t>(reinterpret_cast<uint32_t*>(index), size);
  *pageCount = CandidatePageIndex(Paging(), pages);
  return S_OK;
}

STDMETHODIMP CCandidateList::GetCurrentPage(UINT* page) {
  if (!page) return E_INVALIDARG;
  *page = CandidateCurrentPage(Paging());
  return S_OK;
}

STDMETHODIMP CCandidateList::SetIntegrationStyle(GUID style) {
  return IsEqualGUID(style, GUID_INTEGRATIONSTYLE_SEARCHBOX) ? S_OK : E_NOTIMPL;
}

STDMETHODIMP CCandidateList::GetSelectionStyle(TfIntegratableCandidateListSelectionStyle* style) {
  if (!style) return E_INVALIDARG;
  *style = STYLE_ACTIVE_SELECTION;
  return S_OK;
}

STDMETHODIMP CCandidateList::OnKeyDown(WPARAM, LPARAM, BOOL* eaten) {
  if (!eaten) return E_INVALIDARG;
  *eaten = TRUE;
  return S_OK;
}

STDMETHODIMP CCandidateList::ShowCandidateNumbers(BOOL* show) {
  if (!show) return E_INVALIDARG;
  *show = TRUE;
  return S_OK;
}

void CCandidateList::NotifyImm(WPARAM notification, bool withChange) {
  if (!window_) return;
  HIMC imc = ImmGetContext(window_);
  if (!imc) return;
  bool same = false;
  {
    // The notices go out only if the input context really belongs to this window. The inner scope
    // drops the lock before anything is queued; the release below is needed on both outcomes.
    ImcLock context(imc);
    same = context && context->hWnd == window_;
  }
  if (same) {
    QueueImeNotify(imc, notification, 1);
    if (withChange) QueueImeNotify(imc, IMN_CHANGECANDIDATE, 1);
  }
  ImmReleaseContext(window_, imc);
}

HRESULT CCandidateList::Begin(TfEditCookie ec, ITfContext* context, ITfRange* range) {
  if (!service_) return E_FAIL;
  // Must come before show_ is reset: End reads the previous answer to know whether to destroy the
  // module's windows or end the registered element.
  End();
  show_ = TRUE;
  ComPtr<ITfUIElementMgr> manager;
  if (ITfThreadMgr* threadMgr = service_->ThreadMgr()) {
    threadMgr->QueryInterface(IID_ITfUIElementMgr, reinterpret_cast<void**>(manager.Put()));
  }
  if (manager && id_ == TF_INVALID_UIELEMENTID) {
    if (FAILED(manager->BeginUIElement(
            static_cast<ITfUIElement*>(static_cast<ITfCandidateListUIElementBehavior*>(this)),
            &show_, &id_))) {
      // After a failed call the outputs are not relied on: both are set back, and the module draws
      // the list itself.
      id_ = TF_INVALID_UIELEMENTID;
      show_ = TRUE;
    } else if (show_) {
      // The application leaves the drawing to the module.
      manager->EndUIElement(id_);
      // Marks the element as already ended, so neither End nor Update passes the old id to the
      // manager.
      id_ = TF_INVALID_UIELEMENTID;
    } else {
      manager->UpdateUIElement(id_);
    }
  }
  // When the application draws, no sink, context or range is kept, so Context() and Range() stay
  // null.
  if (!show_) return S_OK;

  context_ = ComPtr<ITfContext>(context);
  range_ = ComPtr<ITfRange>(range);
  const ComPtr<ITfSource> source = context_.As<ITfSource>(IID_ITfSource);
  if (!source ||
      FAILED(source->AdviseSink(IID_ITfTextLayoutSink, static_cast<ITfTextLayoutSink*>(this),
                                &layoutCookie_))) {
    // Clearing the cookie first keeps End from unadvising a sink that was never registered.
    layoutCookie_ = TF_INVALID_COOKIE;
    End();
    return E_FAIL;
  }
  window_ = nullptr;
  ComPtr<ITfContextView> view;
  if (SUCCEEDED(context->GetActiveView(view.Put())) && view) {
    if (FAILED(view->GetWnd(&window_))) window_ = nullptr;
    if (!window_ && service_->Immersive()) window_ = GetFocus();
    RECT text{};
    BOOL clipped = FALSE;
    // The caller's edit cookie allows the extent to be read right here. If that fails, the window
    // is placed without it, and a later layout change asks again.
    if (range && view->GetTextExt(ec, range, &text, &clipped) == S_OK) {
      service_->NoteTextExtent(context, window_, text);
    } else {
      service_->PositionCandidateWindow();
    }
  } else {
    service_->PositionCandidateWindow();
  }
  NotifyImm(IMN_OPENCANDIDATE, true);
  return S_OK;
}

void CCandidateList::Update() {
  if (!service_) return;
  if (show_) {
    service_->PositionCandidateWindow();
    return;
  }
  ComPtr<ITfUIElementMgr> manager;
  if (ITfThreadMgr* threadMgr = service_->ThreadMgr()) {
    threadMgr->QueryInterface(IID_ITfUIElementMgr, reinterpret_cast<void**>(manager.Put()));
  }
  if (manager && id_ != TF_INVALID_UIELEMENTID) manager->UpdateUIElement(id_);
}

void CCandidateList::End() {
  if (service_) {
    if (show_) {
      if (ImmContext* state = service_->State()) {
        DestroyDictionaryPopup(*state);
        DestroyCandidateWindow(*state);
      }
    } else if (id_ != TF_INVALID_UIELEMENTID) {
      ComPtr<ITfUIElementMgr> manager;
      if (ITfThreadMgr* threadMgr = service_->ThreadMgr()) {
        threadMgr->QueryInterface(IID_ITfUIElementMgr, reinterpret_cast<void**>(manager.Put()));
      }
      if (manager) manager->EndUIElement(id_);
    }
  }
  id_ = TF_INVALID_UIELEMENTID;
  // The range is set only when the module draws, so a list drawn by the application sends no close
  // notice. Resetting it keeps a second End from sending another.
  if (range_) {
    NotifyImm(IMN_CLOSECANDIDATE, false);
    range_.Reset();
  }
  if (context_) {
    if (layoutCookie_ != TF_INVALID_COOKIE) {
      // The sink has to be removed while context_ still holds the context it was registered with.
      if (const ComPtr<ITfSource> source = context_.As<ITfSource>(IID_ITfSource)) {
        source->UnadviseSink(layoutCookie_);
      }
      layoutCookie_ = TF_INVALID_COOKIE;
    }
    context_.Reset();
  }
}

}  // namespace kal::host::win32::tsf
