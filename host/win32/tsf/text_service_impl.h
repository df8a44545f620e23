// CTextService: the module as a text input processor. One per activated thread; it owns the
// host session (through the window state the module's windows share with IMM32), listens to the
// thread manager, the focused context, the keyboard and the compartments, and shows the
// composition through compositions and edit sessions. The engine work stays in the session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/command_dispatcher.h"
#include "host/text_service_rules.h"
#include "host/win32/imm_context.h"
#include "host/win32/notice_delivery.h"
#include "host/win32/tsf/com_module.h"
#include "host/win32/tsf/com_ptr.h"
#include "host/win32/tsf/tsf_api.h"

namespace kal::ui::win32 {
class TipWindow;
}

namespace kal::host::win32::tsf {

// The language-bar items and the starting modes differ from Windows 8 on.
bool Windows8OrLater();

class CCandidateList;
class CLangBarItem;

inline constexpr DWORD kNoCookie = TF_INVALID_COOKIE;

class CTextService final : public ITfTextInputProcessorEx,
                           public ITfThreadMgrEventSink,
                           public ITfTextEditSink,
                           public ITfKeyEventSink,
                           public ITfCompositionSink,
                           public ITfDisplayAttributeProvider,
                           public ITfActiveLanguageProfileNotifySink,
                           public ITfThreadFocusSink,
                           public ITfCompartmentEventSink,
                           public ITfFnConfigure,
                           public ITfFnReconversion {
 public:
  CTextService();
  ~CTextService();
  CTextService(const CTextService&) = delete;
  CTextService& operator=(const CTextService&) = delete;

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // ITfTextInputProcessor(Ex)
  STDMETHODIMP Activate(ITfThreadMgr* threadMgr, TfClientId clientId) override;
  STDMETHODIMP ActivateEx(ITfThreadMgr* threadMgr, TfClientId clientId, DWORD flags) override;
  STDMETHODIMP Deactivate() override;

  // ITfThreadMgrEventSink
  STDMETHODIMP OnInitDocumentMgr(ITfDocumentMgr*) override { return S_OK; }
  STDMETHODIMP OnUninitDocumentMgr(ITfDocumentMgr*) override { return S_OK; }
  STDMETHODIMP OnSetFocus(ITfDocumentMgr* focus, ITfDocumentMgr* previous) override;
  STDMETHODIMP OnPushContext(ITfContext*) override { return S_OK; }
  STDMETHODIMP OnPopContext(ITfContext*) override { return S_OK; }

  // ITfTextEditSink
  STDMETHODIMP OnEndEdit(ITfContext* context, TfEditCookie cookie, ITfEditRecord* record) override;

  // ITfKeyEventSink
  STDMETHODIMP OnSetFocus(BOOL foreground) override;
  STDMETHODIMP OnTestKeyDown(ITfContext* context, WPARAM wParam, LPARAM lParam,
                             BOOL* eaten) override;
  STDMETHODIMP OnKeyDown(ITfContext* context, WPARAM wParam, LPARAM lParam, BOOL* eaten) override;
  STDMETHODIMP OnTestKeyUp(ITfContext* context, WPARAM wParam, LPARAM lParam, BOOL* eaten) override;
  STDMETHODIMP OnKeyUp(ITfContext* context, WPARAM wParam, LPARAM lParam, BOOL* eaten) override;
  STDMETHODIMP OnPreservedKey(ITfContext* context, REFGUID guid, BOOL* eaten) override;

  // ITfCompositionSink
  STDMETHODIMP OnCompositionTerminated(TfEditCookie cookie, ITfComposition* composition) override;

  // ITfDisplayAttributeProvider
  STDMETHODIMP EnumDisplayAttributeInfo(IEnumTfDisplayAttributeInfo** out) override;
  STDMETHODIMP GetDisplayAttributeInfo(REFGUID guid, ITfDisplayAttributeInfo** out) override;

  // ITfActiveLanguageProfileNotifySink
  STDMETHODIMP OnActivated(REFCLSID, REFGUID, BOOL) override { return S_OK; }

  // ITfThreadFocusSink
  STDMETHODIMP OnSetThreadFocus() override;
  STDMETHODIMP OnKillThreadFocus() override;

  // ITfCompartmentEventSink
  STDMETHODIMP OnChange(REFGUID compartment) override;

  // ITfFnConfigure / ITfFnReconversion (GetDisplayName serves both)
  STDMETHODIMP GetDisplayName(BSTR* name) override;
  STDMETHODIMP Show(HWND parent, LANGID langid, REFGUID profile) override;
  STDMETHODIMP QueryRange(ITfRange* range, ITfRange** newRange, BOOL* convertible) override;
  STDMETHODIMP GetReconversion(ITfRange* range, ITfCandidateList** candidates) override;
  STDMETHODIMP Reconvert(ITfRange* range) override;

  // ---- for the edit sessions, the candidate element, the items and the command host --------
  ImmContext* State() { return state_.get(); }
  HostSession* Session() { return state_ ? &state_->session : nullptr; }
  ITfThreadMgr* ThreadMgr() const { return threadMgr_.Get(); }
  TfClientId ClientId() const { return clientId_; }
  bool Immersive() const { return immersive_; }
  DWORD KeptFlags() const { return activationFlags_; }
  ITfCompositionSink* CompositionSink() { return this; }

  // Inside an edit session: the session's notices of the last entry call become the document's
  // composition and result text, the candidate element and the compartments.
  void ApplyNotices(TfEditCookie ec, ITfContext* context, const std::vector<NoticeRecord>& notices);
  // Outside one: what needs no document (modes, injected keys, the language bar); the rest goes
  // through a read/write edit session on `context` (the advised one when null).
  void DeliverNotices(ITfContext* context);
  // Carries out a notice that concerns the service rather than the document (modes, keys to
  // inject, windows); false for the document's own.
  bool ApplyServiceNotice(const NoticeRecord& notice);

  // Compositions (inside an edit session).
  ITfComposition* CompositionOf(ITfContext* context) const;
  bool StartComposition(TfEditCookie ec, ITfContext* context);
  void EndComposition(TfEditCookie ec, ITfContext* context, bool discardText);
  // Requests the end of the composition in `context` (a read/write session).
  void RequestEndComposition(ITfContext* context);

  // The candidate element of the composition: begun, updated or ended.
  void ShowCandidateElement(ITfContext* context);
  void EndCandidateElement();
  // Measured text extent of the composition (CGetTextExtentEditSession).
  void NoteTextExtent(ITfContext* context, HWND window, const RECT& screenText);
  void PositionCandidateWindow();

  // Modes: the conversion compartment follows the session; items and tips show them.
  void WriteConversionCompartment();
  void RefreshLanguageBar();
  void ShowModeTip(std::u16string_view text);
  void UpdateStatusIndicator();
  void RebuildLanguageBar();
  bool IsDisabled() const;
  bool IsOpen() const;
  ItemIconFacts IconFacts() const;
  std::u16string StatusText() const;
  // Runs a UI command or a popup menu with the TSF command host.
  bool RunCommand(const engine::UiCommand& command);
  // Without a window of the focused view the menu's owner is a text-less tip at `offScreen`.
  bool ShowMenu(ui::MenuKind kind, POINT offScreen);

  // The application window of the focused view (null when it has none).
  HWND FocusWindow() const;
  ITfContext* AdvisedContext() const { return advisedContext_.Get(); }

 private:
  HRESULT DoActivate(ITfThreadMgr* threadMgr, TfClientId clientId, DWORD flags);
  void DoDeactivate();
  bool AdviseSource(IUnknown* source, REFIID iid, IUnknown* sink, DWORD* cookie);
  void UnadviseSource(IUnknown* source, DWORD* cookie);
  void AdviseTextEditSink(ITfDocumentMgr* focus);
  void UnadviseTextEditSink();
  bool RegisterAttributes();
  // False when the framework refused a key.
  bool PreserveKeys();
  void UnpreserveKeys();
  void AddLangBarItems();
  void RemoveLangBarItems();
  // The items embedded for the status bar follow the thread's focus as its window would.
  void ShowEmbeddedItems(bool shown);
  void DestroyWindows();

  enum class KeyStep { TestDown, Down, TestUp, Up };
  HRESULT HandleKey(KeyStep step, ITfContext* context, WPARAM wParam, LPARAM lParam, BOOL* eaten);
  bool TestKey(ITfContext* context, const KeyEvent& event);
  void StartKeyHandler(ITfContext* context, const KeyEvent* event, uint64_t hotKeyAction);
  void AfterCapsLock(bool capsLockOn);

  LONG refs_ = 1;
  ModuleReference moduleRef_;

  ComPtr<ITfThreadMgr> threadMgr_;
  TfClientId clientId_ = TF_CLIENTID_NULL;
  DWORD activationFlags_ = 0;
  bool immersive_ = false;
  bool activated_ = false;
  uint32_t activations_ = 0;  // counts activations: a modal loop tells whether its one ended
  bool destroying_ = false;
  std::unique_ptr<ImmContext> state_;

  DWORD threadMgrCookie_ = kNoCookie;
  DWORD textEditCookie_ = kNoCookie;
  DWORD profileCookie_ = kNoCookie;
  DWORD threadFocusCookie_ = kNoCookie;
  DWORD compartmentCookie_ = kNoCookie;
  bool keySinkAdvised_ = false;
  ComPtr<ITfContext> advisedContext_;
  ComPtr<ITfSource> compartmentSource_;

  CompositionSlots<ITfContext*, ITfComposition*> compositions_;  // both held (AddRef)
  CCandidateList* candidate_ = nullptr;
  TfGuidAtom inputAtom_ = TF_INVALID_GUIDATOM;
  TfGuidAtom convertedAtom_ = TF_INVALID_GUIDATOM;
  TfGuidAtom noneAtom_ = TF_INVALID_GUIDATOM;
  std::vector<CLangBarItem*> items_;
  std::vector<PreservedKey> preserved_;

  // The composition shows the text committed just before while association candidates are up.
  bool associationShown_ = false;
  std::u16string associationText_;
  // The context whose composition holds only the placeholder space of the classic style (the
  // code shows in the candidate window); compared, never called.
  const ITfContext* placeholderIn_ = nullptr;

  bool haveTextRect_ = false;
  RECT textRect_{};  // client coordinates of textWindow_
  HWND textWindow_ = nullptr;
  RECT windowRect_{};

  bool testedDown_ = false, takenDown_ = false;
  bool testedUp_ = false, takenUp_ = false;
  bool skipNext_ = false;
  std::unique_ptr<ui::win32::TipWindow> tip_;

  class CommandHostImpl;
  std::unique_ptr<CommandHostImpl> commandHost_;
};

// The service that drives an engine context, for windows that know only the context.
CTextService* FindTextService(const engine::InputContext* context);

}  // namespace kal::host::win32::tsf
