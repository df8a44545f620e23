// The IME side of IMM32: the per-context blocks an input method fills, the entry points it
// exports and the imm32 functions it calls. mingw-w64's imm.h only carries the application
// side, so these are declared here from the documented Win32 API. Windows only.
#pragma once

#ifndef _WIN32
#error "host/win32/imm_api.h is for the Windows build only"
#endif

#include <windows.h>
// windows.h first: imm.h relies on its types.
#include <imm.h>
#include <stddef.h>

// ---------------------------------------------------------------------------------------------
// Blocks of an input context, in the natural alignment of each architecture (handles and
// WPARAM are 8 bytes on x64, 4 on x86); the sizes are checked below.

typedef struct tagINPUTCONTEXT {
  HWND hWnd;
  BOOL fOpen;
  POINT ptStatusWndPos;
  POINT ptSoftKbdPos;
  DWORD fdwConversion;
  DWORD fdwSentence;
  union {
    LOGFONTA A;
    LOGFONTW W;
  } lfFont;
  COMPOSITIONFORM cfCompForm;
  CANDIDATEFORM cfCandForm[4];
  HIMCC hCompStr;
  HIMCC hCandInfo;
  HIMCC hGuideLine;
  HIMCC hPrivate;
  DWORD dwNumMsgBuf;
  HIMCC hMsgBuf;
  DWORD fdwInit;
  DWORD dwReserve[3];
} INPUTCONTEXT, *PINPUTCONTEXT, *LPINPUTCONTEXT;

// All offsets are in bytes from the start of the block; lengths of strings are in characters.
typedef struct tagCOMPOSITIONSTRING {
  DWORD dwSize;
  DWORD dwCompReadAttrLen;
  DWORD dwCompReadAttrOffset;
  DWORD dwCompReadClauseLen;
  DWORD dwCompReadClauseOffset;
  DWORD dwCompReadStrLen;
  DWORD dwCompReadStrOffset;
  DWORD dwCompAttrLen;
  DWORD dwCompAttrOffset;
  DWORD dwCompClauseLen;
  DWORD dwCompClauseOffset;
  DWORD dwCompStrLen;
  DWORD dwCompStrOffset;
  DWORD dwCursorPos;
  DWORD dwDeltaStart;
  DWORD dwResultReadClauseLen;
  DWORD dwResultReadClauseOffset;
  DWORD dwResultReadStrLen;
  DWORD dwResultReadStrOffset;
  DWORD dwResultClauseLen;
  DWORD dwResultClauseOffset;
  DWORD dwResultStrLen;
  DWORD dwResultStrOffset;
  DWORD dwPrivateSize;
  DWORD dwPrivateOffset;
} COMPOSITIONSTRING, *PCOMPOSITIONSTRING, *LPCOMPOSITIONSTRING;

// dwOffset[i] is the offset of the i-th CANDIDATELIST from the start of this block.
typedef struct tagCANDIDATEINFO {
  DWORD dwSize;
  DWORD dwCount;
  DWORD dwOffset[32];
  DWORD dwPrivateSize;
  DWORD dwPrivateOffset;
} CANDIDATEINFO, *PCANDIDATEINFO, *LPCANDIDATEINFO;

typedef struct tagGUIDELINE {
  DWORD dwSize;
  DWORD dwLevel;
  DWORD dwIndex;
  DWORD dwStrLen;
  DWORD dwStrOffset;
  DWORD dwPrivateSize;
  DWORD dwPrivateOffset;
} GUIDELINE, *PGUIDELINE, *LPGUIDELINE;

// One message an IME hands back to the system (24 bytes on x64, 12 on x86).
typedef struct tagTRANSMSG {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
} TRANSMSG, *PTRANSMSG, *LPTRANSMSG;

// The buffer ImeToAsciiEx may fill; TransMsg starts at offset 8 on x64 (alignment of WPARAM),
// at 4 on x86. (The module queues its messages in hMsgBuf instead: Wine's x64 imm32 reads
// this array at offset 4.)
typedef struct tagTRANSMSGLIST {
  UINT uMsgCount;
  TRANSMSG TransMsg[1];
} TRANSMSGLIST, *PTRANSMSGLIST, *LPTRANSMSGLIST;

// Filled by ImeInquire.
typedef struct tagIMEINFO {
  DWORD dwPrivateDataSize;
  DWORD fdwProperty;
  DWORD fdwConversionCaps;
  DWORD fdwSentenceCaps;
  DWORD fdwUICaps;
  DWORD fdwSCSCaps;
  DWORD fdwSelectCaps;
} IMEINFO, *PIMEINFO, *LPIMEINFO;

#ifdef __cplusplus
static_assert(sizeof(COMPOSITIONSTRING) == 100, "COMPOSITIONSTRING is 25 DWORDs");
static_assert(sizeof(CANDIDATEINFO) == 144, "the first candidate list follows at 144");
static_assert(sizeof(IMEINFO) == 28, "IMEINFO is 7 DWORDs");
#ifdef _WIN64
static_assert(sizeof(TRANSMSG) == 24, "x64 TRANSMSG");
static_assert(offsetof(TRANSMSGLIST, TransMsg) == 8, "x64 TRANSMSGLIST");
static_assert(sizeof(INPUTCONTEXT) == 352 && offsetof(INPUTCONTEXT, hCompStr) == 288 &&
                  offsetof(INPUTCONTEXT, hMsgBuf) == 328,
              "x64 INPUTCONTEXT");
#else
static_assert(sizeof(TRANSMSG) == 12, "x86 TRANSMSG");
static_assert(offsetof(TRANSMSGLIST, TransMsg) == 4, "x86 TRANSMSGLIST");
static_assert(sizeof(INPUTCONTEXT) == 320 && offsetof(INPUTCONTEXT, hCompStr) == 280 &&
                  offsetof(INPUTCONTEXT, hMsgBuf) == 300,
              "x86 INPUTCONTEXT");
#endif
#endif

// ---------------------------------------------------------------------------------------------
// Constants of the IME side that imm.h lacks.

// IMEINFO.fdwProperty, low word (the high word is in imm.h).
#ifndef IME_PROP_END_UNLOAD
#define IME_PROP_END_UNLOAD 0x00000001
#define IME_PROP_KBD_CHAR_FIRST 0x00000002
#define IME_PROP_IGNORE_UPKEYS 0x00000004
#define IME_PROP_NEED_ALTKEY 0x00000008
#define IME_PROP_NO_KEYS_ON_CLOSE 0x00000010
#define IME_PROP_ACCEPT_WIDE_VKEY 0x00000020
#endif

// ImeInquire's dwSystemInfoFlags.
#ifndef IME_SYSINFO_WINLOGON
#define IME_SYSINFO_WINLOGON 0x00000001
#define IME_SYSINFO_WOW16 0x00000002
#endif

// Window extra bytes of the IME UI class: the input context handle and a private slot.
#ifndef IMMGWLP_IMC
#define IMMGWLP_IMC 0
#define IMMGWLP_PRIVATE (sizeof(LONG_PTR))
#endif

// NotifyIME actions and NI_CONTEXTUPDATED values missing from imm.h.
#ifndef NI_CONTEXTUPDATED
#define NI_CONTEXTUPDATED 0x0003
#endif
#ifndef IMC_SETCONVERSIONMODE
#define IMC_SETCONVERSIONMODE 0x0002
#define IMC_SETSENTENCEMODE 0x0004
#define IMC_SETOPENSTATUS 0x0006
#endif

// INPUTCONTEXT.fdwInit: which fields the system has initialised.
#ifndef INIT_STATUSWNDPOS
#define INIT_STATUSWNDPOS 0x00000001
#define INIT_CONVERSION 0x00000002
#define INIT_SENTENCE 0x00000004
#define INIT_LOGFONT 0x00000008
#define INIT_COMPFORM 0x00000010
#define INIT_SOFTKBDPOS 0x00000020
#endif

// ---------------------------------------------------------------------------------------------
// imm32 functions for IMEs (exported by imm32.dll, present in mingw's import library).

#ifdef __cplusplus
extern "C" {
#endif

__declspec(dllimport) LPINPUTCONTEXT WINAPI ImmLockIMC(HIMC hIMC);
__declspec(dllimport) BOOL WINAPI ImmUnlockIMC(HIMC hIMC);
__declspec(dllimport) DWORD WINAPI ImmGetIMCLockCount(HIMC hIMC);

__declspec(dllimport) HIMCC WINAPI ImmCreateIMCC(DWORD dwSize);
__declspec(dllimport) HIMCC WINAPI ImmDestroyIMCC(HIMCC hIMCC);
__declspec(dllimport) LPVOID WINAPI ImmLockIMCC(HIMCC hIMCC);
__declspec(dllimport) BOOL WINAPI ImmUnlockIMCC(HIMCC hIMCC);
__declspec(dllimport) DWORD WINAPI ImmGetIMCCLockCount(HIMCC hIMCC);
__declspec(dllimport) HIMCC WINAPI ImmReSizeIMCC(HIMCC hIMCC, DWORD dwSize);
__declspec(dllimport) DWORD WINAPI ImmGetIMCCSize(HIMCC hIMCC);

// Delivers the messages queued in INPUTCONTEXT.hMsgBuf to the context's window.
__declspec(dllimport) BOOL WINAPI ImmGenerateMessage(HIMC hIMC);
__declspec(dllimport) LRESULT WINAPI ImmRequestMessageW(HIMC hIMC, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// Entry points an IME exports (Unicode IME: all strings are UTF-16).

BOOL WINAPI ImeInquire(LPIMEINFO lpIMEInfo, LPWSTR lpszUIClass, DWORD dwSystemInfoFlags);
BOOL WINAPI ImeConfigure(HKL hKL, HWND hWnd, DWORD dwMode, LPVOID lpData);
DWORD WINAPI ImeConversionList(HIMC hIMC, LPCWSTR lpSource, LPCANDIDATELIST lpDest, DWORD dwBufLen,
                               UINT uFlag);
BOOL WINAPI ImeDestroy(UINT uReserved);
LRESULT WINAPI ImeEscape(HIMC hIMC, UINT uEscape, LPVOID lpData);
BOOL WINAPI ImeProcessKey(HIMC hIMC, UINT uVirKey, LPARAM lParam, CONST LPBYTE lpbKeyState);
BOOL WINAPI ImeSelect(HIMC hIMC, BOOL fSelect);
BOOL WINAPI ImeSetActiveContext(HIMC hIMC, BOOL fFlag);
UINT WINAPI ImeToAsciiEx(UINT uVirKey, UINT uScanCode, CONST LPBYTE lpbKeyState,
                         LPTRANSMSGLIST lpTransBuf, UINT fuState, HIMC hIMC);
BOOL WINAPI NotifyIME(HIMC hIMC, DWORD dwAction, DWORD dwIndex, DWORD dwValue);
BOOL WINAPI ImeRegisterWord(LPCWSTR lpszReading, DWORD dwStyle, LPCWSTR lpszString);
BOOL WINAPI ImeUnregisterWord(LPCWSTR lpszReading, DWORD dwStyle, LPCWSTR lpszString);
UINT WINAPI ImeGetRegisterWordStyle(UINT nItem, LPSTYLEBUFW lpStyleBuf);
UINT WINAPI ImeEnumRegisterWord(REGISTERWORDENUMPROCW lpfnEnumProc, LPCWSTR lpszReading,
                                DWORD dwStyle, LPCWSTR lpszString, LPVOID lpData);
BOOL WINAPI ImeSetCompositionString(HIMC hIMC, DWORD dwIndex, LPCVOID lpComp, DWORD dwCompLen,
                                    LPCVOID lpRead, DWORD dwReadLen);
DWORD WINAPI ImeGetImeMenuItems(HIMC hIMC, DWORD dwFlags, DWORD dwType,
                                LPIMEMENUITEMINFOW lpImeParentMenu, LPIMEMENUITEMINFOW lpImeMenu,
                                DWORD dwSize);

#ifdef __cplusplus
}
#endif
