// Makes allocations fail inside the module's entry points (the test build kalIME_faults.ime)
// at every point in turn and checks that the caller only ever sees a not-handled answer: no
// exception leaves the module, and once allocations work again the module works again.
//   entry_faults <path of kalIME_faults.ime>    (needs the test installation, ime_install)
#include <cstdio>
#include <string>

#include "host/win32/imm_api.h"
#include "host/win32/tsf/tsf_api.h"
#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"

namespace kal::wine_test {
namespace {

using FailAllocationsFn = long(__cdecl*)(long granted);

struct Module {
  HMODULE handle = nullptr;
  decltype(&ImeSelect) select = nullptr;
  decltype(&ImeProcessKey) processKey = nullptr;
  decltype(&ImeToAsciiEx) toAsciiEx = nullptr;
  decltype(&NotifyIME) notify = nullptr;
  decltype(&ImeEscape) escape = nullptr;
  FailAllocationsFn failAllocations = nullptr;
  HRESULT(STDAPICALLTYPE* getClassObject)(REFCLSID, REFIID, LPVOID*) = nullptr;
  HRESULT(STDAPICALLTYPE* canUnloadNow)() = nullptr;

  template <class Function>
  bool Resolve(Function& function, const char* name) {
    function =
        reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
    if (!function) std::printf("missing export %s\n", name);
    return function != nullptr;
  }
};
Module g_ime;
HWND g_window = nullptr;

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_NOTIFY:
    case WM_IME_SETCONTEXT:
    case WM_IME_SELECT:
    case WM_IME_CHAR:
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HIMC NewContext() {
  HIMC imc = ImmCreateContext();
  if (!imc) return nullptr;
  if (INPUTCONTEXT* context = ImmLockIMC(imc)) {
    context->hWnd = g_window;
    ImmUnlockIMC(imc);
  }
  return imc;
}

LPARAM KeyLParam(UINT scan, bool up) {
  return static_cast<LPARAM>(1u | (scan & 0x1FF) << 16 | (up ? 0xC0000000u : 0u));
}

// A press and release as IMM32 routes them; whether the press was taken.
bool Press(HIMC imc, UINT virtualKey) {
  const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  BYTE state[256] = {};
  bool takenDown = false;
  for (const bool up : {false, true}) {
    const BOOL taken = g_ime.processKey(imc, virtualKey, KeyLParam(scan, up), state);
    if (!up) takenDown = taken != FALSE;
    if (taken) {
      alignas(TRANSMSGLIST) BYTE buffer[sizeof(TRANSMSGLIST) + 15 * sizeof(TRANSMSG)] = {};
      auto* list = reinterpret_cast<LPTRANSMSGLIST>(buffer);
      list->uMsgCount = 16;
      g_ime.toAsciiEx(virtualKey, scan | (up ? 0x8000u : 0u), state, list, 0, imc);
    }
  }
  return takenDown;
}

// The composition reading string (the typed code) of the context.
std::wstring Code(HIMC imc) {
  const LONG bytes = ImmGetCompositionStringW(imc, GCS_COMPREADSTR, nullptr, 0);
  if (bytes <= 0) return L"";
  std::wstring text(static_cast<size_t>(bytes) / sizeof(wchar_t), L'\0');
  ImmGetCompositionStringW(imc, GCS_COMPREADSTR, text.data(), static_cast<DWORD>(bytes));
  return text;
}

// A healthy round: select, type a code, cancel, deselect.
void CheckWorks(HIMC imc, const char* after) {
  std::printf("  a healthy round after %s\n", after);
  KAL_CHECK_EQ(g_ime.failAllocations(-1), 0);
  KAL_CHECK_EQ(g_ime.select(imc, TRUE), TRUE);
  KAL_CHECK(Press(imc, 'W'));
  KAL_CHECK(Code(imc) == L"w");
  KAL_CHECK_EQ(g_ime.notify(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0), TRUE);
  KAL_CHECK_EQ(g_ime.select(imc, FALSE), TRUE);
}

// Runs `call` with the first n allocations granted, for n = 0, 1, 2 ... until a call needs no
// more than it was granted. Returns how many calls met a refusal.
template <class Call>
long FailEachAllocation(const char* what, Call call, long limit = 20000) {
  long failedCalls = 0;
  for (long granted = 0; granted < limit; ++granted) {
    g_ime.failAllocations(granted);
    call();
    const long refused = g_ime.failAllocations(-1);
    if (refused == 0) {
      std::printf("  %s: %ld allocations, each refused once\n", what, granted);
      return failedCalls;
    }
    ++failedCalls;
  }
  std::printf("  %s: still allocating after %ld\n", what, limit);
  KAL_CHECK(false);
  return failedCalls;
}

void SelectionFails() {
  HIMC imc = NewContext();
  if (!KAL_CHECK(imc != nullptr)) return;
  const long failed = FailEachAllocation("selection", [imc] {
    const BOOL selected = g_ime.select(imc, TRUE);
    // A refused allocation reports the selection failed or leaves the context inert; either
    // way deselection cleans up.
    (void)selected;
    g_ime.select(imc, FALSE);
  });
  KAL_CHECK(failed > 0);
  CheckWorks(imc, "failed selections");
  ImmDestroyContext(imc);
}

void KeysFail() {
  HIMC imc = NewContext();
  if (!KAL_CHECK(imc != nullptr)) return;
  KAL_CHECK_EQ(g_ime.select(imc, TRUE), TRUE);
  const long failed = FailEachAllocation("keys", [imc] {
    Press(imc, 'W');
    Press(imc, 'O');
    Press(imc, VK_SPACE);
    g_ime.notify(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
  });
  KAL_CHECK(failed > 0);
  KAL_CHECK_EQ(g_ime.select(imc, FALSE), TRUE);
  CheckWorks(imc, "failed keys");

  // The escapes that create a temporary context when the input context has none.
  const long escapes = FailEachAllocation("escape without a context", [imc] {
    wchar_t name[16] = {};
    g_ime.escape(imc, IME_ESC_IME_NAME, name);
  });
  KAL_CHECK(escapes > 0);
  ImmDestroyContext(imc);
}

// The COM side: a factory, text service or display-attribute object that cannot be made is an
// error answer with nothing handed out and nothing left counted in the module.
void ComServerFails() {
  const CLSID textService = {
      0x3c7a1f52, 0x9b64, 0x4e0d, {0xa8, 0x15, 0x62, 0xf0, 0xc4, 0xd9, 0xb7, 0xe3}};
  KAL_CHECK_EQ(g_ime.canUnloadNow(), S_OK);
  bool answersOnly = true;
  const long factories = FailEachAllocation("class factory", [&] {
    void* out = &out;
    const HRESULT result = g_ime.getClassObject(textService, IID_IClassFactory, &out);
    if (result == S_OK && out) {
      static_cast<IUnknown*>(out)->Release();
    } else if (result != CLASS_E_CLASSNOTAVAILABLE || out) {
      answersOnly = false;
    }
  });
  KAL_CHECK(factories > 0);
  KAL_CHECK(answersOnly);
  KAL_CHECK_EQ(g_ime.canUnloadNow(), S_OK);

  void* object = nullptr;
  KAL_CHECK_EQ(g_ime.getClassObject(textService, IID_IClassFactory, &object), S_OK);
  auto* factory = static_cast<IClassFactory*>(object);
  if (!factory) return;
  const long services = FailEachAllocation("text service", [&] {
    void* out = &out;
    const HRESULT result = factory->CreateInstance(nullptr, IID_ITfDisplayAttributeProvider, &out);
    if (result == S_OK && out) {
      auto* provider = static_cast<ITfDisplayAttributeProvider*>(out);
      IEnumTfDisplayAttributeInfo* items = nullptr;
      if (provider->EnumDisplayAttributeInfo(&items) == S_OK && items) {
        ITfDisplayAttributeInfo* infos[3] = {};
        ULONG fetched = 99;
        const HRESULT next = items->Next(3, infos, &fetched);
        if (next == S_OK) {
          for (auto* info : infos) info->Release();
        } else if (next != E_OUTOFMEMORY || fetched != 0 || infos[0] || infos[1] || infos[2]) {
          answersOnly = false;
        }
        items->Release();
      }
      provider->Release();
    } else if (result != E_OUTOFMEMORY || out) {
      answersOnly = false;
    }
  });
  KAL_CHECK(services > 0);
  KAL_CHECK(answersOnly);
  factory->Release();
  KAL_CHECK_EQ(g_ime.canUnloadNow(), S_OK);
}

}  // namespace
}  // namespace kal::wine_test

int main(int argc, char** argv) {
  using namespace kal::wine_test;
  if (argc < 2) {
    std::printf("usage: entry_faults <kalIME_faults.ime>\n");
    return 2;
  }
  wchar_t given[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, given, MAX_PATH);
  g_ime.handle = LoadLibraryW(WindowsPath(given).c_str());
  if (!KAL_CHECK(g_ime.handle != nullptr)) return Finish();
  const bool resolved = g_ime.Resolve(g_ime.select, "ImeSelect") &&
                        g_ime.Resolve(g_ime.processKey, "ImeProcessKey") &&
                        g_ime.Resolve(g_ime.toAsciiEx, "ImeToAsciiEx") &&
                        g_ime.Resolve(g_ime.notify, "NotifyIME") &&
                        g_ime.Resolve(g_ime.escape, "ImeEscape") &&
                        g_ime.Resolve(g_ime.failAllocations, "KalTestFailAllocations") &&
                        g_ime.Resolve(g_ime.getClassObject, "DllGetClassObject") &&
                        g_ime.Resolve(g_ime.canUnloadNow, "DllCanUnloadNow");
  if (!KAL_CHECK(resolved)) return Finish();

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ApplicationProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KalFaultsWindow";
  RegisterClassW(&windowClass);
  g_window = CreateWindowExW(0, L"KalFaultsWindow", L"kal-faults", WS_OVERLAPPEDWINDOW, 10, 10, 200,
                             80, nullptr, nullptr, windowClass.hInstance, nullptr);

  SelectionFails();
  KeysFail();
  ComServerFails();

  DestroyWindow(g_window);
  g_ime.failAllocations(-1);
  FreeLibrary(g_ime.handle);
  return Finish();
}
