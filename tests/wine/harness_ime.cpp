// Drives the installed module's entry points with real input contexts of this thread, the way
// IMM32 does, and checks the blocks, the messages the application window receives (in order)
// and the text it gets. Needs the test installation (ime_install).
#include "host/win32/imm_api.h"
// imm_api.h brings windows.h, which shellapi.h needs first.
#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "settings/key_table.h"
#include "settings/settings_container.h"
#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"

namespace kal::wine_test {
namespace {

// ---- the module ---------------------------------------------------------------------------

struct Exports {
  decltype(&ImeInquire) inquire = nullptr;
  decltype(&ImeSelect) select = nullptr;
  decltype(&ImeProcessKey) processKey = nullptr;
  decltype(&ImeToAsciiEx) toAsciiEx = nullptr;
  decltype(&NotifyIME) notify = nullptr;
  decltype(&ImeEscape) escape = nullptr;
  decltype(&ImeConfigure) configure = nullptr;
};
// main fills this table once, before any check runs. The checks call the module directly through
// it, so they see its raw return values, while the Imm* calls elsewhere go through IMM32.
Exports g_ime;
HMODULE g_module = nullptr;

// A name that is not exported leaves the pointer null and prints a line, without recording a
// failed check.
template <class Function>
void Resolve(Function& function, const char* name) {
  function =
      reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(g_module, name)));
  if (!function) std::printf("missing export %s\n", name);
}

// ---- the application window -----------------------------------------------------------------

struct Seen {
  // Equality compares the message and both parameters, so two notifications with different codes
  // are different entries.
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen&) const = default;
};

HWND g_window = nullptr;
// ApplicationProc reads result strings from this context, and KeyEvent, Press and Type use it as
// their default argument. Defaults are evaluated at each call, so assigning another context here
// redirects both together.
HIMC g_imc = nullptr;  // the context whose strings the window reads
std::vector<Seen> g_seen;
// Kept apart from g_seen so that key messages do not disturb the expected IME sequences. Forget
// leaves this list alone; a check that reads it clears it first.
std::vector<Seen> g_keys;  // key messages that reached the window
std::wstring g_result;

// The first call asks only for the length, which comes in bytes and is negative on an error. Zero
// and errors both give an empty text. Otherwise the bytes are turned into characters: 4 bytes make
// a string of 2.
std::wstring CompositionString(HIMC imc, DWORD index) {
  const LONG bytes = ImmGetCompositionStringW(imc, index, nullptr, 0);
  if (bytes <= 0) return L"";
  std::wstring text(static_cast<size_t>(bytes) / sizeof(wchar_t), L'\0');
  ImmGetCompositionStringW(imc, index, text.data(), static_cast<DWORD>(bytes));
  return text;
}

// Handled messages return 0 without reaching DefWindowProcW, which would pass IME messages on to
// the default IME window.
LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_NOTIFY:
      g_seen.push_back(Seen{message, wParam, lParam});
      return 0;
    case WM_IME_COMPOSITION:
      g_seen.push_back(Seen{message, wParam, lParam});
      // The result has to be read while this message is handled: the composition message that
      // follows a commit already finds the context's strings changed. Results are appended, so one
      // key sequence may commit in several pieces. kCommit (0x19BF) contains GCS_RESULTSTR
      // (0x800); kCompose (0x1BF) does not.
      if (lParam & GCS_RESULTSTR) g_result += CompositionString(g_imc, GCS_RESULTSTR);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      g_keys.push_back(Seen{message, wParam, lParam});
      return 0;
    case WM_IME_SETCONTEXT:
    case WM_IME_SELECT:
    case WM_IME_CHAR:
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

const char* MessageName(UINT message) {
  switch (message) {
    case WM_IME_STARTCOMPOSITION:
      return "START";
    case WM_IME_ENDCOMPOSITION:
      return "END";
    case WM_IME_COMPOSITION:
      return "COMP";
    case WM_IME_NOTIFY:
      return "NOTIFY";
    default:
      return "?";
  }
}

void PrintSeen(const char* label, const std::vector<Seen>& seen) {
  std::printf("  %s:", label);
  for (const Seen& s : seen) {
    std::printf(" %s(%llx,%llx)", MessageName(s.message), static_cast<unsigned long long>(s.wParam),
                static_cast<unsigned long long>(s.lParam));
  }
  std::printf("\n");
}

// The whole list must match in order, length and parameters, so an additional message fails as
// surely as a missing one. Call Forget before the action under test, or earlier messages count
// too.
bool CheckSeen(const char* what, const std::vector<Seen>& expected) {
  const bool same = g_seen == expected;
  Check(same, what, __FILE__, __LINE__);
  if (!same) {
    PrintSeen("want", expected);
    PrintSeen("got ", g_seen);
  }
  return same;
}

void CheckText(const char* what, const std::wstring& actual, const std::wstring& expected) {
  if (!Check(actual == expected, what, __FILE__, __LINE__)) {
    std::printf("  got '%s', want '%s'\n", Utf8(actual).c_str(), Utf8(expected).c_str());
  }
}

// Call this after the preparation and before the step under test. It changes only the harness's
// record; a composition open in the context stays open.
void Forget() {
  g_seen.clear();
  g_result.clear();
}

constexpr LPARAM kCompose = 0x1BF;
constexpr LPARAM kCommit = 0x19BF;
const Seen kStart{WM_IME_STARTCOMPOSITION, 0, 0};
const Seen kEnd{WM_IME_ENDCOMPOSITION, 0, 0};
const Seen kComposition{WM_IME_COMPOSITION, 0, kCompose};
const Seen kResult{WM_IME_COMPOSITION, 0, kCommit};
Seen Notify(WPARAM code, LPARAM lParam = 0) { return Seen{WM_IME_NOTIFY, code, lParam}; }

// ---- keys ---------------------------------------------------------------------------------

void SetKeys(bool shift, bool capsLock) {
  // The table starts all zero and replaces the thread's whole key state, so this also releases
  // keys set by other means, such as Ctrl. The high bit (0x80) means held down, the low bit (0x01)
  // means toggled on.
  BYTE state[256] = {};
  if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
  if (capsLock) state[VK_CAPITAL] = 0x01;
  SetKeyboardState(state);
}

UINT ScanOf(UINT virtualKey) { return MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC); }

// Builds the lParam of a key message: repeat count 1, the scan code from bit 16 with the extended
// flag as its ninth bit, and bits 30 and 31 set for a release. Scan 0x36 gives 0x00360001 going
// down and 0xC0360001 coming up.
LPARAM KeyLParam(UINT scan, bool up) {
  return static_cast<LPARAM>(1u | (scan & 0x1FF) << 16 | (up ? 0xC0000000u : 0u));
}

// One key event as IMM32 routes it: asked first, performed when taken.
bool KeyEvent(UINT virtualKey, UINT scan, bool up, HIMC imc = g_imc) {
  // The module sees the modifiers that SetKeys or SetKeyboardState put in place last. The key
  // being sent is not marked as down in this table.
  BYTE state[256];
  GetKeyboardState(state);
  const BOOL taken = g_ime.processKey(imc, virtualKey, KeyLParam(scan, up), state);
  if (taken) {
    // TRANSMSGLIST already holds one TRANSMSG, so adding 15 makes room for the 16 announced in
    // uMsgCount.
    alignas(TRANSMSGLIST) BYTE buffer[sizeof(TRANSMSGLIST) + 15 * sizeof(TRANSMSG)] = {};
    auto* list = reinterpret_cast<LPTRANSMSGLIST>(buffer);
    list->uMsgCount = 16;
    const UINT returned =
        g_ime.toAsciiEx(virtualKey, scan | (up ? 0x8000u : 0u), state, list, 0, imc);
    KAL_CHECK_EQ(returned, 0);  // messages go through the context, never the list
  }
  return taken != FALSE;
}

// A press and release; whether the press was taken.
bool Press(UINT virtualKey, HIMC imc = g_imc) {
  const UINT scan = ScanOf(virtualKey);
  // The release is sent even when the press was refused, as a real keyboard would do; its own
  // answer is dropped.
  const bool taken = KeyEvent(virtualKey, scan, false, imc);
  KeyEvent(virtualKey, scan, true, imc);
  return taken;
}

// Letter and digit keys have the ASCII codes of the capitals and digits, so 'w' becomes 0x57. A
// character outside the handled set gives 0, which Type would send on as key 0, so extend this
// before using new characters in test strings.
UINT VirtualKeyOf(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<UINT>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return static_cast<UINT>(c);
  switch (c) {
    case ' ':
      return VK_SPACE;
    case ',':
      return VK_OEM_COMMA;
    case '.':
      return VK_OEM_PERIOD;
    default:
      return 0;
  }
}

void Type(const char* keys, HIMC imc = g_imc) {
  for (const char* k = keys; *k; ++k) Press(VirtualKeyOf(*k), imc);
}

// ---- contexts -----------------------------------------------------------------------------

// An input context of the window, selected by IMM32 through the active layout. Only the main
// context is associated with the window: associating another deactivates the main one.
HIMC NewContext(bool associate = false) {
  // Creating the context already selects it into the module, so it reads the DataLocation in force
  // at this moment. The caller owns the result and destroys it with ImmDestroyContext.
  HIMC imc = ImmCreateContext();
  if (!imc) return nullptr;
  if (associate) ImmAssociateContext(g_window, imc);
  if (INPUTCONTEXT* context = ImmLockIMC(imc)) {
    // A context that is not associated has no window of its own yet; setting hWnd gives its
    // messages a destination.
    context->hWnd = g_window;
    ImmUnlockIMC(imc);
  }
  return imc;
}

void SetDataLocation(const wchar_t* folder) {
  // This affects contexts created afterwards. Callers put kDataFolder back once their special
  // context exists, or later contexts would open on the wrong data.
  KAL_CHECK(SetRegistryString(HKEY_LOCAL_MACHINE, kImeKey, L"DataLocation", folder));
}

DWORD Conversion(HIMC imc) {
  DWORD conversion = 0;
  DWORD sentence = 0;
  ImmGetConversionStatus(imc, &conversion, &sentence);
  return conversion;
}

// ---- checks -------------------------------------------------------------------------------

void CheckCompositionLayout(HIMC imc) {
  INPUTCONTEXT* context = ImmLockIMC(imc);
  if (!KAL_CHECK(context != nullptr)) return;
  // The offsets below add up to this size. The 100-byte header comes first, then parts of 129
  // bytes (the two attribute arrays) or 258 bytes (clauses and strings), up to the private part at
  // 2422. That part takes 1048576 bytes: 2422 + 1048576 = 1050998.
  KAL_CHECK_EQ(ImmGetIMCCSize(context->hCompStr), 1050998);
  if (auto* cs = static_cast<COMPOSITIONSTRING*>(ImmLockIMCC(context->hCompStr))) {
    KAL_CHECK_EQ(cs->dwSize, 1050998);
    const DWORD offsets[] = {
        cs->dwCompReadAttrOffset,     cs->dwCompReadClauseOffset, cs->dwCompReadStrOffset,
        cs->dwCompAttrOffset,         cs->dwCompClauseOffset,     cs->dwCompStrOffset,
        cs->dwResultReadClauseOffset, cs->dwResultReadStrOffset,  cs->dwResultClauseOffset,
        cs->dwResultStrOffset,        cs->dwPrivateOffset};
    const DWORD expected[] = {100, 229, 487, 745, 874, 1132, 1390, 1648, 1906, 2164, 2422};
    for (size_t i = 0; i < 11; ++i) KAL_CHECK_EQ(offsets[i], expected[i]);
    const DWORD lengths[] = {
        cs->dwCompReadAttrLen,  cs->dwCompReadClauseLen, cs->dwCompReadStrLen,
        cs->dwCompAttrLen,      cs->dwCompClauseLen,     cs->dwCompStrLen,
        cs->dwCursorPos,        cs->dwDeltaStart,        cs->dwResultReadClauseLen,
        cs->dwResultReadStrLen, cs->dwResultClauseLen,   cs->dwResultStrLen,
        cs->dwPrivateSize};
    // An empty composition has zero lengths throughout, although the offsets are already in place.
    for (DWORD length : lengths) KAL_CHECK_EQ(length, 0);
    const auto* bytes = reinterpret_cast<const BYTE*>(cs);
    // The OR is zero only if all four samples are zero: the first bytes of the composition and
    // result strings, one byte inside the private part and the last byte of the block.
    KAL_CHECK_EQ(bytes[1132] | bytes[2164] | bytes[2500] | bytes[1050997], 0);
    ImmUnlockIMCC(context->hCompStr);
  }
  ImmUnlockIMC(imc);
}

void CheckCandidateLayout(HIMC imc) {
  INPUTCONTEXT* context = ImmLockIMC(imc);
  if (!KAL_CHECK(context != nullptr)) return;
  // The parts follow one another without gaps: a 144-byte CANDIDATEINFO header, a list of 2632
  // bytes ending at 2776, then 60004 private bytes, 62780 in total.
  KAL_CHECK_EQ(ImmGetIMCCSize(context->hCandInfo), 62780);
  if (auto* info = static_cast<CANDIDATEINFO*>(ImmLockIMCC(context->hCandInfo))) {
    KAL_CHECK_EQ(info->dwSize, 62780);
    KAL_CHECK_EQ(info->dwCount, 1);
    KAL_CHECK_EQ(info->dwOffset[0], 144);
    // Entries 1 and 2 point at the same list as entry 0 even though dwCount is 1; entry 3 is the
    // first unused one.
    KAL_CHECK_EQ(info->dwOffset[1], 144);
    KAL_CHECK_EQ(info->dwOffset[2], 144);
    KAL_CHECK_EQ(info->dwOffset[3], 0);
    KAL_CHECK_EQ(info->dwPrivateOffset, 2776);
    KAL_CHECK_EQ(info->dwPrivateSize, 60004);
    // Offsets in CANDIDATEINFO count from the start of the block, while those inside the list
    // count from the start of the list.
    const auto* list = reinterpret_cast<const CANDIDATELIST*>(reinterpret_cast<BYTE*>(info) + 144);
    KAL_CHECK_EQ(list->dwSize, 2632);
    KAL_CHECK_EQ(list->dwStyle, IME_CAND_READ);
    KAL_CHECK_EQ(list->dwCount, 0);
    KAL_CHECK_EQ(list->dwSelection, 0);
    KAL_CHECK_EQ(list->dwPageSize, 9);
    // Ten slots of 256 bytes, one more than the page size. The last starts at 72 + 256 * 9 = 2376
    // and ends at 2632, the size of the list.
    for (DWORD i = 0; i < 10; ++i) KAL_CHECK_EQ(list->dwOffset[i], 72 + 256 * i);
    KAL_CHECK_EQ(reinterpret_cast<const BYTE*>(info)[62779], 0);
    ImmUnlockIMCC(context->hCandInfo);
  }
  // The private block holds one pointer, so its size follows the architecture of the build.
  KAL_CHECK_EQ(ImmGetIMCCSize(context->hPrivate), sizeof(void*));
  ImmUnlockIMC(imc);
}

// Blocks of any size and content before the selection come out laid out the same.
void CheckLayoutsAfterSelect() {
  HIMC imc = NewContext();
  if (!KAL_CHECK(imc != nullptr)) return;
  CheckCompositionLayout(imc);
  CheckCandidateLayout(imc);
  // Deselect before the blocks are overwritten, so that the module is not using them when the junk
  // goes in.
  KAL_CHECK_EQ(g_ime.select(imc, FALSE), TRUE);
  INPUTCONTEXT* context = ImmLockIMC(imc);
  if (context) {
    // Two blocks become too small and one too large (100000 against 62780), each with nonzero
    // bytes. Selection therefore has to resize in both directions and clear what it finds.
    const struct {
      HIMCC* block;
      DWORD size;
      BYTE fill;
    } junk[] = {{&context->hCompStr, 37, 0xAB},
                {&context->hCandInfo, 100000, 0xCD},
                {&context->hPrivate, 3, 0xEE}};
    for (const auto& j : junk) {
      // Resizing can return a different handle, which must go back into the context. On failure
      // the old handle stays, and the fill below uses the block's actual size, so it fits either
      // way.
      HIMCC resized = ImmReSizeIMCC(*j.block, j.size);
      if (resized) *j.block = resized;
      if (void* bytes = ImmLockIMCC(*j.block)) {
        std::memset(bytes, j.fill, ImmGetIMCCSize(*j.block));
        ImmUnlockIMCC(*j.block);
      }
    }
    ImmUnlockIMC(imc);
  }
  KAL_CHECK_EQ(g_ime.select(imc, TRUE), TRUE);
  CheckCompositionLayout(imc);
  CheckCandidateLayout(imc);
  // The context works after the second selection, and after a selection without deselection.
  KAL_CHECK(Press('A', imc));
  KAL_CHECK(Press(VK_ESCAPE, imc));
  // This second selection comes with no FALSE call in between, and the context must still take
  // keys afterwards.
  KAL_CHECK_EQ(g_ime.select(imc, TRUE), TRUE);
  KAL_CHECK(Press('A', imc));
  KAL_CHECK(Press(VK_ESCAPE, imc));
  ImmDestroyContext(imc);
}

void CheckFirstKeyAndCommit() {
  Forget();
  // The expected messages are compared right after the key, with no message pump between, so the
  // module has to deliver them during the call itself.
  KAL_CHECK(Press('W'));
  // The sequence begins with an end message even though no composition was open.
  CheckSeen("first key opens the composition",
            {kEnd, kStart, kComposition, Notify(IMN_OPENCANDIDATE, 1),
             Notify(IMN_CHANGECANDIDATE, 1), Notify(0x200)});
  CheckText("composition string", CompositionString(g_imc, GCS_COMPSTR), L"w");
  CheckText("reading string", CompositionString(g_imc, GCS_COMPREADSTR), L"w");
  // For GCS_CURSORPOS the return value is the position itself, not a length: 1 is just behind the
  // "w".
  KAL_CHECK_EQ(ImmGetCompositionStringW(g_imc, GCS_CURSORPOS, nullptr, 0), 1);
  // IMM32 reads the candidate list out of the block.
  const DWORD size = ImmGetCandidateListW(g_imc, 0, nullptr, 0);
  // As with strings, a call without a buffer returns the number of bytes needed, and the second
  // call fills a buffer of that size.
  KAL_CHECK(size > 0);
  std::vector<BYTE> candidates(size);
  auto* list = reinterpret_cast<CANDIDATELIST*>(candidates.data());
  if (size > 0 && ImmGetCandidateListW(g_imc, 0, list, size) > 0) {
    KAL_CHECK_EQ(list->dwCount, 5);
    CheckText("first candidate of w",
              reinterpret_cast<const wchar_t*>(candidates.data() + list->dwOffset[0]), L"\u4EBA");
  }

  Forget();
  KAL_CHECK(Press('Q'));
  CheckSeen("second key updates", {kComposition, Notify(IMN_CHANGECANDIDATE, 1), Notify(0x200)});
  CheckText("composition after wq", CompositionString(g_imc, GCS_COMPSTR), L"wq");

  Forget();
  // The code "wq" is replaced by its first candidate. The result message comes before the one for
  // the emptied composition, which is why g_result has the character while GCS_COMPSTR is empty
  // afterwards.
  KAL_CHECK(Press(VK_SPACE));
  CheckSeen("space commits and closes",
            {kResult, kComposition, Notify(0x300), Notify(IMN_CLOSECANDIDATE, 1), kEnd});
  CheckText("committed", g_result, L"\u4F60");
  CheckText("composition after commit", CompositionString(g_imc, GCS_COMPSTR), L"");

  // Punctuation typed alone goes through a composition of its own.
  Forget();
  KAL_CHECK(Press(VK_OEM_COMMA));
  // A candidate close is expected here although no candidate open came before it.
  CheckSeen("punctuation alone", {kEnd, kStart, kComposition, kResult, kComposition, Notify(0x300),
                                  Notify(IMN_CLOSECANDIDATE, 1), kEnd});
  CheckText("punctuation", g_result, L"\uFF0C");
}

void CheckTypedTexts() {
  // Keys on the left, committed text on the right. In the last case the comma does two jobs: it
  // commits the candidate of "wqvb" and then adds the full-width comma.
  const struct {
    const char* keys;
    const wchar_t* text;
  } cases[] = {
      {"wqvb ", L"\u4F60\u597D"},        // 你好
      {"trnt ", L"\u6211"},              // 我
      {"sf ", L"\u6751"},                // 村
      {"lgyi ", L"\u56FD"},              // 国
      {"wqvb,", L"\u4F60\u597D\uFF0C"},  // 你好，
  };
  for (const auto& c : cases) {
    Forget();
    Type(c.keys);
    CheckText(c.keys, g_result, c.text);
    CheckText("nothing left composing", CompositionString(g_imc, GCS_COMPSTR), L"");
  }
}

void CheckShiftAndCapsLock() {
  // Caps Lock inverts Shift for letters: plain A is the shifted A, Shift+A the plain a.
  SetKeys(false, true);
  Forget();
  // A refused key belongs to the application, so it must not leave any IME message behind either.
  KAL_CHECK(!Press('A'));
  KAL_CHECK(g_seen.empty());
  SetKeys(true, true);
  KAL_CHECK(Press('A'));
  CheckText("Shift+A with Caps Lock types the code a", CompositionString(g_imc, GCS_COMPSTR), L"a");
  SetKeys(false, false);
  KAL_CHECK(Press(VK_ESCAPE));
  CheckText("Esc clears", CompositionString(g_imc, GCS_COMPSTR), L"");
  SetKeys(true, false);
  KAL_CHECK(!Press('A'));
  // Caps Lock leaves other keys alone: Shift+1 is still the shifted 1.
  SetKeys(true, true);
  Forget();
  KAL_CHECK(Press('1'));
  // The character is committed at once as the full-width exclamation mark, with no candidate step.
  CheckText("Shift+1 with Caps Lock", g_result, L"\uFF01");
  SetKeys(false, false);

  // Ctrl with a letter that no combination binds belongs to the application.
  BYTE control[256] = {};
  // Built by hand because SetKeys knows only Shift and Caps Lock. The SetKeys call after the check
  // releases Ctrl again.
  control[VK_CONTROL] = control[VK_LCONTROL] = 0x80;
  SetKeyboardState(control);
  KAL_CHECK(!Press('K'));
  SetKeys(false, false);

  // Caps Lock bound to an action (clear the input) gives the system its Caps Lock state back
  // with Caps Lock's own scan code.
  KAL_CHECK(Press('A'));
  // Only key messages caused by the Caps Lock action below may count.
  g_keys.clear();
  Forget();
  // Just the press is sent, with its scan code given explicitly.
  KAL_CHECK(KeyEvent(VK_CAPITAL, 0x3A, false));
  CheckText("Caps Lock cleared the code", CompositionString(g_imc, GCS_COMPSTR), L"");
  KAL_CHECK(!g_seen.empty() && g_seen.back() == Notify(IMN_SETOPENSTATUS));
  // Generated key messages arrive through the thread's message queue, unlike the IME messages, so
  // g_keys stays empty until the queue is pumped.
  PumpMessages(200);
  bool restored = false;
  for (const Seen& key : g_keys) {
    const UINT scan = static_cast<UINT>(key.lParam >> 16) & 0xFF;
    if (key.message == WM_KEYDOWN && scan == 0x3A) restored = true;
    // VK_PROCESSKEY is accepted as well, because the system puts it in place of the virtual key
    // when an input method takes the key. The scan code in bits 16 to 23 still tells which key it
    // was.
    if ((key.wParam == VK_CAPITAL || key.wParam == VK_PROCESSKEY) && scan != 0x3A) {
      std::printf("  key message 0x%x with scan 0x%x\n", key.message, scan);
      KAL_CHECK(scan == 0x3A);
    }
  }
  KAL_CHECK(restored);
  SetKeys(false, false);
}

// A modifier released within 500 ms of its press, with no key between, is a tap.
void CheckModifierTaps() {
  // Both Shift keys arrive as VK_SHIFT, so only the scan code tells them apart. That is why this
  // check uses KeyEvent with explicit codes instead of Press.
  const UINT rightShift = 0x36;
  const UINT leftShift = 0x2A;
  // Sends one press and release with matching Shift states and returns whether the release was
  // taken. The press must always be refused, since a tap can be recognised only when the key comes
  // up.
  auto tap = [](UINT scan, DWORD holdMs) {
    SetKeys(true, false);
    KAL_CHECK(!KeyEvent(VK_SHIFT, scan, false));
    if (holdMs) Sleep(holdMs);
    SetKeys(false, false);
    return KeyEvent(VK_SHIFT, scan, true);
  };
  Forget();
  KAL_CHECK(tap(rightShift, 0));  // the shipped binding: switch the input method off
  KAL_CHECK((Conversion(g_imc) & IME_CMODE_NOCONVERSION) != 0);
  KAL_CHECK(!g_seen.empty() && g_seen.back() == Notify(IMN_SETCONVERSIONMODE));
  KAL_CHECK(!Press('A'));
  KAL_CHECK(tap(rightShift, 0));  // and on again
  KAL_CHECK((Conversion(g_imc) & IME_CMODE_NOCONVERSION) == 0);
  KAL_CHECK(Press('A'));
  KAL_CHECK(Press(VK_ESCAPE));

  // 600 ms is past the 500 ms limit. The letter taken next shows that the input method was not
  // switched.
  KAL_CHECK(!tap(rightShift, 600));  // held too long
  KAL_CHECK(Press('A'));
  KAL_CHECK(Press(VK_ESCAPE));
  KAL_CHECK(!tap(leftShift, 0));  // nothing bound to the left Shift
  // A key between press and release makes no tap.
  SetKeys(true, false);
  // The "1" is typed while the Shift press is still pending, and the release that follows must be
  // refused and leave the conversion mode as it was.
  KeyEvent(VK_SHIFT, rightShift, false);
  Press('1');
  SetKeys(false, false);
  KAL_CHECK(!KeyEvent(VK_SHIFT, rightShift, true));
  KAL_CHECK((Conversion(g_imc) & IME_CMODE_NOCONVERSION) == 0);
}

void CheckNotifyIme() {
  KAL_CHECK(Press('W'));
  // Clearing after the key leaves only the messages of the notification itself, and lets the empty
  // g_result prove that cancelling commits nothing.
  Forget();
  KAL_CHECK_EQ(g_ime.notify(g_imc, NI_COMPOSITIONSTR, CPS_CONVERT, 0), FALSE);
  KAL_CHECK(g_seen.empty());
  CheckText("CPS_CONVERT changes nothing", CompositionString(g_imc, GCS_COMPSTR), L"w");
  KAL_CHECK_EQ(g_ime.notify(g_imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0), TRUE);
  CheckSeen("CPS_CANCEL closes",
            {kComposition, Notify(0x300), Notify(IMN_CLOSECANDIDATE, 1), kEnd});
  CheckText("nothing committed", g_result, L"");
  CheckText("composition gone", CompositionString(g_imc, GCS_COMPSTR), L"");
  // With no composition left to cancel the same call reports FALSE.
  KAL_CHECK_EQ(g_ime.notify(g_imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0), FALSE);
  KAL_CHECK(Press('W'));
  KAL_CHECK_EQ(g_ime.notify(g_imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0), TRUE);
  CheckText("CPS_COMPLETE closes", CompositionString(g_imc, GCS_COMPSTR), L"");

  // Switching off with a code typed commits the code as typed (shipped setting).
  KAL_CHECK(Press('W'));
  Forget();
  KAL_CHECK(ImmSetOpenStatus(g_imc, FALSE));
  // Only the first two messages are fixed here, and the size test keeps the indexing within the
  // list. Further messages may follow.
  KAL_CHECK(g_seen.size() >= 2 && g_seen[0] == Notify(IMN_SETCONVERSIONMODE) &&
            g_seen[1] == Notify(0x400));
  CheckText("code committed on switching off", g_result, L"w");
  KAL_CHECK((Conversion(g_imc) & IME_CMODE_NOCONVERSION) != 0);
  KAL_CHECK(!Press('A'));
  KAL_CHECK(ImmSetOpenStatus(g_imc, TRUE));
  KAL_CHECK((Conversion(g_imc) & IME_CMODE_NOCONVERSION) == 0);
  // Opened again in Chinese input, not English: the letter is a code.
  KAL_CHECK(Press('A'));
  CheckText("code after opening", CompositionString(g_imc, GCS_COMPSTR), L"a");
  KAL_CHECK(Press(VK_ESCAPE));
}

void CheckEscape() {
  // Called without data these subfunctions return 0, yet the query below must report each of them
  // as supported. A zero result is therefore no sign of a missing subfunction.
  for (UINT subfunction : {0x3u, 0x1005u, 0x1006u, 0x100Bu}) {
    KAL_CHECK_EQ(g_ime.escape(g_imc, subfunction, nullptr), 0);
  }
  for (UINT queried : {0x3u, 0x1005u, 0x1006u, 0x100Bu, 0x1001u, 0x1007u, 0x7777u}) {
    UINT word = queried;
    const bool supported =
        queried == 0x3 || queried == 0x1005 || queried == 0x1006 || queried == 0x100B;
    KAL_CHECK_EQ(g_ime.escape(g_imc, IME_ESC_QUERY_SUPPORT, &word), supported ? 1 : 0);
    KAL_CHECK_EQ(word, queried);  // the caller's word stays
  }
  DWORD maxKey = 0;
  KAL_CHECK_EQ(g_ime.escape(g_imc, IME_ESC_MAX_KEY, &maxKey), 1);
  KAL_CHECK_EQ(maxKey, 128);

  wchar_t name[64];
  // Filling the buffer with 0xFFFF makes each character the module writes visible, including the
  // terminator.
  std::wmemset(name, 0xFFFF, 64);
  KAL_CHECK_EQ(g_ime.escape(nullptr, IME_ESC_IME_NAME, name), 1);
  CheckText("name through a temporary context", name, L"\u7AF9\u5F71\u8F93\u5165\u6CD5");

  // A context on data with a long display name hands out its first nine characters.
  SetDataLocation(kLongNameDataFolder);
  // The data location is switched only while this context is created. It keeps using the long name
  // after the registry value is put back.
  HIMC longName = NewContext();
  SetDataLocation(kDataFolder);
  if (KAL_CHECK(longName != nullptr)) {
    std::wmemset(name, 0xFFFF, 64);
    KAL_CHECK_EQ(g_ime.escape(longName, IME_ESC_IME_NAME, name), 1);
    CheckText("name cut to nine characters", name, std::wstring(kLongDisplayName, 9));
    // Nine characters fill indexes 0 to 8 and the terminator takes 9, so 10 is the first that must
    // be untouched.
    KAL_CHECK_EQ(name[10], 0xFFFF);  // nothing written beyond the terminator
    ImmDestroyContext(longName);
  }

  wchar_t help[MAX_PATH] = {};
  KAL_CHECK_EQ(g_ime.escape(g_imc, IME_ESC_GETHELPFILENAME, help), 1);
  CheckText("help file", help, std::wstring(kInstallFolder) + L"main.chm");
}

// The id of the hot key for Ctrl+<key> in the shipped key table.
int HotKeyIdOf(UINT virtualKey) {
  // The bound settings refer to this buffer instead of copying it, so it must outlive them. A
  // missing file, unreadable settings and an absent binding all give 0, which the caller rejects.
  auto bytes = platform::ReadFileBytes(std::wstring(kDataFolder) + L"config.ksc");
  if (!bytes) return 0;
  const auto bound = settings::BindSettings(std::span<uint8_t>(*bytes));
  if (!bound) return 0;
  for (const settings::HotKey& hotKey : settings::ListHotKeys(bound->Kme(), false)) {
    // The modifiers must be exactly Ctrl; the same letter with a further modifier does not match.
    if (hotKey.virtualKey == virtualKey && hotKey.modifiers == settings::kHotKeyModControl) {
      return hotKey.id;
    }
  }
  return 0;
}

bool HotKeyFree(HWND probe, UINT virtualKey) {
  // Registering fails while another window holds the combination, so trying it reveals whether it
  // is taken. It has to be released at once, or the probe would keep it from the UI window.
  if (!RegisterHotKey(probe, 1, MOD_CONTROL, virtualKey)) return false;
  UnregisterHotKey(probe, 1);
  return true;
}

void CheckHotKeys() {
  const int traditional = HotKeyIdOf('J');  // Ctrl+J: output in traditional characters
  if (!KAL_CHECK(traditional >= 123)) return;
  HWND ui = CreateWindowExW(0, L"KALIDO3UI", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, g_module,
                            nullptr);
  HWND probe =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!KAL_CHECK(ui != nullptr && probe != nullptr)) return;
  // The UI window finds its context through this window value, so it has to be set before the
  // activation message.
  SetWindowLongPtrW(ui, IMMGWLP_IMC, reinterpret_cast<LONG_PTR>(g_imc));
  KAL_CHECK(HotKeyFree(probe, 'J'));
  SendMessageW(ui, WM_IME_SETCONTEXT, TRUE, ISC_SHOWUIALL);
  KAL_CHECK(!HotKeyFree(probe, 'J'));  // taken by the UI window while active

  // The message is sent directly with the id from the key table, so no real keystroke is needed.
  // Each one toggles the output: the same code gives the traditional character first and the
  // simplified one after the second message.
  SendMessageW(ui, WM_HOTKEY, traditional, MAKELPARAM(MOD_CONTROL, 'J'));
  Forget();
  Type("lgyi ");
  CheckText("after Ctrl+J", g_result, L"\u570B");  // 國
  SendMessageW(ui, WM_HOTKEY, traditional, MAKELPARAM(MOD_CONTROL, 'J'));
  Forget();
  Type("lgyi ");
  CheckText("after Ctrl+J again", g_result, L"\u56FD");  // 国

  SendMessageW(ui, WM_IME_SETCONTEXT, FALSE, 0);
  KAL_CHECK(HotKeyFree(probe, 'J'));
  // Switched off, the context holds no hot keys even when active.
  KAL_CHECK(ImmSetOpenStatus(g_imc, FALSE));
  SendMessageW(ui, WM_IME_SETCONTEXT, TRUE, ISC_SHOWUIALL);
  KAL_CHECK(HotKeyFree(probe, 'J'));
  // The UI window hears of the switch too; "no conversion" while closed is not English mode,
  // so switching on again brings Chinese input back.
  SendMessageW(ui, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
  KAL_CHECK(ImmSetOpenStatus(g_imc, TRUE));
  SendMessageW(ui, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
  KAL_CHECK((Conversion(g_imc) & IME_CMODE_NOCONVERSION) == 0);
  KAL_CHECK(Press('A'));
  KAL_CHECK(Press(VK_ESCAPE));
  SendMessageW(ui, WM_IME_SETCONTEXT, FALSE, 0);
  DestroyWindow(ui);
  DestroyWindow(probe);
}

// A context whose data folder is missing stays inert: every key reaches the application.
void CheckInertContext() {
  SetDataLocation(kMissingDataFolder);
  HIMC inert = NewContext();
  if (KAL_CHECK(inert != nullptr)) {
    // Swapping the global makes the default argument of Press and the window procedure use the
    // inert context. It must be put back before the context is destroyed.
    HIMC previous = g_imc;
    g_imc = inert;
    Forget();
    for (UINT key :
         {static_cast<UINT>('A'), static_cast<UINT>(VK_SPACE), static_cast<UINT>(VK_OEM_COMMA),
          static_cast<UINT>(VK_RETURN), static_cast<UINT>(VK_CAPITAL)}) {
      KAL_CHECK(!Press(key));
    }
    KAL_CHECK(!KeyEvent(VK_SHIFT, 0x36, false));
    KAL_CHECK(!KeyEvent(VK_SHIFT, 0x36, true));
    KAL_CHECK_EQ(g_ime.notify(inert, NI_COMPOSITIONSTR, CPS_CANCEL, 0), FALSE);
    wchar_t name[16] = {};
    KAL_CHECK_EQ(g_ime.escape(inert, IME_ESC_IME_NAME, name), 0);  // no data to read it from
    KAL_CHECK(g_seen.empty());
    // Even without data the blocks have the same layout, so IMM32 can read them as usual.
    CheckCompositionLayout(inert);
    g_imc = previous;
    ImmDestroyContext(inert);
  }
  // Outside the branch, so the following checks get the right data folder even if the context
  // could not be created.
  SetDataLocation(kDataFolder);
}

// Messages for a window that is gone are dropped; the context goes on working.
void CheckWindowGone() {
  HWND gone =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Creating and destroying a window leaves a handle value that no longer names one.
  DestroyWindow(gone);
  INPUTCONTEXT* context = ImmLockIMC(g_imc);
  if (!KAL_CHECK(context != nullptr)) return;
  context->hWnd = gone;
  Forget();
  KAL_CHECK(Press('W'));
  KAL_CHECK(g_seen.empty());
  context->hWnd = g_window;
  ImmUnlockIMC(g_imc);
  // The space commits the "w" typed while the window was gone, and its first candidate appears.
  // The key was therefore processed in full and only its messages were lost.
  Type(" ");
  CheckText("composition resumes", g_result, L"\u4EBA");
}

void CheckConfigure() {
  // Clear the record of an earlier call first, or the wait below could be satisfied by it.
  ForgetConfigCall();
  // The call returns FALSE even though the configuration program is started, so the proof is the
  // recorded command line. That program runs as its own process, hence the wait.
  KAL_CHECK_EQ(g_ime.configure(ImeLayout(), g_window, IME_CONFIG_GENERAL, nullptr), FALSE);
  const std::string called = WaitForConfigCall();
  if (!KAL_CHECK(called.find("/n '{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}'") != std::string::npos)) {
    std::printf("  configuration program called with '%s'\n", called.c_str());
  }
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  const HKL layout = ImeLayout();
  // This comes before any context is created, because a new context is selected into the layout
  // active for the thread.
  ActivateKeyboardLayout(layout, 0);
  if (!KAL_CHECK(GetKeyboardLayout(0) == layout)) {
    std::printf("cannot activate layout %s\n", Utf8(LayoutName(layout)).c_str());
    return Finish();
  }
  // The module IMM32 loaded for the layout.
  g_module = GetModuleHandleW(kModuleFile);
  // Normally activation has already loaded the module; this is the fallback.
  if (!g_module) g_module = LoadLibraryW(kModuleFile);
  if (!KAL_CHECK(g_module != nullptr)) return Finish();
  Resolve(g_ime.inquire, "ImeInquire");
  Resolve(g_ime.select, "ImeSelect");
  Resolve(g_ime.processKey, "ImeProcessKey");
  Resolve(g_ime.toAsciiEx, "ImeToAsciiEx");
  Resolve(g_ime.notify, "NotifyIME");
  Resolve(g_ime.escape, "ImeEscape");
  Resolve(g_ime.configure, "ImeConfigure");

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ApplicationProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KalHarnessWindow";
  RegisterClassW(&windowClass);
  g_window = CreateWindowExW(0, L"KalHarnessWindow", L"kal-harness", WS_OVERLAPPEDWINDOW, 10, 10,
                             200, 80, nullptr, nullptr, windowClass.hInstance, nullptr);
  ShowWindow(g_window, SW_SHOW);
  SetForegroundWindow(g_window);
  // The key messages that CheckShiftAndCapsLock waits for go to the window with the focus.
  SetFocus(g_window);
  PumpMessages(100);

  g_imc = NewContext(true);
  if (!KAL_CHECK(g_imc != nullptr)) return Finish();
  SetKeys(false, false);
  // The checks share g_imc and run in this order. Each must leave it without an open composition
  // and with Chinese input switched on, since the next starts by typing codes.
  CheckLayoutsAfterSelect();
  CheckFirstKeyAndCommit();
  CheckTypedTexts();
  CheckShiftAndCapsLock();
  CheckModifierTaps();
  CheckNotifyIme();
  CheckEscape();
  CheckHotKeys();
  CheckInertContext();
  CheckWindowGone();
  CheckConfigure();

  // Detach the context from the window before destroying it.
  ImmAssociateContext(g_window, nullptr);
  ImmDestroyContext(g_imc);
  DestroyWindow(g_window);
  return Finish();
}
