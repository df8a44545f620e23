// ImeInquire: what the system learns about the input method before it uses it.
#include <cwchar>

#include "host/entry_barrier.h"
#include "host/win32/imc_blocks.h"
#include "host/win32/imm_api.h"
#include "host/win32/ui_class.h"

extern "C" BOOL WINAPI ImeInquire(LPIMEINFO info, LPWSTR uiClass, DWORD /*systemInfoFlags*/) {
  return kal::host::GuardEntry<BOOL>(FALSE, [&]() -> BOOL {
    if (!info || !uiClass) return FALSE;
    info->dwPrivateDataSize = kal::host::win32::kPrivateBlockSize;  // one pointer
    info->fdwProperty = IME_PROP_KBD_CHAR_FIRST | IME_PROP_SPECIAL_UI | IME_PROP_UNICODE;
    info->fdwConversionCaps = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_CHARCODE |
                              IME_CMODE_SOFTKBD | IME_CMODE_NOCONVERSION | IME_CMODE_SYMBOL;
    info->fdwSentenceCaps = 0;
    info->fdwUICaps = UI_CAP_ROTANY;
    info->fdwSCSCaps = SCS_CAP_COMPSTR;
    info->fdwSelectCaps = SELECT_CAP_CONVERSION;
    kal::host::win32::RegisterUiClass();
    // The system's buffer holds 16 characters; the class name is shorter.
    std::wcscpy(uiClass, kal::host::win32::kUiClassName);
    return TRUE;
  });
}
