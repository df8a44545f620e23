// A UI-less application (its UI-element manager clears the show flag) reads the candidates of
// the module's text service through ITfCandidateListUIElement and never sees the module's own
// candidate window; the element ends with its composition and at deactivation.
#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/tsf/service_support.h"

namespace kal::wine_test::tsf {
namespace {

// The first two pages of w with five candidates a page.
constexpr const wchar_t* kPageOne[] = {L"\u4EBA", L"\u60A8", L"\u4F60", L"\u4E2A", L"\u5168"};
constexpr const wchar_t* kPageTwo[] = {L"\u5206", L"\u4F1A", L"\u4F4D", L"\u4EF6", L"\u4ED6"};

std::wstring String(ITfCandidateListUIElement* element, UINT index) {
  BSTR text = nullptr;
  if (FAILED(element->GetString(index, &text)) || !text) return L"(failed)";
  std::wstring out(text, SysStringLen(text));
  SysFreeString(text);
  return out;
}

void CheckString(ITfCandidateListUIElement* element, UINT index, const wchar_t* want) {
  const std::wstring got = String(element, index);
  if (got != want) {
    std::printf("  GetString(%u): '%s', want '%s'\n", index, Utf8(got).c_str(), Utf8(want).c_str());
  }
  KAL_CHECK(got == want);
}

Ref<ITfCandidateListUIElement> OpenElement(const ThreadMgr* threadMgr) {
  Ref<ITfCandidateListUIElement> element;
  if (threadMgr->uiElements().size() != 1) return element;
  return QueryRef<ITfCandidateListUIElement>(threadMgr->uiElements().begin()->second,
                                             IID_ITfCandidateListUIElement);
}

void CheckCandidates(const ServiceModule& module, DWORD flags) {
  FakeHost host;
  host.threadMgr->uiLess = true;
  host.Focus(host.NewDocument());
  Context* context = host.Focused();
  ActiveService service(module, host);
  if (!KAL_CHECK_EQ(service.Activate(flags), S_OK)) return;

  KAL_CHECK(host.Press('W'));
  PumpMessages(20);
  Ref<ITfCandidateListUIElement> element = OpenElement(host.threadMgr);
  if (!KAL_CHECK(element)) {
    service.DeactivateAndCheck("UI-less");
    return;
  }
  KAL_CHECK(!ThreadWindowShown(L"QXKLSKIN_CAND"));
  UINT count = 0;
  KAL_CHECK_EQ(element->GetCount(&count), S_OK);
  KAL_CHECK(count > 5);
  for (UINT i = 0; i < 5; ++i) CheckString(element.Get(), i, kPageOne[i]);
  // Beyond the page, and far beyond the list.
  CheckString(element.Get(), 5, L"end");
  CheckString(element.Get(), 100000, L"end");
  UINT pages = 0;
  // A null array asks for the count alone.
  KAL_CHECK_EQ(element->GetPageIndex(nullptr, 0, &pages), S_OK);
  KAL_CHECK_EQ(pages, (count - 1) / 5 + 1);
  // At most the given size is written.
  UINT starts[4] = {77, 77, 77, 77};
  UINT again = 0;
  KAL_CHECK_EQ(element->GetPageIndex(starts, 2, &again), S_OK);
  KAL_CHECK_EQ(again, pages);
  KAL_CHECK_EQ(starts[0], 0);
  KAL_CHECK_EQ(starts[1], 5);
  KAL_CHECK_EQ(starts[2], 77);
  UINT page = 99;
  KAL_CHECK_EQ(element->GetCurrentPage(&page), S_OK);
  KAL_CHECK_EQ(page, 0);
  UINT selection = 99;
  KAL_CHECK_EQ(element->GetSelection(&selection), S_OK);
  KAL_CHECK_EQ(selection, 0);
  DWORD updated = 0;
  KAL_CHECK_EQ(element->GetUpdatedFlags(&updated), S_OK);
  KAL_CHECK_EQ(updated, 0x3F);
  // Out parameters are always set.
  auto* unset = reinterpret_cast<ITfDocumentMgr*>(static_cast<UINT_PTR>(1));
  ITfDocumentMgr* document = unset;
  KAL_CHECK_EQ(element->GetDocumentMgr(&document), S_OK);
  KAL_CHECK(document != unset);
  if (document && document != unset) document->Release();
  BOOL shown = 7;
  KAL_CHECK_EQ(element->IsShown(&shown), S_OK);
  KAL_CHECK(shown != 7);
  GUID guid = GUID_NULL;
  KAL_CHECK_EQ(element->GetGUID(&guid), S_OK);
  KAL_CHECK(IsEqualGUID(guid, ServiceClsid()));
  BSTR description = nullptr;
  KAL_CHECK_EQ(element->GetDescription(&description), S_OK);
  KAL_CHECK(description && SysStringLen(description) > 0);
  SysFreeString(description);
  KAL_CHECK_EQ(element->SetPageIndex(starts, 1), E_NOTIMPL);

  auto integratable = QueryRef<ITfIntegratableCandidateListUIElement>(
      element.Get(), IID_ITfIntegratableCandidateListUIElement);
  if (KAL_CHECK(integratable)) {
    KAL_CHECK_EQ(integratable->SetIntegrationStyle(GUID_INTEGRATIONSTYLE_SEARCHBOX), S_OK);
    KAL_CHECK_EQ(integratable->SetIntegrationStyle(GUID_NULL), E_NOTIMPL);
    TfIntegratableCandidateListSelectionStyle style = STYLE_IMPLIED_SELECTION;
    KAL_CHECK_EQ(integratable->GetSelectionStyle(&style), S_OK);
    KAL_CHECK_EQ(style, STYLE_ACTIVE_SELECTION);
    BOOL numbers = FALSE;
    KAL_CHECK_EQ(integratable->ShowCandidateNumbers(&numbers), S_OK);
    KAL_CHECK(numbers);
  }

  // The next page: the element is updated, not begun again.
  const int begun = host.threadMgr->elementsBegun;
  const int updates = host.threadMgr->elementsUpdated;
  KAL_CHECK(host.Press(VK_OEM_PLUS));
  KAL_CHECK_EQ(host.threadMgr->elementsBegun, begun);
  KAL_CHECK(host.threadMgr->elementsUpdated > updates);
  KAL_CHECK_EQ(element->GetCurrentPage(&page), S_OK);
  KAL_CHECK_EQ(page, 1);
  for (UINT i = 0; i < 5; ++i) CheckString(element.Get(), 5 + i, kPageTwo[i]);
  CheckString(element.Get(), 0, L"end");
  KAL_CHECK_EQ(element->GetSelection(&selection), S_OK);
  KAL_CHECK_EQ(selection, 5);
  KAL_CHECK(!ThreadWindowShown(L"QXKLSKIN_CAND"));

  // A digit picks from the page shown; the element ends with the composition.
  KAL_CHECK(host.Press('3'));
  CheckText(context, kPageTwo[2], "picked from the second page");
  KAL_CHECK(host.threadMgr->uiElements().empty());
  element.Reset();
  integratable.Reset();

  // The application ends a composition with candidates: the element goes too.
  KAL_CHECK(host.Press('W'));
  KAL_CHECK_EQ(host.threadMgr->uiElements().size(), 1);
  KAL_CHECK_EQ(context->AppTerminate(), S_OK);
  KAL_CHECK(host.threadMgr->uiElements().empty());

  service.DeactivateAndCheck("UI-less");
}

// Deactivated while candidates are shown: the element is ended before it is let go, and the
// composition with it.
void CheckDeactivatedWhileComposing(const ServiceModule& module, DWORD flags) {
  FakeHost host;
  host.threadMgr->uiLess = true;
  host.Focus(host.NewDocument());
  ActiveService service(module, host);
  if (!KAL_CHECK_EQ(service.Activate(flags), S_OK)) return;
  KAL_CHECK(host.Press('W'));
  KAL_CHECK_EQ(host.threadMgr->uiElements().size(), 1);
  service.DeactivateAndCheck("UI-less, deactivated while composing");
}

void Run() {
  ImeSettings embedded({{u"编码窗口样式", u"TSF-嵌入编码"}});
  if (!KAL_CHECK(embedded.applied())) return;
  ServiceModule module;
  if (!KAL_CHECK(module.loaded())) return;
  for (DWORD flags : {0ul, static_cast<DWORD>(TF_TMF_UIELEMENTENABLEDONLY),
                      static_cast<DWORD>(TF_TMF_IMMERSIVEMODE)}) {
    if (Wanted("candidates")) CheckCandidates(module, flags);
    if (Wanted("deactivation")) CheckDeactivatedWhileComposing(module, flags);
  }
}

}  // namespace
}  // namespace kal::wine_test::tsf

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    kal::wine_test::tsf::TestData data(L"uiless");
    if (KAL_CHECK(data.ready())) kal::wine_test::tsf::Run();
  }
  CoUninitialize();
  return kal::wine_test::Finish();
}
