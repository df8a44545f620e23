// NotifyIME: the system reports a changed open status or asks to complete the composition.
#include "host/entry_barrier.h"
#include "host/win32/imc_lock.h"
#include "host/win32/imm_context.h"
#include "host/win32/notice_delivery.h"

extern "C" BOOL WINAPI NotifyIME(HIMC imc, DWORD action, DWORD index, DWORD value) {
  return kal::host::GuardEntry<BOOL>(FALSE, [&]() -> BOOL {
    using namespace kal::host::win32;
    ImcLock context(imc);
    if (!context) return FALSE;
    ImmContext* state = ImmContextOf(*context);
    if (!state) return FALSE;
    NoteHandles(*state, imc, *context);
    FollowConversionMode(*state, *context);
    kal::host::HostSession& session = state->session;

    // For a context update the index is the old value and the value names what changed.
    if (action == NI_CONTEXTUPDATED && value == IMC_SETOPENSTATUS) {
      // The session mirrors the new state into the conversion mode, then commits or closes an
      // open composition; the UI window registers its hot keys for the new state.
      session.SetOpenStatus(context->fOpen != FALSE);
      DeliveryOptions options;
      options.reRegisterHotKeys = true;
      DeliverNotices(*state, imc, options);
      return FALSE;
    }
    if (action == NI_COMPOSITIONSTR &&
        (index == CPS_COMPLETE || index == CPS_REVERT || index == CPS_CANCEL)) {
      const bool closed = session.CompleteComposition();
      DeliverNotices(*state, imc);
      return closed ? TRUE : FALSE;
    }
    return FALSE;
  });
}
