// A TSF host of our own for the Wine tests, written from the documented interfaces: a thread
// manager (with the keystroke, compartment, UI-element and language-bar item managers), document
// managers, contexts over a text buffer with a selection, ranges, compositions, the display
// attribute property, edit sessions (synchronous and queued), and a category manager that the
// text service finds through CoCreateInstance. The application side (keys typed, clicks in the
// document, terminating a composition) is driven through FakeHost.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/win32/tsf/tsf_api.h"
#include "tests/wine/tsf/fake_com.h"

namespace kal::wine_test::tsf {

using namespace kal::host::win32::tsf;

struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return memcmp(&a, &b, sizeof a) < 0; }
};

class Context;
class DocumentMgr;
class ThreadMgr;
class CategoryMgr;

// A stretch of one context's text; its ends move with edits as their gravity says.
class Range final : public Counted, public ITfRangeACP {
 public:
  Range(Context* context, LONG start, LONG end);
  ~Range() override;
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP GetText(TfEditCookie ec, DWORD flags, WCHAR* text, ULONG max, ULONG* got) override;
  STDMETHODIMP SetText(TfEditCookie ec, DWORD flags, const WCHAR* text, LONG count) override;
  STDMETHODIMP GetFormattedText(TfEditCookie, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP GetEmbedded(TfEditCookie, REFGUID, REFIID, IUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP InsertEmbedded(TfEditCookie, DWORD, IDataObject*) override { return E_NOTIMPL; }
  STDMETHODIMP ShiftStart(TfEditCookie ec, LONG want, LONG* got, const TF_HALTCOND*) override;
  STDMETHODIMP ShiftEnd(TfEditCookie ec, LONG want, LONG* got, const TF_HALTCOND*) override;
  STDMETHODIMP ShiftStartToRange(TfEditCookie ec, ITfRange* to, TfAnchor at) override;
  STDMETHODIMP ShiftEndToRange(TfEditCookie ec, ITfRange* to, TfAnchor at) override;
  STDMETHODIMP ShiftStartRegion(TfEditCookie, TfShiftDir, BOOL* none) override;
  STDMETHODIMP ShiftEndRegion(TfEditCookie, TfShiftDir, BOOL* none) override;
  STDMETHODIMP IsEmpty(TfEditCookie ec, BOOL* empty) override;
  STDMETHODIMP Collapse(TfEditCookie ec, TfAnchor at) override;
  STDMETHODIMP IsEqualStart(TfEditCookie ec, ITfRange* with, TfAnchor at, BOOL* equal) override;
  STDMETHODIMP IsEqualEnd(TfEditCookie ec, ITfRange* with, TfAnchor at, BOOL* equal) override;
  STDMETHODIMP CompareStart(TfEditCookie ec, ITfRange* with, TfAnchor at, LONG* result) override;
  STDMETHODIMP CompareEnd(TfEditCookie ec, ITfRange* with, TfAnchor at, LONG* result) override;
  STDMETHODIMP AdjustForInsert(TfEditCookie ec, ULONG count, BOOL* ok) override;
  STDMETHODIMP GetGravity(TfGravity* start, TfGravity* end) override;
  STDMETHODIMP SetGravity(TfEditCookie ec, TfGravity start, TfGravity end) override;
  STDMETHODIMP Clone(ITfRange** clone) override;
  STDMETHODIMP GetContext(ITfContext** context) override;
  STDMETHODIMP GetExtent(LONG* start, LONG* count) override;
  STDMETHODIMP SetExtent(LONG start, LONG count) override;

  // Our own range behind an interface pointer the service hands back, or null for a foreign one.
  static Range* From(ITfRange* range);

  Context* context;
  LONG start;
  LONG end;
  TfGravity startGravity = TF_GRAVITY_BACKWARD;
  TfGravity endGravity = TF_GRAVITY_FORWARD;

 protected:
  void* Interface(REFIID iid) override;
};

class Composition final : public Counted, public ITfComposition, public ITfCompositionView {
 public:
  Composition(Context* context, Range* range, ITfCompositionSink* sink, const CLSID& owner);
  ~Composition() override;
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP GetRange(ITfRange** range) override;
  STDMETHODIMP ShiftStart(TfEditCookie ec, ITfRange* start) override;
  STDMETHODIMP ShiftEnd(TfEditCookie ec, ITfRange* end) override;
  STDMETHODIMP EndComposition(TfEditCookie ec) override;
  STDMETHODIMP GetOwnerClsid(CLSID* owner) override;

  // Ends it from the context's side (the service's sink is let go of).
  void Finish();

  Context* context;
  Range* range;
  ITfCompositionSink* sink;
  CLSID owner;
  bool ended = false;

 protected:
  void* Interface(REFIID iid) override;
};

// GUID_PROP_ATTRIBUTE over the context's text, one atom per character (0 = none).
class AttributeProperty final : public Counted, public ITfProperty {
 public:
  explicit AttributeProperty(Context* context);
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP GetType(GUID* type) override;
  STDMETHODIMP EnumRanges(TfEditCookie ec, IEnumTfRanges** ranges, ITfRange* within) override;
  STDMETHODIMP GetValue(TfEditCookie ec, ITfRange* range, VARIANT* value) override;
  STDMETHODIMP GetContext(ITfContext** context) override;
  STDMETHODIMP FindRange(TfEditCookie, ITfRange*, ITfRange**, TfAnchor) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP SetValueStore(TfEditCookie, ITfRange*, ITfPropertyStore*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP SetValue(TfEditCookie ec, ITfRange* range, const VARIANT* value) override;
  STDMETHODIMP Clear(TfEditCookie ec, ITfRange* range) override;

  Context* context;

 protected:
  void* Interface(REFIID iid) override;
};

class RangeEnum final : public Counted, public IEnumTfRanges {
 public:
  explicit RangeEnum(std::vector<Range*> ranges);  // takes over one reference of each
  ~RangeEnum() override;
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP Clone(IEnumTfRanges** clone) override;
  STDMETHODIMP Next(ULONG count, ITfRange** ranges, ULONG* fetched) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Skip(ULONG count) override;

 protected:
  void* Interface(REFIID iid) override;

 private:
  std::vector<Range*> ranges_;
  size_t at_ = 0;
};

class EditRecord final : public Counted, public ITfEditRecord {
 public:
  EditRecord(Context* context, bool selectionChanged, LONG changedStart, LONG changedEnd);
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP GetSelectionStatus(BOOL* changed) override;
  STDMETHODIMP GetTextAndPropertyUpdates(DWORD flags, const GUID** properties, ULONG count,
                                         IEnumTfRanges** ranges) override;

 protected:
  void* Interface(REFIID iid) override;

 private:
  Context* context_;
  bool selectionChanged_;
  LONG changedStart_;
  LONG changedEnd_;
};

class View final : public Counted, public ITfContextView {
 public:
  explicit View(Context* context);
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP GetRangeFromPoint(TfEditCookie, const POINT*, DWORD, ITfRange**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP GetTextExt(TfEditCookie ec, ITfRange* range, RECT* rect, BOOL* clipped) override;
  STDMETHODIMP GetScreenExt(RECT* rect) override;
  STDMETHODIMP GetWnd(HWND* window) override;

  Context* context;

 protected:
  void* Interface(REFIID iid) override;
};

// One compartment: a VARIANT and the sinks told of each change.
class Compartment final : public Counted, public ITfCompartment, public ITfSource {
 public:
  explicit Compartment(const GUID& guid);
  ~Compartment() override;
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP SetValue(TfClientId client, const VARIANT* value) override;
  STDMETHODIMP GetValue(VARIANT* value) override;
  STDMETHODIMP AdviseSink(REFIID iid, IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP UnadviseSink(DWORD cookie) override;

  // The application (or the test) changing the value: the sinks are told.
  void Set(LONG value);
  LONG Value() const;

  GUID guid;
  VARIANT value;
  SinkList sinks;

 protected:
  void* Interface(REFIID iid) override;
};

// The compartments of one owner (thread manager or context), made on first request.
class Compartments {
 public:
  Compartments() = default;
  Compartments(const Compartments&) = delete;
  Compartments& operator=(const Compartments&) = delete;
  ~Compartments();
  Compartment* Get(const GUID& guid);
  size_t AdvisedSinks() const;

 private:
  std::map<GUID, Compartment*, GuidLess> all_;
};

class Context final : public Counted,
                      public ITfContext,
                      public ITfSource,
                      public ITfContextOwnerCompositionServices,
                      public ITfInsertAtSelection,
                      public ITfCompartmentMgr {
 public:
  Context(ThreadMgr* threadMgr, DocumentMgr* documentMgr, HWND window);
  ~Context() override;
  KAL_FAKE_IUNKNOWN

  // ITfContext
  STDMETHODIMP RequestEditSession(TfClientId client, ITfEditSession* session, DWORD flags,
                                  HRESULT* result) override;
  STDMETHODIMP InWriteSession(TfClientId client, BOOL* writing) override;
  STDMETHODIMP GetSelection(TfEditCookie ec, ULONG index, ULONG count, TF_SELECTION* selection,
                            ULONG* fetched) override;
  STDMETHODIMP SetSelection(TfEditCookie ec, ULONG count, const TF_SELECTION* selection) override;
  STDMETHODIMP GetStart(TfEditCookie ec, ITfRange** start) override;
  STDMETHODIMP GetEnd(TfEditCookie ec, ITfRange** end) override;
  STDMETHODIMP GetActiveView(ITfContextView** view) override;
  STDMETHODIMP EnumViews(IEnumTfContextViews**) override { return E_NOTIMPL; }
  STDMETHODIMP GetStatus(TF_STATUS* status) override;
  STDMETHODIMP GetProperty(REFGUID guid, ITfProperty** property) override;
  STDMETHODIMP GetAppProperty(REFGUID, ITfReadOnlyProperty**) override { return E_NOTIMPL; }
  STDMETHODIMP TrackProperties(const GUID**, ULONG, const GUID**, ULONG,
                               ITfReadOnlyProperty**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP EnumProperties(IEnumTfProperties**) override { return E_NOTIMPL; }
  STDMETHODIMP GetDocumentMgr(ITfDocumentMgr** documentMgr) override;
  STDMETHODIMP CreateRangeBackup(TfEditCookie, ITfRange*, ITfRangeBackup**) override {
    return E_NOTIMPL;
  }
  // ITfSource
  STDMETHODIMP AdviseSink(REFIID iid, IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP UnadviseSink(DWORD cookie) override;
  // ITfContextComposition, ITfContextOwnerCompositionServices
  STDMETHODIMP StartComposition(TfEditCookie ec, ITfRange* range, ITfCompositionSink* sink,
                                ITfComposition** composition) override;
  STDMETHODIMP EnumCompositions(IEnumITfCompositionView**) override { return E_NOTIMPL; }
  STDMETHODIMP FindComposition(TfEditCookie, ITfRange*, IEnumITfCompositionView**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP TakeOwnership(TfEditCookie, ITfCompositionView*, ITfCompositionSink*,
                             ITfComposition**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP TerminateComposition(ITfCompositionView* composition) override;
  // ITfInsertAtSelection
  STDMETHODIMP InsertTextAtSelection(TfEditCookie ec, DWORD flags, const WCHAR* text, LONG count,
                                     ITfRange** range) override;
  STDMETHODIMP InsertEmbeddedAtSelection(TfEditCookie, DWORD, IDataObject*, ITfRange**) override {
    return E_NOTIMPL;
  }
  // ITfCompartmentMgr
  STDMETHODIMP GetCompartment(REFGUID guid, ITfCompartment** compartment) override;
  STDMETHODIMP ClearCompartment(TfClientId, REFGUID) override { return E_NOTIMPL; }
  STDMETHODIMP EnumCompartments(IEnumGUID**) override { return E_NOTIMPL; }

  // For the objects of the context.
  bool CanRead(TfEditCookie ec) const;
  bool CanWrite(TfEditCookie ec) const;
  void Replace(LONG from, LONG to, const std::wstring& with);
  void Attach(Range* range) { ranges_.insert(range); }
  void Detach(Range* range) { ranges_.erase(range); }
  void Forget(Composition* composition);

  // The application's side.
  const std::wstring& text() const { return text_; }
  LONG selectionStart() const { return selectionStart_; }
  LONG selectionEnd() const { return selectionEnd_; }
  // The category-manager GUID of each character's display attribute (GUID_NULL for none).
  std::vector<GUID> AttributeGuids() const;
  const std::vector<TfGuidAtom>& attributes() const { return attributes_; }
  std::vector<TfGuidAtom>& attributes() { return attributes_; }
  Composition* OpenComposition() const;
  // A click in the document (the selection moves, the sinks hear of it after the edit).
  void AppSelect(LONG start, LONG end);
  // Text the application types itself (a key the service let through).
  void AppType(const std::wstring& text);
  // The application ends the open composition (ITfContextOwnerCompositionServices).
  HRESULT AppTerminate();
  // Runs the edit sessions that were queued; the number run.
  int Pump();
  // Where character `at` is drawn, in screen coordinates.
  RECT CharacterBox(LONG at) const;

  ThreadMgr* threadMgr;
  DocumentMgr* documentMgr;
  HWND window;
  Compartments compartments;
  SinkList sinks;
  // Sessions refused because another lock was held; sessions run.
  int refusedSync = 0;
  int sessionsRun = 0;
  int layoutChanges = 0;

 protected:
  void* Interface(REFIID iid) override;

 private:
  struct Queued {
    ITfEditSession* session;
    DWORD flags;
  };
  HRESULT RunLocked(ITfEditSession* session, DWORD flags);
  void Notify();

  std::wstring text_;
  std::vector<TfGuidAtom> attributes_;
  LONG selectionStart_ = 0;
  LONG selectionEnd_ = 0;
  std::set<Range*> ranges_;
  std::vector<Composition*> compositions_;
  AttributeProperty* attributeProperty_ = nullptr;
  View* view_ = nullptr;
  TfEditCookie lockCookie_ = 0;
  bool lockWrite_ = false;
  bool selectionChanged_ = false;
  bool textChanged_ = false;
  LONG changedStart_ = 0;
  LONG changedEnd_ = 0;
  std::deque<Queued> queue_;
};

class DocumentMgr final : public Counted, public ITfDocumentMgr {
 public:
  explicit DocumentMgr(ThreadMgr* threadMgr);
  ~DocumentMgr() override;
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP CreateContext(TfClientId owner, DWORD flags, IUnknown* store, ITfContext** context,
                             TfEditCookie* ec) override;
  STDMETHODIMP Push(ITfContext* context) override;
  STDMETHODIMP Pop(DWORD flags) override;
  STDMETHODIMP GetTop(ITfContext** context) override;
  STDMETHODIMP GetBase(ITfContext** context) override;
  STDMETHODIMP EnumContexts(IEnumTfContexts**) override { return E_NOTIMPL; }

  Context* Top() const { return stack_.empty() ? nullptr : stack_.back(); }

  ThreadMgr* threadMgr;
  HWND window = nullptr;

 protected:
  void* Interface(REFIID iid) override;

 private:
  std::vector<Context*> stack_;
};

// The sink the language-bar item manager advises on each item: counts the updates asked for.
class ItemSink final : public Counted, public ITfLangBarItemSink {
 public:
  ItemSink() : Counted("ItemSink") {}
  KAL_FAKE_IUNKNOWN
  STDMETHODIMP OnUpdate(DWORD flags) override;
  int updates = 0;
  DWORD lastFlags = 0;

 protected:
  void* Interface(REFIID iid) override;
};

struct PreservedKey {
  GUID guid;
  TF_PRESERVEDKEY key;
  TfClientId client;
  std::wstring description;
};

struct LangBarEntry {
  ITfLangBarItem* item;
  TF_LANGBARITEMINFO info;
  HRESULT adviseResult;
  DWORD cookie;
};

class ThreadMgr final : public Counted,
                        public ITfThreadMgrEx,
                        public ITfSource,
                        public ITfKeystrokeMgr,
                        public ITfCompartmentMgr,
                        public ITfUIElementMgr,
                        public ITfLangBarItemMgr {
 public:
  explicit ThreadMgr(CategoryMgr* categories);
  ~ThreadMgr() override;
  KAL_FAKE_IUNKNOWN

  // ITfThreadMgr(Ex)
  STDMETHODIMP Activate(TfClientId* client) override;
  STDMETHODIMP Deactivate() override;
  STDMETHODIMP CreateDocumentMgr(ITfDocumentMgr** documentMgr) override;
  STDMETHODIMP EnumDocumentMgrs(IEnumTfDocumentMgrs**) override { return E_NOTIMPL; }
  STDMETHODIMP GetFocus(ITfDocumentMgr** focus) override;
  STDMETHODIMP SetFocus(ITfDocumentMgr* focus) override;
  STDMETHODIMP AssociateFocus(HWND, ITfDocumentMgr*, ITfDocumentMgr**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP IsThreadFocus(BOOL* focus) override;
  STDMETHODIMP GetFunctionProvider(REFCLSID, ITfFunctionProvider**) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFunctionProviders(IEnumTfFunctionProviders**) override { return E_NOTIMPL; }
  STDMETHODIMP GetGlobalCompartment(ITfCompartmentMgr** manager) override;
  STDMETHODIMP ActivateEx(TfClientId* client, DWORD flags) override;
  STDMETHODIMP GetActiveFlags(DWORD* flags) override;
  // ITfSource
  STDMETHODIMP AdviseSink(REFIID iid, IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP UnadviseSink(DWORD cookie) override;
  // ITfKeystrokeMgr
  STDMETHODIMP AdviseKeyEventSink(TfClientId client, ITfKeyEventSink* sink,
                                  BOOL foreground) override;
  STDMETHODIMP UnadviseKeyEventSink(TfClientId client) override;
  STDMETHODIMP GetForeground(CLSID* clsid) override;
  STDMETHODIMP TestKeyDown(WPARAM wParam, LPARAM lParam, BOOL* eaten) override;
  STDMETHODIMP TestKeyUp(WPARAM wParam, LPARAM lParam, BOOL* eaten) override;
  STDMETHODIMP KeyDown(WPARAM wParam, LPARAM lParam, BOOL* eaten) override;
  STDMETHODIMP KeyUp(WPARAM wParam, LPARAM lParam, BOOL* eaten) override;
  STDMETHODIMP GetPreservedKey(ITfContext* context, const TF_PRESERVEDKEY* key,
                               GUID* guid) override;
  STDMETHODIMP IsPreservedKey(REFGUID guid, const TF_PRESERVEDKEY* key, BOOL* known) override;
  STDMETHODIMP PreserveKey(TfClientId client, REFGUID guid, const TF_PRESERVEDKEY* key,
                           const WCHAR* description, ULONG length) override;
  STDMETHODIMP UnpreserveKey(REFGUID guid, const TF_PRESERVEDKEY* key) override;
  STDMETHODIMP SetPreservedKeyDescription(REFGUID, const WCHAR*, ULONG) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP GetPreservedKeyDescription(REFGUID, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SimulatePreservedKey(ITfContext*, REFGUID, BOOL*) override { return E_NOTIMPL; }
  // ITfCompartmentMgr (the thread's compartments)
  STDMETHODIMP GetCompartment(REFGUID guid, ITfCompartment** compartment) override;
  STDMETHODIMP ClearCompartment(TfClientId, REFGUID) override { return E_NOTIMPL; }
  STDMETHODIMP EnumCompartments(IEnumGUID**) override { return E_NOTIMPL; }
  // ITfUIElementMgr
  STDMETHODIMP BeginUIElement(ITfUIElement* element, BOOL* show, DWORD* id) override;
  STDMETHODIMP UpdateUIElement(DWORD id) override;
  STDMETHODIMP EndUIElement(DWORD id) override;
  STDMETHODIMP GetUIElement(DWORD id, ITfUIElement** element) override;
  STDMETHODIMP EnumUIElements(IEnumTfUIElements**) override { return E_NOTIMPL; }
  // ITfLangBarItemMgr
  STDMETHODIMP EnumItems(IEnumTfLangBarItems**) override { return E_NOTIMPL; }
  STDMETHODIMP GetItem(REFGUID guid, ITfLangBarItem** item) override;
  STDMETHODIMP AddItem(ITfLangBarItem* item) override;
  STDMETHODIMP RemoveItem(ITfLangBarItem* item) override;
  STDMETHODIMP AdviseItemSink(ITfLangBarItemSink*, DWORD*, REFGUID) override { return E_NOTIMPL; }
  STDMETHODIMP UnadviseItemSink(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetItemFloatingRect(DWORD, REFGUID, RECT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetItemsStatus(ULONG, const GUID*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP GetItemNum(ULONG* count) override;
  STDMETHODIMP GetItems(ULONG, ITfLangBarItem**, TF_LANGBARITEMINFO*, DWORD*, ULONG*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP AdviseItemsSink(ULONG, ITfLangBarItemSink**, const GUID*, DWORD*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP UnadviseItemsSink(ULONG, DWORD*) override { return E_NOTIMPL; }

  // The thread gaining or losing the focus (the application window activated or not).
  void SetThreadFocus(bool focused);
  // The key sink's service becoming or ceasing to be the foreground one (another keyboard
  // service chosen meanwhile).
  void SetKeyForeground(bool foreground);
  Context* FocusContext() const;
  // The foreground key event sink, or null.
  ITfKeyEventSink* keySink() const { return keySink_; }
  const std::vector<PreservedKey>& preservedKeys() const { return preserved_; }
  const std::vector<LangBarEntry>& langBarItems() const { return items_; }
  const std::map<DWORD, ITfUIElement*>& uiElements() const { return elements_; }
  // Everything still advised by anyone: sinks, key sink, preserved keys, items, elements.
  std::string Leftovers() const;

  CategoryMgr* categories;
  Compartments compartments;
  SinkList sinks;
  ItemSink* itemSink;
  TfClientId client = TF_CLIENTID_NULL;
  DWORD activeFlags = 0;
  bool threadFocus = true;
  // A UI-less application clears the show flag of every element begun.
  bool uiLess = false;
  int elementsBegun = 0;
  int elementsUpdated = 0;
  int elementsEnded = 0;

 protected:
  void* Interface(REFIID iid) override;

 private:
  const PreservedKey* MatchPreserved(WPARAM vk) const;

  DocumentMgr* focus_ = nullptr;
  ITfKeyEventSink* keySink_ = nullptr;
  TfClientId keySinkClient_ = TF_CLIENTID_NULL;
  std::vector<PreservedKey> preserved_;
  std::map<DWORD, ITfUIElement*> elements_;
  DWORD nextElement_ = 1;
  std::vector<LangBarEntry> items_;
};

class CategoryMgr final : public Counted, public ITfCategoryMgr {
 public:
  CategoryMgr() : Counted("CategoryMgr") {}
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP RegisterCategory(REFCLSID, REFGUID, REFGUID) override { return E_NOTIMPL; }
  STDMETHODIMP UnregisterCategory(REFCLSID, REFGUID, REFGUID) override { return E_NOTIMPL; }
  STDMETHODIMP EnumCategoriesInItem(REFGUID, IEnumGUID**) override { return E_NOTIMPL; }
  STDMETHODIMP EnumItemsInCategory(REFGUID, IEnumGUID**) override { return E_NOTIMPL; }
  STDMETHODIMP FindClosestCategory(REFGUID, GUID*, const GUID**, ULONG) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP RegisterGUIDDescription(REFCLSID, REFGUID, const WCHAR*, ULONG) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP UnregisterGUIDDescription(REFCLSID, REFGUID) override { return E_NOTIMPL; }
  STDMETHODIMP GetGUIDDescription(REFGUID, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP RegisterGUIDDWORD(REFCLSID, REFGUID, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP UnregisterGUIDDWORD(REFCLSID, REFGUID) override { return E_NOTIMPL; }
  STDMETHODIMP GetGUIDDWORD(REFGUID, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP RegisterGUID(REFGUID guid, TfGuidAtom* atom) override;
  STDMETHODIMP GetGUID(TfGuidAtom atom, GUID* guid) override;
  STDMETHODIMP IsEqualTfGuidAtom(TfGuidAtom atom, REFGUID guid, BOOL* equal) override;

  GUID GuidOf(TfGuidAtom atom) const;
  bool Knows(const GUID& guid) const;
  int registrations = 0;

 protected:
  void* Interface(REFIID iid) override;

 private:
  std::map<GUID, TfGuidAtom, GuidLess> atoms_;
};

// Hands out one object for CoCreateInstance, registered with CoRegisterClassObject as the system
// class it stands in for.
class ObjectFactory final : public Counted, public IClassFactory {
 public:
  ObjectFactory(IUnknown* object, const CLSID& clsid);
  ~ObjectFactory() override;
  KAL_FAKE_IUNKNOWN
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
  // Ends the registration (before the last release: COM holds a reference meanwhile).
  void Revoke();
  int created = 0;

 protected:
  void* Interface(REFIID iid) override;

 private:
  IUnknown* object_;
  DWORD registration_ = 0;
};

// The one document window of the process, made on first use and kept: a visible window that is
// destroyed costs Wine a second without a window manager.
HWND DocumentWindow();
// The WM_IME_NOTIFY messages that window received (an IMM32-aware application sees them).
std::vector<std::pair<WPARAM, LPARAM>>& ImeNotifications();

// The application: one thread manager, a window for its documents and the keyboard.
class FakeHost {
 public:
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // A new document manager with one context pushed; not focused.
  DocumentMgr* NewDocument();
  void Focus(DocumentMgr* document);
  Context* Focused() const { return threadMgr->FocusContext(); }

  // A key pressed and released as the application's message loop hands it to TSF: tested,
  // then given when the test ate it; a key that nobody ate is typed into the document. The
  // modifiers are held down in the thread's keyboard state meanwhile. Returns whether the
  // key-down was eaten.
  bool Press(UINT vk, std::initializer_list<UINT> modifiers = {});
  // Each character of a string of lower-case letters, digits and spaces pressed in turn.
  void Type(const char* keys);
  // Runs every queued edit session of the focused context (the application granting them).
  void Pump();

  CategoryMgr* categories;
  ThreadMgr* threadMgr;
  HWND window;

 private:
  bool KeyEvent(UINT vk, bool down);

  ObjectFactory* categoryFactory_;
  ObjectFactory* langBarFactory_;
  std::vector<DocumentMgr*> documents_;
  BYTE keys_[256] = {};
};

}  // namespace kal::wine_test::tsf
