// The fake TSF host checked on its own, with a small text service of the test's own that uses
// it the way a real one does (category manager through CoCreateInstance, key sink, preserved
// key, compositions in synchronous sessions, an ending asked for from the text-edit sink), so
// that the end-to-end tests of the module stand on a host that is known to behave.
#include "tests/wine/check.h"
#include "tests/wine/tsf/fake_tsf.h"

namespace kal::wine_test::tsf {
namespace {

constexpr GUID kProbeAttribute = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr GUID kProbeKey = {
    0x66666666, 0x7777, 0x8888, {0x99, 0x99, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa}};

class ProbeService;

// Counts the layout changes a context reports.
class LayoutCounter final : public Counted, public ITfTextLayoutSink {
 public:
  LayoutCounter() : Counted("LayoutCounter") {}
  KAL_FAKE_IUNKNOWN
  STDMETHODIMP OnLayoutChange(ITfContext*, TfLayoutCode code, ITfContextView* view) override {
    // Only a change reported with a view counts; the other layout codes leave the number alone.
    changes += code == TF_LC_CHANGE && view ? 1 : 0;
    return S_OK;
  }
  int changes = 0;

 protected:
  void* Interface(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfTextLayoutSink)) {
      // The cast comes before the conversion to void*: the interface is a second base, so its
      // address differs from that of the Counted part, and a plain this would give callers the
      // wrong vtable.
      return static_cast<ITfTextLayoutSink*>(this);
    }
    return nullptr;
  }
};

// Runs one step of the probe inside a lock.
class ProbeSession final : public Counted, public ITfEditSession {
 public:
  // kType adds a letter to the composition, kCommit replaces its text with "OK", and kEnd closes
  // it with the text left as it stands.
  enum class Step { kType, kCommit, kEnd };
  ProbeSession(ProbeService* service, ITfContext* context, Step step, wchar_t letter)
      : Counted("ProbeSession"),
        service_(service),
        context_(context),
        step_(step),
        letter_(letter) {
    // The session may be queued and run after the requesting call has returned, so it holds its
    // own reference to the context. The service is a plain pointer and must outlive the session.
    context_->AddRef();
  }
  ~ProbeSession() override { context_->Release(); }
  KAL_FAKE_IUNKNOWN
  STDMETHODIMP DoEditSession(TfEditCookie ec) override;

 protected:
  void* Interface(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfEditSession)) {
      return static_cast<ITfEditSession*>(this);
    }
    return nullptr;
  }

 private:
  ProbeService* service_;
  ITfContext* context_;
  Step step_;
  wchar_t letter_;
};

// A minimal text service. Key events arrive at the key sink, which asks the context for a
// ProbeSession, and the session does the editing under the lock. The open composition is the
// shared state: the key sink reads it to decide on the space, sessions start and end it, and the
// two other sinks react when the application moves the caret or terminates it.
class ProbeService final : public Counted,
                           public ITfTextInputProcessor,
                           public ITfKeyEventSink,
                           public ITfCompositionSink,
                           public ITfTextEditSink {
 public:
  ProbeService() : Counted("ProbeService") {}
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP Activate(ITfThreadMgr* threadMgr, TfClientId client) override {
    // Assigning a raw pointer goes through a temporary Ref that releases what the assignment
    // added, so the net change is zero. The AddRef on the next line supplies the reference that
    // threadMgr_ owns.
    threadMgr_ = threadMgr;
    threadMgr_->AddRef();
    client_ = client;
    Ref<ITfCategoryMgr> categories;
    if (FAILED(CoCreateInstance(CLSID_TF_CategoryMgr, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ITfCategoryMgr, categories.PutVoid()))) {
      return E_FAIL;
    }
    categories->RegisterGUID(kProbeAttribute, &atom_);
    // A compartment the host makes on request is the host's, not a leak of ours.
    auto compartments = QueryRef<ITfCompartmentMgr>(threadMgr, IID_ITfCompartmentMgr);
    Ref<ITfCompartment> open;
    if (!compartments ||
        FAILED(compartments->GetCompartment(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, open.Put()))) {
      return E_FAIL;
    }
    auto keys = QueryRef<ITfKeystrokeMgr>(threadMgr, IID_ITfKeystrokeMgr);
    if (!keys || FAILED(keys->AdviseKeyEventSink(client, this, TRUE))) return E_FAIL;
    const TF_PRESERVEDKEY shiftSpace = {VK_SPACE, TF_MOD_SHIFT};
    keys->PreserveKey(client, kProbeKey, &shiftSpace, L"---", 3);
    Ref<ITfDocumentMgr> focus;
    threadMgr_->GetFocus(focus.Put());
    // With no focused document context_ stays null, the ITfSource query below then yields an empty
    // Ref, and activation fails.
    if (focus) focus->GetTop(context_.Put());
    Ref<ITfSource> source = context_.As<ITfSource>(IID_ITfSource);
    if (!source || FAILED(source->AdviseSink(IID_ITfTextEditSink,
                                             static_cast<ITfTextEditSink*>(this), &editCookie_))) {
      return E_FAIL;
    }
    return S_OK;
  }
  // Gives back what Activate took. The sinks are unadvised first, because that needs context_ and
  // threadMgr_; the references are dropped last, and the comparison with the baseline in Run
  // depends on all of them being gone.
  STDMETHODIMP Deactivate() override {
    Ref<ITfSource> source = context_.As<ITfSource>(IID_ITfSource);
    if (source) source->UnadviseSink(editCookie_);
    Ref<ITfKeystrokeMgr> keys = threadMgr_.As<ITfKeystrokeMgr>(IID_ITfKeystrokeMgr);
    const TF_PRESERVEDKEY shiftSpace = {VK_SPACE, TF_MOD_SHIFT};
    keys->UnpreserveKey(kProbeKey, &shiftSpace);
    keys->UnadviseKeyEventSink(client_);
    composition.Reset();
    context_.Reset();
    threadMgr_.Reset();
    return S_OK;
  }
  STDMETHODIMP OnSetFocus(BOOL) override { return S_OK; }
  // Letters are eaten at any time, the space only while a composition is open, so that otherwise
  // it is left to the application.
  STDMETHODIMP OnTestKeyDown(ITfContext*, WPARAM vk, LPARAM, BOOL* eaten) override {
    *eaten = (vk >= 'A' && vk <= 'Z') || (vk == VK_SPACE && composition);
    return S_OK;
  }
  STDMETHODIMP OnKeyDown(ITfContext* context, WPARAM vk, LPARAM lParam, BOOL* eaten) override {
    // Reuses the test's answer, so the two handlers cannot disagree about which keys are taken.
    OnTestKeyDown(context, vk, lParam, eaten);
    if (!*eaten) return S_OK;
    HRESULT result = E_FAIL;
    // A new session starts with a count of one, which the Ref takes over. The letter is made from
    // the key code: 'B' is 66, and 66 - 65 + 97 is 98, 'b'. For the space the sum means nothing,
    // and kCommit does not read it.
    Ref<ProbeSession> session(new ProbeSession(
        this, context, vk == VK_SPACE ? ProbeSession::Step::kCommit : ProbeSession::Step::kType,
        static_cast<wchar_t>(vk - 'A' + 'a')));
    // Synchronous, so the text has already changed when the key handler returns and the test can
    // check it straight after typing.
    context->RequestEditSession(client_, session.Get(), TF_ES_SYNC | TF_ES_READWRITE, &result);
    return S_OK;
  }
  STDMETHODIMP OnTestKeyUp(ITfContext*, WPARAM, LPARAM, BOOL* eaten) override {
    *eaten = FALSE;
    return S_OK;
  }
  STDMETHODIMP OnKeyUp(ITfContext*, WPARAM, LPARAM, BOOL* eaten) override {
    *eaten = FALSE;
    return S_OK;
  }
  STDMETHODIMP OnPreservedKey(ITfContext*, REFGUID guid, BOOL* eaten) override {
    preservedSeen += IsEqualGUID(guid, kProbeKey) ? 1 : 0;
    *eaten = FALSE;
    return S_OK;
  }
  STDMETHODIMP OnCompositionTerminated(TfEditCookie ec, ITfComposition* ended) override {
    // The typed letters are dropped.
    Ref<ITfRange> range;
    // The edit uses the cookie passed to this callback; no session of the service's own is
    // requested.
    if (SUCCEEDED(ended->GetRange(range.Put()))) range->SetText(ec, 0, L"", 0);
    ++terminations;
    // Without this the next letter would be added to a composition that has ended instead of
    // starting a new one.
    composition.Reset();
    return S_OK;
  }
  // Called after an edit, including the service's own. Nothing happens unless the selection moved
  // while a composition is open; then the selection is compared with the composition's range, and
  // an ending is requested if it lies outside.
  STDMETHODIMP OnEndEdit(ITfContext* context, TfEditCookie ec, ITfEditRecord* record) override {
    BOOL moved = FALSE;
    record->GetSelectionStatus(&moved);
    Ref<IEnumTfRanges> updates;
    record->GetTextAndPropertyUpdates(0, nullptr, 0, updates.Put());
    if (!moved || !composition) return S_OK;
    TF_SELECTION selection = {};
    ULONG fetched = 0;
    if (FAILED(context->GetSelection(ec, TF_DEFAULT_SELECTION, 1, &selection, &fetched)) ||
        fetched != 1) {
      return S_OK;
    }
    // The range comes back with a reference that the caller must release; the Ref takes it over.
    Ref<ITfRange> selected(selection.range);
    Ref<ITfRange> covered;
    composition->GetRange(covered.Put());
    LONG startOrder = 0;
    LONG endOrder = 0;
    selected->CompareStart(ec, covered.Get(), TF_ANCHOR_START, &startOrder);
    selected->CompareEnd(ec, covered.Get(), TF_ANCHOR_END, &endOrder);
    // Inside means starting no earlier and ending no later than the composition. With "cd" at 4 to
    // 6, a caret at 6 is still inside, which is where typing leaves it, while a caret at 0 gives a
    // negative startOrder and goes on to the request.
    if (startOrder >= 0 && endOrder <= 0) return S_OK;
    // Moved out: a write lock cannot be had now, so the ending is queued for later.
    HRESULT result = E_FAIL;
    Ref<ProbeSession> session(new ProbeSession(this, context, ProbeSession::Step::kEnd, 0));
    context->RequestEditSession(client_, session.Get(), TF_ES_ASYNCDONTCARE | TF_ES_READWRITE,
                                &result);
    // Counts only requests that were really queued, not ones that ran at once or were refused.
    queuedEndings += result == TF_S_ASYNC ? 1 : 0;
    return S_OK;
  }

  // Null means that no composition is open.
  Ref<ITfComposition> composition;
  // The number RegisterGUID gave for kProbeAttribute; it is the value written to the attribute
  // property.
  TfGuidAtom atom_ = TF_INVALID_GUIDATOM;
  int preservedSeen = 0;
  int terminations = 0;
  int queuedEndings = 0;
  // All the letters of the open composition, since each key rewrites the whole text and not just
  // its end.
  std::wstring typed;

 protected:
  // IUnknown is answered through one fixed base, because COM identifies an object by that pointer
  // and it must be the same on each query.
  void* Interface(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfTextInputProcessor)) {
      return static_cast<ITfTextInputProcessor*>(this);
    }
    if (IsEqualIID(iid, IID_ITfKeyEventSink)) return static_cast<ITfKeyEventSink*>(this);
    if (IsEqualIID(iid, IID_ITfCompositionSink)) return static_cast<ITfCompositionSink*>(this);
    if (IsEqualIID(iid, IID_ITfTextEditSink)) return static_cast<ITfTextEditSink*>(this);
    return nullptr;
  }

 private:
  Ref<ITfThreadMgr> threadMgr_;
  Ref<ITfContext> context_;
  TfClientId client_ = TF_CLIENTID_NULL;
  DWORD editCookie_ = TF_INVALID_COOKIE;

  friend class ProbeSession;
};

// Does one step under the lock that ec stands for. kType opens a composition if needed and
// rewrites its text; the two other steps share the path below that clears the attribute and closes
// the composition.
STDMETHODIMP ProbeSession::DoEditSession(TfEditCookie ec) {
  ProbeService& probe = *service_;
  Ref<ITfProperty> attribute;
  context_->GetProperty(GUID_PROP_ATTRIBUTE, attribute.Put());
  if (step_ == Step::kType) {
    if (!probe.composition) {
      auto insert = QueryRef<ITfInsertAtSelection>(context_, IID_ITfInsertAtSelection);
      Ref<ITfRange> at;
      // With TF_IAS_QUERYONLY nothing is inserted; the call only returns the range where text
      // would go, and the composition starts there.
      insert->InsertTextAtSelection(ec, TF_IAS_QUERYONLY, nullptr, 0, at.Put());
      auto compositions = QueryRef<ITfContextComposition>(context_, IID_ITfContextComposition);
      compositions->StartComposition(ec, at.Get(), &probe, probe.composition.Put());
      probe.typed.clear();
    }
    probe.typed += letter_;
    // As a service does: empty the composition, insert at the selection (inside it), mark it.
    Ref<ITfRange> covered;
    probe.composition->GetRange(covered.Put());
    covered->SetText(ec, 0, L"", 0);
    auto insert = QueryRef<ITfInsertAtSelection>(context_, IID_ITfInsertAtSelection);
    Ref<ITfRange> inserted;
    insert->InsertTextAtSelection(ec, 0, probe.typed.c_str(), static_cast<LONG>(probe.typed.size()),
                                  inserted.Put());
    covered.Reset();
    // Fetched again after the insertion, so that the attribute is set on the range the composition
    // covers now.
    probe.composition->GetRange(covered.Put());
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = static_cast<LONG>(probe.atom_);
    attribute->SetValue(ec, covered.Get(), &value);
    // Collapsing has to follow SetValue, as the same range object is reused for the caret and an
    // empty range would mark no text.
    covered->Collapse(ec, TF_ANCHOR_END);
    TF_SELECTION selection = {covered.Get(), {TF_AE_END, FALSE}};
    context_->SetSelection(ec, 1, &selection);
    return S_OK;
  }
  // A queued ending can run after the composition was closed in another way; there is nothing left
  // to do then.
  if (!probe.composition) return S_OK;
  Ref<ITfRange> covered;
  probe.composition->GetRange(covered.Put());
  // Cleared while the composition still gives its range. With kEnd the letters stay in the
  // document and would otherwise keep the composing mark.
  attribute->Clear(ec, covered.Get());
  if (step_ == Step::kCommit) {
    covered->SetText(ec, 0, L"OK", 2);
    covered->Collapse(ec, TF_ANCHOR_END);
    TF_SELECTION selection = {covered.Get(), {TF_AE_END, FALSE}};
    context_->SetSelection(ec, 1, &selection);
  }
  probe.composition->EndComposition(ec);
  probe.composition.Reset();
  return S_OK;
}

// Cuts each character to one byte, which suits the ASCII texts used here. It serves only the
// printed message; CheckText compares the wide strings.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

void CheckText(Context* context, const wchar_t* want, const char* what) {
  const bool same = context->text() == want;
  if (!same) {
    std::printf("  %s: text '%s', want '%s'\n", what, Narrow(context->text()).c_str(),
                Narrow(want).c_str());
  }
  KAL_CHECK(same);
}

// Plays one long scenario on a single context. The text carries over from step to step, so the
// expected strings and positions depend on everything typed before them.
void Run() {
  // Taken before the host exists and compared after the inner block has destroyed it.
  const auto before = LiveObjects();
  {
    FakeHost host;
    DocumentMgr* document = host.NewDocument();
    host.Focus(document);
    Context* context = host.Focused();
    // Taken once the host, document and focus are set up, so the later comparison shows only what
    // the service caused.
    const auto baseline = LiveObjects();

    auto* probe = new ProbeService;
    KAL_CHECK_EQ(probe->Activate(host.threadMgr, host.threadMgr->client), S_OK);
    // Found through CoCreateInstance: our category manager, not the system's.
    KAL_CHECK_EQ(host.categories->registrations, 1);
    KAL_CHECK(host.threadMgr->keySink() != nullptr);

    // Letters compose with the attribute; the caret follows; space commits and clears it. The
    // layout sinks hear of each change of the text.
    auto* layout = new LayoutCounter;
    DWORD layoutCookie = TF_INVALID_COOKIE;
    KAL_CHECK_EQ(context->AdviseSink(IID_ITfTextLayoutSink, static_cast<ITfTextLayoutSink*>(layout),
                                     &layoutCookie),
                 S_OK);
    host.Type("ab");
    // One change per letter, although each session both empties and refills the composition.
    KAL_CHECK_EQ(layout->changes, 2);
    KAL_CHECK_EQ(context->UnadviseSink(layoutCookie), S_OK);
    // Only the reference from its creation is left, which shows that unadvising released the
    // context's own.
    KAL_CHECK_EQ(layout->refs(), 1);
    layout->Release();
    CheckText(context, L"ab", "composing");
    KAL_CHECK(context->OpenComposition() != nullptr);
    KAL_CHECK_EQ(context->selectionStart(), 2);
    KAL_CHECK(context->AttributeGuids().size() == 2 &&
              IsEqualGUID(context->AttributeGuids()[1], kProbeAttribute));
    host.Type(" ");
    CheckText(context, L"OK", "committed");
    KAL_CHECK(context->OpenComposition() == nullptr);
    KAL_CHECK(IsEqualGUID(context->AttributeGuids()[0], GUID_NULL));
    // With no composition the space is not eaten: the application types it.
    host.Type(" ");
    CheckText(context, L"OK ", "space typed by the application");

    // Preserved key: handed to OnPreservedKey, not eaten, so the application types it too.
    host.Press(VK_SPACE, {VK_LSHIFT});
    KAL_CHECK_EQ(probe->preservedSeen, 1);
    CheckText(context, L"OK  ", "Shift+Space typed");

    // A click outside the composition: the ending asked for from OnEndEdit runs after it.
    host.Type("cd");
    CheckText(context, L"OK  cd", "second composition");
    // "cd" covers 4 to 6, so a caret at 0 is outside it. The ending has run by the time the checks
    // below are made, without a Pump call, and it keeps the letters because kEnd does not touch
    // the text.
    context->AppSelect(0, 0);
    KAL_CHECK_EQ(probe->queuedEndings, 1);
    KAL_CHECK(context->OpenComposition() == nullptr);
    KAL_CHECK(!probe->composition);
    CheckText(context, L"OK  cd", "ended in place");

    // The application terminates a composition: the sink drops the letters under its lock.
    context->AppSelect(6, 6);
    // The caret was put back at the end of the six characters, so "ef" forms a composition of its
    // own after "cd", and terminating it removes just those two letters.
    host.Type("ef");
    CheckText(context, L"OK  cdef", "third composition");
    KAL_CHECK_EQ(context->AppTerminate(), S_OK);
    KAL_CHECK_EQ(probe->terminations, 1);
    CheckText(context, L"OK  cd", "terminated");
    KAL_CHECK(context->OpenComposition() == nullptr);

    // A queued session waits for the application to grant it.
    {
      host.Type("gh");
      HRESULT result = E_FAIL;
      Ref<ProbeSession> ending(new ProbeSession(probe, context, ProbeSession::Step::kEnd, 0));
      KAL_CHECK_EQ(context->RequestEditSession(host.threadMgr->client, ending.Get(),
                                               TF_ES_ASYNC | TF_ES_READWRITE, &result),
                   S_OK);
      KAL_CHECK_EQ(result, TF_S_ASYNC);
      // TF_ES_ASYNC only queues the session, so the composition must still be open here; Pump then
      // reports the one session it ran.
      KAL_CHECK(context->OpenComposition() != nullptr);
      KAL_CHECK_EQ(context->Pump(), 1);
      KAL_CHECK(context->OpenComposition() == nullptr);
      CheckText(context, L"OK  cdgh", "ended by the queued session");
      // Selects "gh", at 6 to 8, and types an empty string over it, which restores the six
      // characters that the range check below counts on.
      context->AppSelect(6, 8);
      context->AppType(L"");
      CheckText(context, L"OK  cd", "removed by the application");
    }

    // An edit cookie is good only inside its own session.
    Ref<ITfRange> stale;
    KAL_CHECK_EQ(context->GetStart(0x1001, stale.Put()), TF_E_NOLOCK);

    // Ranges follow edits made before them and keep their place before edits after them.
    {
      // In "OK  cd" tail covers "cd" and head covers "OK". Two characters typed at 3 push tail
      // from 4-6 to 6-8, while head ends before that point and stays at 0-2.
      Range* tail = new Range(context, 4, 6);
      Range* head = new Range(context, 0, 2);
      context->AppSelect(3, 3);
      context->AppType(L"xy");
      KAL_CHECK_EQ(tail->start, 6);
      KAL_CHECK_EQ(tail->end, 8);
      KAL_CHECK_EQ(head->start, 0);
      KAL_CHECK_EQ(head->end, 2);
      tail->Release();
      head->Release();
    }

    probe->Deactivate();
    // Gives up the creation reference. If anything still held the probe, it would appear in the
    // comparison below as a new object.
    probe->Release();
    const std::string left = host.threadMgr->Leftovers();
    if (!left.empty()) std::printf("still advised:\n%s", left.c_str());
    KAL_CHECK(left.empty());
    const std::string changed = DescribeChanges(baseline, LiveObjects());
    if (!changed.empty()) std::printf("objects changed:\n%s", changed.c_str());
    KAL_CHECK(changed.empty());
  }
  // The host itself leaves nothing behind.
  const std::string changed = DescribeChanges(before, LiveObjects());
  if (!changed.empty()) std::printf("host left:\n%s", changed.c_str());
  KAL_CHECK(changed.empty());
}

}  // namespace
}  // namespace kal::wine_test::tsf

int main() {
  // COM has to be running before Run, as the probe's Activate calls CoCreateInstance. The objects
  // made in Run are local to it and are released before CoUninitialize.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  kal::wine_test::tsf::Run();
  CoUninitialize();
  return kal::wine_test::Finish();
}
