// The thread side of the fake host: thread manager with its keystroke, compartment, UI-element
// and language-bar item managers, document managers, the category manager, and the application
// that owns them.
#include <olectl.h>

#include <algorithm>
#include <cstdio>

#include "tests/wine/tsf/fake_tsf.h"

namespace kal::wine_test::tsf {

// ---- Compartment

Compartment::Compartment(const GUID& id) : Counted("Compartment"), guid(id) { VariantInit(&value); }

// Frees a stored string or releases a stored object.
Compartment::~Compartment() { VariantClear(&value); }

void* Compartment::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfCompartment)) {
    return static_cast<ITfCompartment*>(this);
  }
  if (IsEqualIID(iid, IID_ITfSource)) return static_cast<ITfSource*>(this);
  return nullptr;
}

// Stores a copy of the value and tells the sinks if it differs. Types other than the four listed
// are refused and leave the old value in place.
STDMETHODIMP Compartment::SetValue(TfClientId, const VARIANT* given) {
  if (!given) return E_INVALIDARG;
  if (given->vt != VT_I4 && given->vt != VT_EMPTY && given->vt != VT_BSTR &&
      given->vt != VT_UNKNOWN) {
    return E_INVALIDARG;
  }
  // Decided before the copy overwrites the old value. Writing 1 over 1 calls no sink; writing 0
  // over 1 does.
  const bool same = value.vt == given->vt && (given->vt != VT_I4 || value.lVal == given->lVal);
  VariantCopy(&value, const_cast<VARIANT*>(given));
  if (!same) {
    for (ITfCompartmentEventSink* sink :
         sinks.Of<ITfCompartmentEventSink>(IID_ITfCompartmentEventSink)) {
      sink->AddRef();
      // The new value is already stored, so a sink that calls GetValue from here reads it.
      sink->OnChange(guid);
      sink->Release();
    }
  }
  return S_OK;
}

// A compartment never set answers S_FALSE with an empty variant. Otherwise the caller gets a copy
// to clear.
STDMETHODIMP Compartment::GetValue(VARIANT* out) {
  if (!out) return E_INVALIDARG;
  VariantInit(out);
  if (value.vt == VT_EMPTY) return S_FALSE;
  return VariantCopy(out, &value);
}

STDMETHODIMP Compartment::AdviseSink(REFIID iid, IUnknown* sink, DWORD* cookie) {
  if (!IsEqualIID(iid, IID_ITfCompartmentEventSink)) {
    if (cookie) *cookie = TF_INVALID_COOKIE;
    return CONNECT_E_CANNOTCONNECT;
  }
  return sinks.Advise(iid, sink, cookie);
}

STDMETHODIMP Compartment::UnadviseSink(DWORD cookie) { return sinks.Unadvise(cookie); }

// For the host's own writes: it goes through SetValue, so sinks hear of it as of any other change.
// Both variant fields that matter for VT_I4 are filled in here.
void Compartment::Set(LONG number) {
  VARIANT given;
  given.vt = VT_I4;
  given.lVal = number;
  SetValue(TF_CLIENTID_NULL, &given);
}

// Gives 0 for an unset or non-numeric value, so a stored 0 cannot be told from none.
LONG Compartment::Value() const { return value.vt == VT_I4 ? value.lVal : 0; }

Compartments::~Compartments() {
  for (auto& [guid, compartment] : all_) compartment->Release();
}

// Makes the compartment on first request, so one GUID keeps leading to the same object. The
// pointer is borrowed from the map; callers that hand it out add a reference.
Compartment* Compartments::Get(const GUID& guid) {
  auto found = all_.find(guid);
  if (found == all_.end()) {
    auto* made = new Compartment(guid);
    made->MarkHostOwned();
    found = all_.emplace(guid, made).first;
  }
  return found->second;
}

// Asks each compartment made so far; Leftovers reports the sum.
size_t Compartments::AdvisedSinks() const {
  size_t count = 0;
  for (const auto& [guid, compartment] : all_) count += compartment->sinks.size();
  return count;
}

// ---- Context (the part that needs the category manager)

std::vector<GUID> Context::AttributeGuids() const {
  std::vector<GUID> out;
  // One entry per character, in text order. Characters without an attribute give GUID_NULL,
  // because RegisterGUID hands out no atom below 0x100.
  for (TfGuidAtom atom : attributes_) out.push_back(threadMgr->categories->GuidOf(atom));
  return out;
}

// ---- DocumentMgr

DocumentMgr::DocumentMgr(ThreadMgr* manager) : Counted("DocumentMgr"), threadMgr(manager) {}

// Releases contexts still on the stack without telling any sink; Pop is the way that tells them.
DocumentMgr::~DocumentMgr() {
  for (Context* context : stack_) context->Release();
}

void* DocumentMgr::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfDocumentMgr)) {
    return static_cast<ITfDocumentMgr*>(this);
  }
  return nullptr;
}

// The context takes over the window set at this moment, so the window must be set first. The
// context is not on the stack until Push, and the cookie of 0 opens no lock.
STDMETHODIMP DocumentMgr::CreateContext(TfClientId, DWORD, IUnknown*, ITfContext** out,
                                        TfEditCookie* ec) {
  if (!out || !ec) return E_INVALIDARG;
  *out = new Context(threadMgr, this, window);
  *ec = 0;
  return S_OK;
}

STDMETHODIMP DocumentMgr::Push(ITfContext* context) {
  if (!context) return E_INVALIDARG;
  // The stack holds a base context and one more on top.
  if (stack_.size() >= 2) return TF_E_STACKFULL;
  auto* ours = static_cast<Context*>(context);
  ours->AddRef();
  stack_.push_back(ours);
  for (ITfThreadMgrEventSink* sink :
       threadMgr->sinks.Of<ITfThreadMgrEventSink>(IID_ITfThreadMgrEventSink)) {
    // The document counts as initialised when its first context arrives, and sinks hear that
    // before the push itself.
    if (stack_.size() == 1) sink->OnInitDocumentMgr(this);
    sink->OnPushContext(context);
  }
  return S_OK;
}

// Removes the top context, or with TF_POPF_ALL the whole stack from the top down. Sinks hear of
// each context separately.
STDMETHODIMP DocumentMgr::Pop(DWORD flags) {
  if (stack_.empty()) return E_FAIL;
  // Taken before the loop, since the stack shrinks as it runs.
  const size_t count = (flags & TF_POPF_ALL) ? stack_.size() : 1;
  for (size_t i = 0; i < count; ++i) {
    Context* context = stack_.back();
    stack_.pop_back();
    for (ITfThreadMgrEventSink* sink :
         threadMgr->sinks.Of<ITfThreadMgrEventSink>(IID_ITfThreadMgrEventSink)) {
      sink->OnPopContext(context);
      if (stack_.empty()) sink->OnUninitDocumentMgr(this);
    }
    // The stack's reference is given up only now, so the context was still alive while the sinks
    // looked at it.
    context->Release();
  }
  return S_OK;
}

// An empty stack is no error: the answer is null with S_OK.
STDMETHODIMP DocumentMgr::GetTop(ITfContext** out) {
  if (!out) return E_INVALIDARG;
  *out = Top();
  if (*out) (*out)->AddRef();
  return S_OK;
}

STDMETHODIMP DocumentMgr::GetBase(ITfContext** out) {
  if (!out) return E_INVALIDARG;
  *out = stack_.empty() ? nullptr : stack_.front();
  if (*out) (*out)->AddRef();
  return S_OK;
}

// ---- ItemSink

void* ItemSink::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfLangBarItemSink)) {
    return static_cast<ITfLangBarItemSink*>(this);
  }
  return nullptr;
}

// Only keeps count and the latest flags, so a test can see what an item announced.
STDMETHODIMP ItemSink::OnUpdate(DWORD flags) {
  ++updates;
  lastFlags = flags;
  return S_OK;
}

// ---- ThreadMgr

ThreadMgr::ThreadMgr(CategoryMgr* categoryMgr)
    : Counted("ThreadMgr"), categories(categoryMgr), itemSink(new ItemSink) {}

// Gives back what clients left behind: focus, key sink, UI elements and language-bar items.
ThreadMgr::~ThreadMgr() {
  if (focus_) focus_->Release();
  if (keySink_) keySink_->Release();
  for (auto& [id, element] : elements_) element->Release();
  for (LangBarEntry& entry : items_) entry.item->Release();
  itemSink->Release();
}

void* ThreadMgr::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfThreadMgr) ||
      IsEqualIID(iid, IID_ITfThreadMgrEx)) {
    // The manager has several COM bases; IUnknown is answered through this one every time to keep
    // a single identity.
    return static_cast<ITfThreadMgrEx*>(this);
  }
  if (IsEqualIID(iid, IID_ITfSource)) return static_cast<ITfSource*>(this);
  if (IsEqualIID(iid, IID_ITfKeystrokeMgr)) return static_cast<ITfKeystrokeMgr*>(this);
  if (IsEqualIID(iid, IID_ITfCompartmentMgr)) return static_cast<ITfCompartmentMgr*>(this);
  if (IsEqualIID(iid, IID_ITfUIElementMgr)) return static_cast<ITfUIElementMgr*>(this);
  if (IsEqualIID(iid, IID_ITfLangBarItemMgr)) return static_cast<ITfLangBarItemMgr*>(this);
  return nullptr;
}

STDMETHODIMP ThreadMgr::Activate(TfClientId* out) { return ActivateEx(out, 0); }

// The client id is given out once and kept: a second activation returns the same id and only
// replaces the flags.
STDMETHODIMP ThreadMgr::ActivateEx(TfClientId* out, DWORD flags) {
  if (!out) return E_INVALIDARG;
  if (client == TF_CLIENTID_NULL) client = 0x2A;
  activeFlags = flags;
  *out = client;
  return S_OK;
}

// Client id, sinks and keys stay as they are, so Leftovers can still show what a client failed to
// give back.
STDMETHODIMP ThreadMgr::Deactivate() { return S_OK; }

STDMETHODIMP ThreadMgr::GetActiveFlags(DWORD* flags) {
  if (!flags) return E_INVALIDARG;
  *flags = activeFlags;
  return S_OK;
}

STDMETHODIMP ThreadMgr::CreateDocumentMgr(ITfDocumentMgr** out) {
  if (!out) return E_INVALIDARG;
  *out = new DocumentMgr(this);
  return S_OK;
}

STDMETHODIMP ThreadMgr::GetFocus(ITfDocumentMgr** out) {
  if (!out) return E_INVALIDARG;
  *out = focus_;
  if (focus_) focus_->AddRef();
  return S_OK;
}

// Changes the focused document, or clears it with null. Sinks are called even if the document is
// the same as before.
STDMETHODIMP ThreadMgr::SetFocus(ITfDocumentMgr* given) {
  auto* next = static_cast<DocumentMgr*>(given);
  DocumentMgr* previous = focus_;
  // The new document is referenced before the old one is released, which matters when both are the
  // same.
  if (next) next->AddRef();
  focus_ = next;
  for (ITfThreadMgrEventSink* sink : sinks.Of<ITfThreadMgrEventSink>(IID_ITfThreadMgrEventSink)) {
    sink->AddRef();
    sink->OnSetFocus(next, previous);
    sink->Release();
  }
  // Released last, as the sinks were just given this pointer.
  if (previous) previous->Release();
  return S_OK;
}

STDMETHODIMP ThreadMgr::IsThreadFocus(BOOL* focused) {
  if (!focused) return E_INVALIDARG;
  *focused = threadFocus;
  return S_OK;
}

// Global compartments are the thread's own here: both ways lead to the same set.
STDMETHODIMP ThreadMgr::GetGlobalCompartment(ITfCompartmentMgr** out) {
  if (!out) return E_INVALIDARG;
  AddRef();
  *out = static_cast<ITfCompartmentMgr*>(this);
  return S_OK;
}

STDMETHODIMP ThreadMgr::AdviseSink(REFIID iid, IUnknown* sink, DWORD* cookie) {
  // Other kinds of sink are refused, and a given cookie is set to TF_INVALID_COOKIE.
  if (!IsEqualIID(iid, IID_ITfThreadMgrEventSink) && !IsEqualIID(iid, IID_ITfThreadFocusSink) &&
      !IsEqualIID(iid, IID_ITfActiveLanguageProfileNotifySink) &&
      !IsEqualIID(iid, IID_ITfUIElementSink) && !IsEqualIID(iid, IID_ITfKeyTraceEventSink)) {
    if (cookie) *cookie = TF_INVALID_COOKIE;
    return CONNECT_E_CANNOTCONNECT;
  }
  return sinks.Advise(iid, sink, cookie);
}

STDMETHODIMP ThreadMgr::UnadviseSink(DWORD cookie) { return sinks.Unadvise(cookie); }

// Takes a single key sink, and only from the client id given out by ActivateEx.
STDMETHODIMP ThreadMgr::AdviseKeyEventSink(TfClientId owner, ITfKeyEventSink* sink,
                                           BOOL foreground) {
  if (!sink || owner != client) return E_INVALIDARG;
  // Lets a test make this call fail. It stands before any change, so there is nothing to undo.
  if (InjectedFaults().keySink) return E_FAIL;
  if (keySink_) return CONNECT_E_ADVISELIMIT;
  sink->AddRef();
  keySink_ = sink;
  keySinkClient_ = owner;
  // A foreground sink learns at once that it has the keys.
  if (foreground) sink->OnSetFocus(TRUE);
  return S_OK;
}

STDMETHODIMP ThreadMgr::UnadviseKeyEventSink(TfClientId owner) {
  if (!keySink_ || owner != keySinkClient_) return CONNECT_E_NOCONNECTION;
  ITfKeyEventSink* sink = keySink_;
  // The members are cleared before the release, so code run by it already finds no key sink.
  keySink_ = nullptr;
  keySinkClient_ = TF_CLIENTID_NULL;
  sink->Release();
  return S_OK;
}

// The CLSID is GUID_NULL either way; only the return code tells whether a key sink is present.
// StartComposition takes the owner of a composition from here.
STDMETHODIMP ThreadMgr::GetForeground(CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = GUID_NULL;
  return keySink_ ? S_OK : S_FALSE;
}

namespace {

// The high bit of GetKeyState means held; the low bit is only the toggle. FakeHost sets this state
// through SetKeyboardState.
bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Whether the modifiers held now are those a preserved key asks for.
bool ModifiersMatch(UINT wanted) {
  struct Pair {
    UINT any, left, right;
    int leftKey, rightKey;
  };
  constexpr Pair kPairs[] = {
      {TF_MOD_ALT, TF_MOD_LALT, TF_MOD_RALT, VK_LMENU, VK_RMENU},
      {TF_MOD_CONTROL, TF_MOD_LCONTROL, TF_MOD_RCONTROL, VK_LCONTROL, VK_RCONTROL},
      {TF_MOD_SHIFT, TF_MOD_LSHIFT, TF_MOD_RSHIFT, VK_LSHIFT, VK_RSHIFT},
  };
  // Each kind of modifier is judged by itself, and one mismatch decides. A key asking for
  // TF_MOD_CONTROL matches either Ctrl key, but not Ctrl with Shift: the Shift pair then finds a
  // key held that was not asked for.
  for (const Pair& pair : kPairs) {
    const bool left = Down(pair.leftKey);
    const bool right = Down(pair.rightKey);
    // A request for one side needs that side and does not look at the other.
    if (wanted & pair.left) {
      if (!left) return false;
    } else if (wanted & pair.right) {
      if (!right) return false;
    } else if (wanted & pair.any) {
      if (!left && !right) return false;
    } else if (left || right) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Finds the first preserved key that fits the key and the modifiers held now. The pointer leads
// into the list and is valid only until the list changes.
const PreservedKey* ThreadMgr::MatchPreserved(WPARAM vk) const {
  for (const PreservedKey& key : preserved_) {
    if (key.key.uVKey == vk && ModifiersMatch(key.key.uModifiers)) return &key;
  }
  return nullptr;
}

Context* ThreadMgr::FocusContext() const { return focus_ ? focus_->Top() : nullptr; }

// Asks whether the key will be used, without acting on it. Without a key sink nothing is taken.
STDMETHODIMP ThreadMgr::TestKeyDown(WPARAM wParam, LPARAM lParam, BOOL* eaten) {
  if (!eaten) return E_INVALIDARG;
  *eaten = FALSE;
  if (!keySink_) return S_OK;
  // A preserved key is taken here and handed over in KeyDown.
  if (MatchPreserved(wParam)) {
    *eaten = TRUE;
    return S_OK;
  }
  ITfKeyEventSink* sink = keySink_;
  // The sink may unadvise itself during the call, so a local pointer with its own reference is
  // used.
  sink->AddRef();
  const HRESULT hr = sink->OnTestKeyDown(FocusContext(), wParam, lParam, eaten);
  sink->Release();
  return hr;
}

// Delivers the key. Nothing is carried over from TestKeyDown: the preserved keys are matched
// again, so the modifiers must still be held as they were then.
STDMETHODIMP ThreadMgr::KeyDown(WPARAM wParam, LPARAM lParam, BOOL* eaten) {
  if (!eaten) return E_INVALIDARG;
  *eaten = FALSE;
  if (!keySink_) return S_OK;
  ITfKeyEventSink* sink = keySink_;
  sink->AddRef();
  HRESULT hr;
  if (const PreservedKey* key = MatchPreserved(wParam)) {
    // Copied because the sink may unpreserve keys during the call, and the entry would be gone.
    const GUID guid = key->guid;
    hr = sink->OnPreservedKey(FocusContext(), guid, eaten);
  } else {
    hr = sink->OnKeyDown(FocusContext(), wParam, lParam, eaten);
  }
  sink->Release();
  return hr;
}

// Preserved keys play no part in releases; the sink alone decides.
STDMETHODIMP ThreadMgr::TestKeyUp(WPARAM wParam, LPARAM lParam, BOOL* eaten) {
  if (!eaten) return E_INVALIDARG;
  *eaten = FALSE;
  if (!keySink_) return S_OK;
  ITfKeyEventSink* sink = keySink_;
  sink->AddRef();
  const HRESULT hr = sink->OnTestKeyUp(FocusContext(), wParam, lParam, eaten);
  sink->Release();
  return hr;
}

STDMETHODIMP ThreadMgr::KeyUp(WPARAM wParam, LPARAM lParam, BOOL* eaten) {
  if (!eaten) return E_INVALIDARG;
  *eaten = FALSE;
  if (!keySink_) return S_OK;
  ITfKeyEventSink* sink = keySink_;
  sink->AddRef();
  const HRESULT hr = sink->OnKeyUp(FocusContext(), wParam, lParam, eaten);
  sink->Release();
  return hr;
}

// Compares the modifiers as registered, not the keys held now. An unknown key gives S_FALSE and
// GUID_NULL.
STDMETHODIMP ThreadMgr::GetPreservedKey(ITfContext*, const TF_PRESERVEDKEY* key, GUID* guid) {
  if (!key || !guid) return E_INVALIDARG;
  *guid = GUID_NULL;
  for (const PreservedKey& known : preserved_) {
    if (known.key.uVKey == key->uVKey && known.key.uModifiers == key->uModifiers) {
      *guid = known.guid;
      return S_OK;
    }
  }
  return S_FALSE;
}

// Both must agree: a known key under another GUID gives FALSE.
STDMETHODIMP ThreadMgr::IsPreservedKey(REFGUID guid, const TF_PRESERVEDKEY* key, BOOL* known) {
  if (!key || !known) return E_INVALIDARG;
  *known = FALSE;
  for (const PreservedKey& entry : preserved_) {
    if (IsEqualGUID(entry.guid, guid) && entry.key.uVKey == key->uVKey &&
        entry.key.uModifiers == key->uModifiers) {
      *known = TRUE;
    }
  }
  return S_OK;
}

STDMETHODIMP ThreadMgr::PreserveKey(TfClientId owner, REFGUID guid, const TF_PRESERVEDKEY* key,
                                    const WCHAR* description, ULONG length) {
  if (!key || owner != client) return E_INVALIDARG;
  // Another failure a test can switch on, again before the list is touched.
  if (InjectedFaults().preserveKey) return E_FAIL;
  for (const PreservedKey& entry : preserved_) {
    // The same key twice, or the same GUID with the same key, is refused as TSF does.
    if (entry.key.uVKey == key->uVKey && entry.key.uModifiers == key->uModifiers) {
      return TF_E_ALREADY_EXISTS;
    }
  }
  // The length counts the description, so it needs no terminator. A null description is stored as
  // empty, whatever the length says.
  preserved_.push_back(
      {guid, *key, owner, std::wstring(description ? description : L"", description ? length : 0)});
  return S_OK;
}

// The GUID and the exact key must both match an entry, otherwise nothing is removed.
STDMETHODIMP ThreadMgr::UnpreserveKey(REFGUID guid, const TF_PRESERVEDKEY* key) {
  if (!key) return E_INVALIDARG;
  for (auto it = preserved_.begin(); it != preserved_.end(); ++it) {
    if (IsEqualGUID(it->guid, guid) && it->key.uVKey == key->uVKey &&
        it->key.uModifiers == key->uModifiers) {
      // The erase makes the iterator invalid, so the function returns without stepping on.
      preserved_.erase(it);
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP ThreadMgr::GetCompartment(REFGUID guid, ITfCompartment** out) {
  if (!out) return E_INVALIDARG;
  Compartment* compartment = compartments.Get(guid);
  compartment->AddRef();
  *out = compartment;
  return S_OK;
}

STDMETHODIMP ThreadMgr::BeginUIElement(ITfUIElement* element, BOOL* show, DWORD* id) {
  if (!element || !show || !id) return E_INVALIDARG;
  // The manager keeps the element alive until EndUIElement, or until its own end.
  element->AddRef();
  *id = nextElement_++;
  elements_[*id] = element;
  ++elementsBegun;
  // A host that draws no UI of its own accord asks the element not to show itself. Otherwise show
  // keeps what the caller put in.
  if (uiLess) *show = FALSE;
  return S_OK;
}

// Checks the id and counts the call; the element itself is not asked anything.
STDMETHODIMP ThreadMgr::UpdateUIElement(DWORD id) {
  if (!elements_.count(id)) return E_INVALIDARG;
  ++elementsUpdated;
  return S_OK;
}

STDMETHODIMP ThreadMgr::EndUIElement(DWORD id) {
  const auto found = elements_.find(id);
  if (found == elements_.end()) return E_INVALIDARG;
  ITfUIElement* element = found->second;
  // The entry goes before the release, so code run by the release no longer finds the element. Ids
  // only count upwards and are not handed out again.
  elements_.erase(found);
  ++elementsEnded;
  element->Release();
  return S_OK;
}

STDMETHODIMP ThreadMgr::GetUIElement(DWORD id, ITfUIElement** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  const auto found = elements_.find(id);
  if (found == elements_.end()) return E_INVALIDARG;
  *out = found->second;
  (*out)->AddRef();
  return S_OK;
}

STDMETHODIMP ThreadMgr::GetItem(REFGUID guid, ITfLangBarItem** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  for (const LangBarEntry& entry : items_) {
    // Compares with the information read in AddItem; the item is not asked again.
    if (IsEqualGUID(entry.info.guidItem, guid)) {
      *out = entry.item;
      entry.item->AddRef();
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

// Registers the item and listens to it with the shared itemSink. An item without ITfSource, or one
// that refuses the sink, is still added.
STDMETHODIMP ThreadMgr::AddItem(ITfLangBarItem* item) {
  if (!item) return E_INVALIDARG;
  // The advise result starts as a failure, so that RemoveItem does not unadvise an item that was
  // never advised.
  LangBarEntry entry = {item, {}, E_FAIL, TF_INVALID_COOKIE};
  // Asked before the reference is taken, so a failure leaves nothing to give back.
  if (FAILED(item->GetInfo(&entry.info))) return E_FAIL;
  item->AddRef();
  // As the language bar does: it listens to the item through the item's own source.
  Ref<ITfSource> source;
  if (SUCCEEDED(item->QueryInterface(IID_ITfSource, source.PutVoid())) && source) {
    entry.adviseResult = source->AdviseSink(
        IID_ITfLangBarItemSink, static_cast<ITfLangBarItemSink*>(itemSink), &entry.cookie);
  }
  items_.push_back(entry);
  return S_OK;
}

STDMETHODIMP ThreadMgr::RemoveItem(ITfLangBarItem* item) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->item != item) continue;
    // A copy, because the erase destroys the entry while its cookie and result are still needed.
    const LangBarEntry entry = *it;
    // Off the list before the item is called, so a call back into the manager no longer finds it.
    items_.erase(it);
    Ref<ITfSource> source;
    // Only a successful advise left a cookie that can be given back.
    if (SUCCEEDED(entry.adviseResult) &&
        SUCCEEDED(item->QueryInterface(IID_ITfSource, source.PutVoid())) && source) {
      source->UnadviseSink(entry.cookie);
    }
    // The list's reference goes last, after the calls to the item.
    entry.item->Release();
    return S_OK;
  }
  return E_INVALIDARG;
}

STDMETHODIMP ThreadMgr::GetItemNum(ULONG* count) {
  if (!count) return E_INVALIDARG;
  *count = static_cast<ULONG>(items_.size());
  return S_OK;
}

void ThreadMgr::SetThreadFocus(bool focused) {
  // Set before the sinks run, so IsThreadFocus agrees with what they are told.
  threadFocus = focused;
  for (ITfThreadFocusSink* sink : sinks.Of<ITfThreadFocusSink>(IID_ITfThreadFocusSink)) {
    sink->AddRef();
    if (focused) {
      sink->OnSetThreadFocus();
    } else {
      sink->OnKillThreadFocus();
    }
    sink->Release();
  }
}

// Tells the key sink that it gained or lost the keys; without a sink there is nobody to tell.
void ThreadMgr::SetKeyForeground(bool foreground) {
  if (!keySink_) return;
  ITfKeyEventSink* sink = keySink_;
  sink->AddRef();
  sink->OnSetFocus(foreground);
  sink->Release();
}

// Lists what clients have not given back, one line per kind, such as "  2 preserved keys". An
// empty string means nothing was found.
std::string ThreadMgr::Leftovers() const {
  std::string out;
  auto add = [&out](const char* what, size_t count) {
    if (count) out += "  " + std::to_string(count) + " " + what + "\n";
  };
  add("thread-manager sinks", sinks.size());
  add("key event sink", keySink_ ? 1 : 0);
  add("preserved keys", preserved_.size());
  add("thread compartment sinks", compartments.AdvisedSinks());
  add("UI elements", elements_.size());
  add("language-bar items", items_.size());
  // Only the top context of the focused document is examined, so this must be called before the
  // focus is cleared.
  if (focus_) {
    if (Context* context = focus_->Top()) {
      add("context sinks", context->sinks.size());
      add("context compartment sinks", context->compartments.AdvisedSinks());
      // Reports 1 however many compositions are open.
      add("open compositions", context->OpenComposition() ? 1 : 0);
    }
  }
  return out;
}

// ---- CategoryMgr

void* CategoryMgr::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfCategoryMgr)) {
    return static_cast<ITfCategoryMgr*>(this);
  }
  return nullptr;
}

// The same GUID gets the same atom each time; registrations counts the repeated calls too.
STDMETHODIMP CategoryMgr::RegisterGUID(REFGUID guid, TfGuidAtom* atom) {
  if (!atom) return E_INVALIDARG;
  if (InjectedFaults().registerGuid) return E_FAIL;
  ++registrations;
  auto found = atoms_.find(guid);
  if (found == atoms_.end()) {
    // The map size gives the next number: the first GUID gets 0x100, the second 0x101. This stays
    // unique only as long as no entry is removed.
    found = atoms_.emplace(guid, static_cast<TfGuidAtom>(0x100 + atoms_.size())).first;
  }
  *atom = found->second;
  return S_OK;
}

STDMETHODIMP CategoryMgr::GetGUID(TfGuidAtom atom, GUID* guid) {
  if (!guid) return E_INVALIDARG;
  *guid = GuidOf(atom);
  // GUID_NULL is how GuidOf reports an unknown atom, and guid has been overwritten with it by
  // then.
  return IsEqualGUID(*guid, GUID_NULL) ? E_INVALIDARG : S_OK;
}

STDMETHODIMP CategoryMgr::IsEqualTfGuidAtom(TfGuidAtom atom, REFGUID guid, BOOL* equal) {
  // The atom test that follows keeps TF_INVALID_GUIDATOM from counting as equal to GUID_NULL,
  // which GuidOf returns for it.
  if (!equal) return E_INVALIDARG;
  *equal = atom != TF_INVALID_GUIDATOM && IsEqualGUID(GuidOf(atom), guid);
  return S_OK;
}

bool CategoryMgr::Knows(const GUID& guid) const { return atoms_.count(guid) != 0; }

// The map is keyed by GUID, so the way back from an atom is a search through the entries.
GUID CategoryMgr::GuidOf(TfGuidAtom atom) const {
  for (const auto& [guid, known] : atoms_) {
    if (known == atom) return guid;
  }
  return GUID_NULL;
}

// ---- ObjectFactory

ObjectFactory::ObjectFactory(IUnknown* object, const CLSID& clsid)
    : Counted("ObjectFactory"), object_(object) {
  object_->AddRef();
  // From here on, creating this class through COM in this process reaches the fake object. COM
  // must be initialised on the thread before.
  CoRegisterClassObject(clsid, static_cast<IClassFactory*>(this), CLSCTX_INPROC_SERVER,
                        REGCLS_MULTIPLEUSE, &registration_);
}

ObjectFactory::~ObjectFactory() { object_->Release(); }

void* ObjectFactory::Interface(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
    return static_cast<IClassFactory*>(this);
  }
  return nullptr;
}

// Makes nothing new: each request gets an interface of the one object given to the constructor.
// The counter goes up even if the interface is not available.
STDMETHODIMP ObjectFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  ++created;
  return object_->QueryInterface(iid, out);
}

// COM holds a reference to a registered factory, so this must run before the owner's Release can
// free it. A second call does nothing.
void ObjectFactory::Revoke() {
  if (registration_) CoRevokeClassObject(registration_);
  registration_ = 0;
}

// ---- FakeHost

namespace {

LRESULT CALLBACK DocumentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Notes the message for the tests and still passes it on to the default handling.
  if (message == WM_IME_NOTIFY) ImeNotifications().push_back({wParam, lParam});
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// One window serves every host: it is made on the first call and reused afterwards. Its messages
// belong to the thread that made it.
HWND DocumentWindow() {
  static HWND window = nullptr;
  if (window) return window;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = DocumentProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KalFakeTsfDocument";
  RegisterClassW(&windowClass);
  window = CreateWindowExW(0, windowClass.lpszClassName, L"kal-fake-tsf", WS_OVERLAPPEDWINDOW, 100,
                           100, 600, 300, nullptr, nullptr, windowClass.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  SetFocus(window);
  return window;
}

// The list outlives the single host and keeps growing, so a test that counts must clear it or
// remember its size. The reference allows both.
std::vector<std::pair<WPARAM, LPARAM>>& ImeNotifications() {
  static std::vector<std::pair<WPARAM, LPARAM>> seen;
  return seen;
}

// Members are initialised in their declared order, so categories must be declared before
// threadMgr, and both before the factories that wrap them.
FakeHost::FakeHost()
    : categories(new CategoryMgr),
      threadMgr(new ThreadMgr(categories)),
      window(DocumentWindow()),
      categoryFactory_(new ObjectFactory(categories, CLSID_TF_CategoryMgr)),
      langBarFactory_(
          new ObjectFactory(static_cast<ITfThreadMgrEx*>(threadMgr), CLSID_TF_LangBarItemMgr)) {
  TfClientId client = TF_CLIENTID_NULL;
  // Gives the manager its client id, against which edit sessions and key sinks are checked.
  threadMgr->Activate(&client);
  // From now on GetKeyState on this thread answers from the host's own key table.
  SetKeyboardState(keys_);
}

// Takes things down from the outside in: focus, documents, COM registrations, and the shared
// managers last.
FakeHost::~FakeHost() {
  // Drops the manager's reference to the focused document, and lets sinks still advised hear of
  // it, while the documents are intact.
  threadMgr->SetFocus(nullptr);
  for (DocumentMgr* document : documents_) {
    document->Pop(TF_POPF_ALL);
    document->Release();
  }
  // Both factories are withdrawn from COM before their references go, so no new request can reach
  // the managers.
  categoryFactory_->Revoke();
  langBarFactory_->Revoke();
  categoryFactory_->Release();
  langBarFactory_->Release();
  threadMgr->Release();
  categories->Release();
}

// Builds a document with one context, as an application does for an edit field. It does not get
// the focus; Focus does that.
DocumentMgr* FakeHost::NewDocument() {
  Ref<ITfDocumentMgr> made;
  threadMgr->CreateDocumentMgr(made.Put());
  auto* document = static_cast<DocumentMgr*>(made.Get());
  // Must precede CreateContext, which passes the window on to the context.
  document->window = window;
  Ref<ITfContext> context;
  TfEditCookie ec = 0;
  document->CreateContext(threadMgr->client, 0, nullptr, context.Put(), &ec);
  document->Push(context.Get());
  // The host keeps a reference until its destructor, so the plain pointer returned stays valid as
  // long as the host.
  documents_.push_back(static_cast<DocumentMgr*>(made.Copy()));
  return document;
}

void FakeHost::Focus(DocumentMgr* document) { threadMgr->SetFocus(document); }

void FakeHost::Pump() {
  // Serves only the focused document; sessions waiting elsewhere stay queued.
  if (Context* context = Focused()) context->Pump();
}

// Sends one key change through the manager in the way a message loop does, and returns whether the
// text service took it. The key table must already show the new state.
bool FakeHost::KeyEvent(UINT vk, bool down) {
  const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  // Laid out as in the window messages: repeat count 1 in the low word and the scan code above it.
  // Scan code 0x1E gives 0x001E0001 on the way down and 0xC01E0001 on release.
  LPARAM lParam = 1 | (static_cast<LPARAM>(scan) << 16);
  // Bit 24 marks an extended key. Together with the generic key code it tells right Ctrl and right
  // Alt from the left ones.
  if (vk == VK_RCONTROL || vk == VK_RMENU) lParam |= 1 << 24;
  if (!down) lParam |= static_cast<LPARAM>(0xC0000000u);
  // The generic virtual key, as the window messages carry it.
  WPARAM wParam = vk;
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) wParam = VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) wParam = VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) wParam = VK_MENU;
  BOOL eaten = FALSE;
  if (down) {
    threadMgr->TestKeyDown(wParam, lParam, &eaten);
    // KeyDown sets eaten anew, so a key claimed in the test can still be left to the application
    // here.
    if (eaten) threadMgr->KeyDown(wParam, lParam, &eaten);
  } else {
    threadMgr->TestKeyUp(wParam, lParam, &eaten);
    if (eaten) threadMgr->KeyUp(wParam, lParam, &eaten);
  }
  // Sessions the key handler asked for run before the application types, so their edits come
  // first.
  Pump();
  if (down && !eaten) {
    // Nobody took it: the application types it as its edit control would.
    wchar_t typed[8] = {};
    // The key table supplies Shift and Caps Lock, so the text fits the state that Press has set
    // up.
    const int count = ToUnicode(vk, scan, keys_, typed, 8, 0);
    // A negative count is a dead key. Characters below the space, such as those of Backspace and
    // Enter, are not typed.
    if (count > 0 && typed[0] >= L' ') {
      if (Context* context = Focused()) context->AppType(std::wstring(typed, count));
    }
  }
  return eaten != FALSE;
}

// Presses the modifiers in order, then the key, and releases them in reverse. The result speaks
// only for the key going down, not for the modifiers or the releases.
bool FakeHost::Press(UINT vk, std::initializer_list<UINT> modifiers) {
  auto hold = [this](UINT key, bool down) {
    // Caps Lock changes its toggle as it goes down.
    const BYTE toggle = key == VK_CAPITAL ? static_cast<BYTE>((keys_[key] & 1) ^ (down ? 1 : 0))
                                          : static_cast<BYTE>(0);
    // The table uses 0x80 for held and 1 for the toggle. Caps Lock from 0 goes to 0x81 and,
    // released, to 1; the next press gives 0x80 and then 0.
    keys_[key] = static_cast<BYTE>((down ? 0x80 : 0) | toggle);
    UINT generic = 0;
    if (key == VK_LSHIFT || key == VK_RSHIFT) generic = VK_SHIFT;
    if (key == VK_LCONTROL || key == VK_RCONTROL) generic = VK_CONTROL;
    if (key == VK_LMENU || key == VK_RMENU) generic = VK_MENU;
    // GetKeyState and ToUnicode may be asked for either the sided or the generic key, so both
    // entries are written.
    if (generic) keys_[generic] = down ? 0x80 : 0;
    SetKeyboardState(keys_);
  };
  for (UINT modifier : modifiers) {
    // The state changes before the event, because the preserved-key match reads the modifiers
    // during it.
    hold(modifier, true);
    KeyEvent(modifier, true);
  }
  hold(vk, true);
  const bool eaten = KeyEvent(vk, true);
  hold(vk, false);
  KeyEvent(vk, false);
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) {
    hold(*it, false);
    KeyEvent(*it, false);
  }
  return eaten;
}

// Accepts small letters, digits and the space; other characters are skipped silently. Results are
// not returned, so a test looks at the text instead.
void FakeHost::Type(const char* keys) {
  for (const char* at = keys; *at; ++at) {
    const char c = *at;
    if (c >= 'a' && c <= 'z') {
      // A letter's virtual key is the code of its capital, so 'k' becomes 'K'. No Shift is held,
      // so an untaken key is typed small unless Caps Lock is on.
      Press(static_cast<UINT>('A' + (c - 'a')));
    } else if ((c >= '0' && c <= '9') || c == ' ') {
      // For digits the virtual key equals the character code, so only the space has to be mapped.
      Press(static_cast<UINT>(c == ' ' ? VK_SPACE : c));
    }
  }
}

}  // namespace kal::wine_test::tsf
