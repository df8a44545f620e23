// Typing into a document through the module's text service on the fake host, with the module's
// own candidate window: the composition in the document with its display attribute, commits by
// space and digit, paging, Esc, a click elsewhere, the application ending the composition, the
// keyboard's open/close compartment, and the preserved Shift+Space and Ctrl+. keys.
#include <cstdlib>

#include "host/win32/imm_api.h"
// imm_api.h first: it brings windows.h.
#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/tsf/service_support.h"

namespace kal::wine_test::tsf {
namespace {

constexpr wchar_t kRen[] = L"\u4EBA";  // 人, first of w
constexpr wchar_t kNi[] = L"\u4F60";   // 你, first of wq
constexpr wchar_t kNin[] = L"\u60A8";  // 您, second of wq
constexpr wchar_t kFen[] = L"\u5206";  // 分, first of w's second page

// One activated service over a focused document, deactivated and checked at the end.
struct Typing {
  explicit Typing(const ServiceModule& module, DWORD flags = 0) : service(module, host) {
    host.Focus(host.NewDocument());
    context = host.Focused();
    activated = SUCCEEDED(service.Activate(flags));
    PumpMessages(30);
  }
  ~Typing() { service.DeactivateAndCheck("typing"); }
  LONG Conversion() {
    return host.threadMgr->compartments.Get(GUID_COMPARTMENT_KEYBOARD_INPUTMODE_CONVERSION)
        ->Value();
  }
  bool CandidateWindowShown() {
    PumpMessages(20);
    return ThreadWindowShown(L"QXKLSKIN_CAND");
  }

  FakeHost host;
  ActiveService service;
  Context* context = nullptr;
  bool activated = false;
};

// Whether the window's IMM32 input context is bound to the window itself.
bool ImmBoundTo(HWND window) {
  HIMC imc = ImmGetContext(window);
  if (!imc) return false;
  INPUTCONTEXT* context = ImmLockIMC(imc);
  const bool bound = context && context->hWnd == window;
  if (context) ImmUnlockIMC(imc);
  ImmReleaseContext(window, imc);
  return bound;
}

void CheckComposeAndCommit(const ServiceModule& module) {
  Typing t(module);
  if (!KAL_CHECK(t.activated)) return;
  Context* context = t.context;
  context->AppType(L"ab");

  ImeNotifications().clear();
  KAL_CHECK(t.host.Press('W'));
  KAL_CHECK(t.host.Press('Q'));
  CheckText(context, L"abwq", "code shown in the document");
  // The window has an IMM32 context of its own: an IMM-aware application hears of the list.
  const bool bound = ImmBoundTo(t.host.window);
  KAL_CHECK(bound);
  if (bound) {
    const auto& seen = ImeNotifications();
    KAL_CHECK(seen.size() >= 2 && seen[0] == std::make_pair(WPARAM{IMN_OPENCANDIDATE}, LPARAM{1}) &&
              seen[1] == std::make_pair(WPARAM{IMN_CHANGECANDIDATE}, LPARAM{1}));
  }
  KAL_CHECK(context->OpenComposition() != nullptr);
  KAL_CHECK_EQ(context->selectionStart(), 4);
  const std::vector<GUID> attributes = context->AttributeGuids();
  KAL_CHECK(attributes.size() == 4 && IsEqualGUID(attributes[0], GUID_NULL) &&
            IsEqualGUID(attributes[1], GUID_NULL) && IsEqualGUID(attributes[2], kInputAttribute) &&
            IsEqualGUID(attributes[3], kInputAttribute));
  // Own UI: the element is begun and, the framework leaving it to us, ended at once; the
  // module's window shows the candidates.
  KAL_CHECK(t.host.threadMgr->elementsBegun >= 1);
  KAL_CHECK(t.host.threadMgr->uiElements().empty());
  KAL_CHECK(t.CandidateWindowShown());
  // The element follows the document's layout while it shows its own window.
  KAL_CHECK_EQ(context->sinks.Count(IID_ITfTextLayoutSink), 1);
  // It stands below the composition, near its start, in screen coordinates.
  RECT shown = {};
  if (KAL_CHECK(ShownWindowRect(L"QXKLSKIN_CAND", &shown))) {
    const RECT code = context->CharacterBox(2);
    if (shown.top < code.top || std::abs(shown.left - code.left) > 64) {
      std::printf("  candidate window at (%ld, %ld), composition at (%ld, %ld)-(%ld, %ld)\n",
                  shown.left, shown.top, code.left, code.top, code.right, code.bottom);
    }
    KAL_CHECK(shown.top >= code.top);
    KAL_CHECK(std::abs(shown.left - code.left) <= 64);
  }

  // The application window moves: the next change of the composition brings the list along.
  RECT before = {};
  GetWindowRect(t.host.window, &before);
  SetWindowPos(t.host.window, nullptr, before.left + 150, before.top + 80, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  KAL_CHECK(t.host.Press(VK_BACK));
  CheckText(context, L"abw", "Backspace shortens the code");
  RECT moved = {};
  if (KAL_CHECK(ShownWindowRect(L"QXKLSKIN_CAND", &moved))) {
    const RECT code = context->CharacterBox(2);
    KAL_CHECK(moved.top >= code.top);
    KAL_CHECK(std::abs(moved.left - code.left) <= 64);
  }
  SetWindowPos(t.host.window, nullptr, before.left, before.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  KAL_CHECK(t.host.Press('Q'));

  ImeNotifications().clear();
  KAL_CHECK(t.host.Press(VK_SPACE));
  CheckText(context, std::wstring(L"ab") + kNi, "space commits the first candidate");
  if (bound) {
    bool closed = false;
    for (const auto& seen : ImeNotifications()) {
      closed = closed || seen == std::make_pair(WPARAM{IMN_CLOSECANDIDATE}, LPARAM{1});
    }
    KAL_CHECK(closed);
  }
  CheckAttributes(context, GUID_NULL, "no attribute after the commit");
  KAL_CHECK(context->OpenComposition() == nullptr);
  KAL_CHECK_EQ(context->selectionStart(), 3);
  KAL_CHECK(!t.CandidateWindowShown());
  KAL_CHECK_EQ(context->sinks.Count(IID_ITfTextLayoutSink), 0);

  // A digit picks its slot; = turns the page; Esc drops the code.
  const struct {
    const char* keys;
    UINT last;
    std::wstring added;
  } cases[] = {
      {"wq", '2', kNin},
      {"w", VK_OEM_PLUS, L""},  // page two: 分 会 位 件 他 ...
      {"", '1', kFen},
      {"wq", VK_ESCAPE, L""},
  };
  std::wstring expected = std::wstring(L"ab") + kNi;
  for (const auto& c : cases) {
    t.host.Type(c.keys);
    KAL_CHECK(t.host.Press(c.last));
    if (c.last == VK_OEM_PLUS) {
      CheckText(context, expected + L"w", "the code stays while paging");
      continue;
    }
    expected += c.added;
    CheckText(context, expected, c.keys);
    KAL_CHECK(context->OpenComposition() == nullptr);
    CheckAttributes(context, GUID_NULL, "nothing marked");
  }
}

void CheckEndedFromOutside(const ServiceModule& module) {
  Typing t(module);
  if (!KAL_CHECK(t.activated)) return;
  Context* context = t.context;
  context->AppType(L"xy");

  // A click elsewhere in the document ends the composition where it stands.
  t.host.Type("wq");
  KAL_CHECK(context->OpenComposition() != nullptr);
  context->AppSelect(0, 0);
  KAL_CHECK(context->OpenComposition() == nullptr);
  CheckAttributes(context, GUID_NULL, "nothing marked after the click");
  KAL_CHECK(!t.CandidateWindowShown());
  const std::wstring before = context->text();
  t.host.Type("wq ");
  CheckText(context, kNi + before, "typing goes on at the click");

  // The application ends the composition: the typed code is gone.
  const std::wstring kept = context->text();
  context->AppSelect(static_cast<LONG>(kept.size()), static_cast<LONG>(kept.size()));
  t.host.Type("wq");
  CheckText(context, kept + L"wq", "composing before the termination");
  KAL_CHECK_EQ(context->AppTerminate(), S_OK);
  CheckText(context, kept, "terminated: the code is discarded");
  CheckAttributes(context, GUID_NULL, "nothing marked after the termination");
  KAL_CHECK(!t.CandidateWindowShown());
  t.host.Type("wq ");
  CheckText(context, kept + kNi, "a new composition after the termination");

  // Another keyboard service in the foreground: the candidate window goes, the code stays.
  t.host.Type("wq");
  KAL_CHECK(t.CandidateWindowShown());
  t.host.threadMgr->SetKeyForeground(false);
  KAL_CHECK(!t.CandidateWindowShown());
  KAL_CHECK(context->OpenComposition() != nullptr);
  t.host.threadMgr->SetKeyForeground(true);
  KAL_CHECK(t.host.Press(VK_ESCAPE));

  // The thread losing the focus ends the composition.
  t.host.Type("wq");
  KAL_CHECK(context->OpenComposition() != nullptr);
  t.host.threadMgr->SetThreadFocus(false);
  PumpMessages(20);
  KAL_CHECK(context->OpenComposition() == nullptr);
  CheckAttributes(context, GUID_NULL, "nothing marked after the focus went");
  t.host.threadMgr->SetThreadFocus(true);
  PumpMessages(20);
}

// One composition at a time: a key in another document ends the one left open in the first.
void CheckTwoDocuments(const ServiceModule& module) {
  FakeHost host;
  DocumentMgr* first = host.NewDocument();
  DocumentMgr* second = host.NewDocument();
  host.Focus(first);
  ActiveService service(module, host);
  if (!KAL_CHECK_EQ(service.Activate(0), S_OK)) return;
  Context* one = host.Focused();
  host.Type("wq");
  KAL_CHECK(one->OpenComposition() != nullptr);
  host.Focus(second);
  Context* two = host.Focused();
  KAL_CHECK(host.Press('W'));
  KAL_CHECK(one->OpenComposition() == nullptr);
  CheckAttributes(one, GUID_NULL, "the first document's composition ended");
  KAL_CHECK(two->OpenComposition() != nullptr);
  CheckText(two, L"w", "the second document composes");
  KAL_CHECK(host.Press(VK_ESCAPE));
  host.Focus(first);  // the focus the baseline was taken with
  service.DeactivateAndCheck("two documents");
}

ITfLangBarItemButton* InputModeButton(const ThreadMgr* threadMgr) {
  for (const LangBarEntry& entry : threadMgr->langBarItems()) {
    if (IsEqualGUID(entry.info.guidItem, GUID_LBI_INPUTMODE) ||
        IsEqualGUID(entry.info.guidItem, kOldInputModeItem)) {
      return static_cast<ITfLangBarItemButton*>(entry.item);
    }
  }
  return nullptr;
}

std::wstring StatusText(ITfLangBarItemButton* button) {
  BSTR text = nullptr;
  if (FAILED(button->GetTooltipString(&text)) || !text) return L"";
  std::wstring out(text, SysStringLen(text));
  SysFreeString(text);
  return out;
}

void CheckModes(const ServiceModule& module) {
  Typing t(module);
  if (!KAL_CHECK(t.activated)) return;
  Context* context = t.context;

  // The Chinese/English item switches to English; closing and opening the keyboard ends it.
  ITfLangBarItemButton* button = InputModeButton(t.host.threadMgr);
  if (!KAL_CHECK(button)) return;
  KAL_CHECK(StatusText(button).starts_with(
      L"\u5F53\u524D\u72B6\u6001\uFF1A\u4E2D\u6587"));  // 当前状态：中文
  const int updates = t.host.threadMgr->itemSink->updates;
  const RECT area = {0, 0, 20, 20};
  KAL_CHECK_EQ(button->OnClick(TF_LBI_CLK_LEFT, POINT{5, 5}, &area), S_OK);
  PumpMessages(20);
  KAL_CHECK(StatusText(button).starts_with(
      L"\u5F53\u524D\u72B6\u6001\uFF1A\u82F1\u6587"));  // 当前状态：英文
  KAL_CHECK(t.host.threadMgr->itemSink->updates > updates);
  Compartment* open = t.host.threadMgr->compartments.Get(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE);
  open->Set(0);
  KAL_CHECK(!t.host.Press('W'));
  CheckText(context, L"w", "a closed keyboard takes nothing");
  open->Set(1);
  KAL_CHECK(StatusText(button).starts_with(L"\u5F53\u524D\u72B6\u6001\uFF1A\u4E2D\u6587"));
  t.host.Type("wq ");
  CheckText(context, std::wstring(L"w") + kNi, "Chinese again after open/close");

  // Shift+Space toggles full width, Ctrl+. the punctuation; neither key is eaten.
  const LONG before = t.Conversion();
  KAL_CHECK(!t.host.Press(VK_SPACE, {VK_LSHIFT}));
  KAL_CHECK((t.Conversion() & TF_CONVERSIONMODE_FULLSHAPE) !=
            (before & TF_CONVERSIONMODE_FULLSHAPE));
  KAL_CHECK(!t.host.Press(VK_SPACE, {VK_LSHIFT}));
  KAL_CHECK_EQ(t.Conversion() & TF_CONVERSIONMODE_FULLSHAPE, before & TF_CONVERSIONMODE_FULLSHAPE);
  KAL_CHECK(!t.host.Press(VK_OEM_PERIOD, {VK_LCONTROL}));
  KAL_CHECK((t.Conversion() & TF_CONVERSIONMODE_SYMBOL) != (before & TF_CONVERSIONMODE_SYMBOL));
  KAL_CHECK(!t.host.Press(VK_OEM_PERIOD, {VK_LCONTROL}));
  KAL_CHECK_EQ(t.Conversion() & TF_CONVERSIONMODE_SYMBOL, before & TF_CONVERSIONMODE_SYMBOL);
  // Still Chinese input after the modifiers came and went.
  const std::wstring kept = context->text();
  t.host.Type("wq ");
  CheckText(context, kept + kNi, "typing after the preserved keys");
}

// A context that disables the keyboard gets no keys and no preserved keys.
void CheckDisabledContext(const ServiceModule& module) {
  Typing t(module);
  if (!KAL_CHECK(t.activated)) return;
  Context* context = t.context;
  Compartment* disabled = context->compartments.Get(GUID_COMPARTMENT_KEYBOARD_DISABLED);
  disabled->Set(1);
  const std::wstring typed = context->text();
  KAL_CHECK(!t.host.Press('W'));
  CheckText(context, typed + L"w", "a disabled context types the letter itself");
  DocumentMgr* document = context->documentMgr;
  t.host.Focus(nullptr);
  t.host.Focus(document);
  KAL_CHECK(t.host.threadMgr->preservedKeys().empty());
  disabled->Set(0);
  t.host.Focus(nullptr);
  t.host.Focus(document);
  KAL_CHECK(!t.host.threadMgr->preservedKeys().empty());
}

// With "Capslock转英文标点" on, Caps Lock ends the composition and switches the punctuation.
void CheckCapsLock(const ServiceModule& module) {
  ImeSettings caps({{u"Capslock转英文标点", u"是"}});
  if (!KAL_CHECK(caps.applied())) return;
  Typing t(module);
  if (!KAL_CHECK(t.activated)) return;
  ITfLangBarItemButton* button = InputModeButton(t.host.threadMgr);
  if (!KAL_CHECK(button)) return;
  Context* context = t.context;
  // Caps Lock is the application's key; turning it on switches to English punctuation, turning
  // it off back to Chinese punctuation.
  KAL_CHECK(!t.host.Press(VK_CAPITAL));
  KAL_CHECK((GetKeyState(VK_CAPITAL) & 1) != 0);
  const std::wstring on = StatusText(button);
  KAL_CHECK(on.starts_with(L"\u5F53\u524D\u72B6\u6001\uFF1A\u5927\u5199"));  // 当前状态：大写
  KAL_CHECK(on.find(L"\uFF0C\u82F1\u6587\u6807\u70B9") != std::wstring::npos);  // ，英文标点
  KAL_CHECK(!t.host.Press(VK_CAPITAL));
  KAL_CHECK((GetKeyState(VK_CAPITAL) & 1) == 0);
  const std::wstring off = StatusText(button);
  KAL_CHECK(off.starts_with(L"\u5F53\u524D\u72B6\u6001\uFF1A\u4E2D\u6587"));  // 当前状态：中文
  KAL_CHECK(off.find(L"\uFF0C\u4E2D\u6587\u6807\u70B9") != std::wstring::npos);  // ，中文标点
  // While composing, Caps Lock ends the composition.
  t.host.Type("wq");
  KAL_CHECK(context->OpenComposition() != nullptr);
  t.host.Press(VK_CAPITAL);
  PumpMessages(30);
  KAL_CHECK(context->OpenComposition() == nullptr);
  if (GetKeyState(VK_CAPITAL) & 1) t.host.Press(VK_CAPITAL);
  PumpMessages(30);
}

// With association on, the commit stays in the document as converted composition text while
// the words that follow it are offered.
void CheckAssociation(const ServiceModule& module) {
  ImeSettings association({{u"是否在上屏时开启词语联想", u"是"}});
  if (!KAL_CHECK(association.applied())) return;
  Typing t(module);
  if (!KAL_CHECK(t.activated)) return;
  Context* context = t.context;
  t.host.Type("wq ");
  CheckText(context, kNi, "the commit stays as composition text");
  KAL_CHECK(context->OpenComposition() != nullptr);
  CheckAttributes(context, kConvertedAttribute, "association text is marked converted");
  // The second word that follows 你 is 们.
  KAL_CHECK(t.host.Press('2'));
  CheckText(context, L"\u4F60\u4EEC", "the associated word follows the commit");
  KAL_CHECK(context->OpenComposition() == nullptr);
  CheckAttributes(context, GUID_NULL, "nothing marked after the associated word");
  // The application ending an association leaves the committed text.
  t.host.Type("wq ");
  KAL_CHECK(context->OpenComposition() != nullptr);
  KAL_CHECK_EQ(context->AppTerminate(), S_OK);
  CheckText(context, L"\u4F60\u4EEC\u4F60", "terminated association keeps the commit");
  CheckAttributes(context, GUID_NULL, "nothing marked after the termination");
}

void CheckClassicStyle(const ServiceModule& module) {
  ImeSettings classic({{u"编码窗口样式", u"TSF-传统样式"}});
  if (!KAL_CHECK(classic.applied())) return;
  {
    Typing t(module);
    if (!KAL_CHECK(t.activated)) return;
    // The document holds one unmarked space; the code is in the candidate window.
    t.host.Type("wq");
    CheckText(t.context, L" ", "a single placeholder space");
    CheckAttributes(t.context, GUID_NULL, "the placeholder is not marked");
    KAL_CHECK_EQ(t.context->selectionStart(), 0);
    KAL_CHECK(t.CandidateWindowShown());
    // For people to look at: the code in the candidate window's merged layout.
    RECT shown = {};
    const std::wstring folder = ArtifactFolder();
    if (!folder.empty() && ShownWindowRect(L"QXKLSKIN_CAND", &shown)) {
      KAL_CHECK(SaveBmp(CaptureScreen(shown), folder + L"\\tsf_classic_style.bmp"));
    }
    KAL_CHECK(t.host.Press(VK_SPACE));
    CheckText(t.context, kNi, "the commit replaces the placeholder");
    // A composition ended without a commit takes its placeholder along: the user never typed
    // a space.
    const struct {
      void (*end)(Typing&);
      const char* what;
    } endings[] = {
        {[](Typing& u) { u.context->AppSelect(0, 0); }, "the selection moved away"},
        {[](Typing& u) {
           u.host.threadMgr->SetThreadFocus(false);
           PumpMessages(20);
           u.host.threadMgr->SetThreadFocus(true);
         },
         "the thread's focus lost"},
    };
    for (const auto& e : endings) {
      const LONG end = static_cast<LONG>(t.context->text().size());
      t.context->AppSelect(end, end);
      t.host.Type("wq");
      CheckText(t.context, std::wstring(kNi) + L" ", e.what);
      e.end(t);
      PumpMessages(20);
      KAL_CHECK(t.context->OpenComposition() == nullptr);
      CheckText(t.context, kNi, e.what);
    }
  }
  {
    // Deactivated while composing: the placeholder goes with the service.
    Typing t(module);
    if (!KAL_CHECK(t.activated)) return;
    t.host.Type("wq");
    CheckText(t.context, L" ", "composing before the deactivation");
    t.service.DeactivateAndCheck("classic style deactivated while composing");
    CheckText(t.context, L"", "the placeholder gone with the deactivation");
  }
  // A service activated with flags (here for UI elements only) shows the code itself.
  Typing t(module, TF_TMF_UIELEMENTENABLEDONLY);
  if (!KAL_CHECK(t.activated)) return;
  t.host.Type("wq");
  CheckText(t.context, L"wq", "the code, not a placeholder");
  CheckAttributes(t.context, kInputAttribute, "the code is marked as input");
  KAL_CHECK(t.host.Press(VK_ESCAPE));
}

void Run() {
  ImeSettings embedded({{u"编码窗口样式", u"TSF-嵌入编码"}});
  if (!KAL_CHECK(embedded.applied())) return;
  ServiceModule module;
  if (!KAL_CHECK(module.loaded())) return;
  if (Wanted("compose")) {
    CheckComposeAndCommit(module);
    CheckClassicStyle(module);
  }
  if (Wanted("association")) CheckAssociation(module);
  if (Wanted("ending")) CheckEndedFromOutside(module);
  if (Wanted("documents")) CheckTwoDocuments(module);
  if (Wanted("modes")) CheckModes(module);
  if (Wanted("disabled")) CheckDisabledContext(module);
  if (Wanted("capslock")) CheckCapsLock(module);
}

}  // namespace
}  // namespace kal::wine_test::tsf

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    kal::wine_test::tsf::TestData data(L"typing");
    if (KAL_CHECK(data.ready())) kal::wine_test::tsf::Run();
  }
  CoUninitialize();
  return kal::wine_test::Finish();
}
