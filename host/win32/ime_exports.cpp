// The IMM32 entry points. Until the engine is attached every one reports "not handled", so
// keys reach the application untouched.
#include "platform/imm_api.h"

extern "C" {

BOOL WINAPI ImeConfigure(HKL, HWND, DWORD, LPVOID) { return FALSE; }

DWORD WINAPI ImeConversionList(HIMC, LPCWSTR, LPCANDIDATELIST, DWORD, UINT) { return 0; }

BOOL WINAPI ImeDestroy(UINT) { return TRUE; }

LRESULT WINAPI ImeEscape(HIMC, UINT, LPVOID) { return 0; }

BOOL WINAPI ImeProcessKey(HIMC, UINT, LPARAM, CONST LPBYTE) { return FALSE; }

BOOL WINAPI ImeSelect(HIMC, BOOL) { return FALSE; }

BOOL WINAPI ImeSetActiveContext(HIMC, BOOL) { return TRUE; }

UINT WINAPI ImeToAsciiEx(UINT, UINT, CONST LPBYTE, LPTRANSMSGLIST, UINT, HIMC) { return 0; }

BOOL WINAPI NotifyIME(HIMC, DWORD, DWORD, DWORD) { return FALSE; }

BOOL WINAPI ImeRegisterWord(LPCWSTR, DWORD, LPCWSTR) { return FALSE; }

BOOL WINAPI ImeUnregisterWord(LPCWSTR, DWORD, LPCWSTR) { return FALSE; }

UINT WINAPI ImeGetRegisterWordStyle(UINT, LPSTYLEBUFW) { return 0; }

UINT WINAPI ImeEnumRegisterWord(REGISTERWORDENUMPROCW, LPCWSTR, DWORD, LPCWSTR, LPVOID) {
  return 0;
}

BOOL WINAPI ImeSetCompositionString(HIMC, DWORD, LPCVOID, DWORD, LPCVOID, DWORD) { return FALSE; }

}  // extern "C"
