/*
 * Carries work on the document into TSF edit sessions, because text can be read or changed only
 * with the cookie that DoEditSession receives. RequestEditSession offers a new session to the
 * context; the framework then calls DoEditSession, which passes the cookie to the subclass's Run,
 * and Run mostly calls back into the text service. A session may run after its requester has
 * returned, so it keeps its own references to service and context.
 */
#include "host/win32/tsf/edit_sessions.h"

#include "host/entry_barrier.h"
#include "host/win32/tsf/text_service_impl.h"

namespace kal::host::win32::tsf {

CEditSessionBase::CEditSessionBase(CTextService* service, ITfContext* context)
    : service_(service), context_(context) {
  // The service is a plain pointer counted by hand; the destructor's Release is the other half of
  // this call.
  service_->AddRef();
}

CEditSessionBase::~CEditSessionBase() { service_->Release(); }

STDMETHODIMP CEditSessionBase::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfEditSession)) {
    *out = static_cast<ITfEditSession*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEditSessionBase::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) CEditSessionBase::Release() {
  const LONG refs = InterlockedDecrement(&refs_);
  if (refs == 0) delete this;
  return refs;
}

STDMETHODIMP CEditSessionBase::DoEditSession(TfEditCookie ec) {
  // Set before Run, so that a session whose work failed still counts as run and is not requested a
  // second time.
  ran_ = true;
  return GuardEntry<HRESULT>(E_FAIL, [&] {
    Run(ec);
    return S_OK;
  });
}

void CStartCompositionEditSession::Run(TfEditCookie ec) {
  service_->StartComposition(ec, context_.Get());
}

void CEndCompositionEditSession::Run(TfEditCookie ec) {
  service_->EndComposition(ec, context_.Get(), false);
}

CGetTextExtentEditSession::CGetTextExtentEditSession(CTextService* service, ITfContext* context,
                                                     ITfContextView* view, ITfRange* range)
    : CEditSessionBase(service, context), view_(view), range_(range) {}

void CGetTextExtentEditSession::Run(TfEditCookie ec) {
  if (!view_ || !range_) return;
  RECT text{};
  BOOL clipped = FALSE;
  if (view_->GetTextExt(ec, range_.Get(), &text, &clipped) != S_OK) return;
  HWND window = nullptr;
  if (FAILED(view_->GetWnd(&window))) window = nullptr;
  service_->NoteTextExtent(context_.Get(), window, text);
}

CKeyHandlerEditSession::CKeyHandlerEditSession(CTextService* service, ITfContext* context,
                                               std::function<void()> work,
                                               std::optional<std::vector<NoticeRecord>> notices)
    : CEditSessionBase(service, context), work_(std::move(work)), notices_(std::move(notices)) {}

// The engine's work comes first and its notices are copied afterwards, so they include what the
// work caused. Notices given at construction are used instead of the session's.
void CKeyHandlerEditSession::Run(TfEditCookie ec) {
  HostSession* session = service_->Session();
  if (!session) return;
  if (work_) work_();
  const std::vector<NoticeRecord> notices = notices_ ? *notices_ : CopyNotices(*session);
  service_->ApplyNotices(ec, context_.Get(), notices);
}

bool RequestEditSession(CTextService& service, ITfContext* context, CEditSessionBase* session,
                        bool readWrite) {
  if (!session) return false;
  bool ok = false;
  if (context) {
    const DWORD access = readWrite ? TF_ES_READWRITE : TF_ES_READ;
    HRESULT result = E_FAIL;
    HRESULT hr =
        context->RequestEditSession(service.ClientId(), session, TF_ES_SYNC | access, &result);
    // Refused synchronously (inside another lock, for one): later, whenever the document allows.
    if (!session->Ran() && (FAILED(hr) || FAILED(result))) {
      hr = context->RequestEditSession(service.ClientId(), session, TF_ES_ASYNCDONTCARE | access,
                                       &result);
    }
    // True means that the request was accepted; an asynchronous session may not have run yet.
    ok = SUCCEEDED(hr);
  }
  // Gives up the creation reference on each path past the null check. A session still queued lives
  // on the framework's own reference.
  session->Release();
  return ok;
}

}  // namespace kal::host::win32::tsf
