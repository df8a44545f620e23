// ImeProcessKey decides whether the input method takes a key; ImeToAsciiEx performs a taken
// key. Both hand the key to the host session and turn what it reports into messages.
#include "host/entry_barrier.h"
#include "host/win32/imc_lock.h"
#include "host/win32/imm_context.h"
#include "host/win32/key_input.h"
#include "host/win32/notice_delivery.h"

namespace kal::host::win32 {

namespace {

DeliveryOptions OptionsForKey(const KeyEvent& event) {
  DeliveryOptions options;
  // Caps Lock switches the punctuation, or had its system state restored: the status shown
  // for the open state changes.
  if (event.virtualKey == vk::kCapsLock) options.conversionNotification = IMN_SETOPENSTATUS;
  return options;
}

// Marks the context while a key is performed; the mark goes whichever way the key leaves.
class KeyBeingProcessed {
 public:
  explicit KeyBeingProcessed(ImmContext& state) : state_(state) {
    state_.windowState |= window_state::kKeyBeingProcessed;
  }
  ~KeyBeingProcessed() { state_.windowState &= ~window_state::kKeyBeingProcessed; }
  KeyBeingProcessed(const KeyBeingProcessed&) = delete;
  KeyBeingProcessed& operator=(const KeyBeingProcessed&) = delete;

 private:
  ImmContext& state_;
};

}  // namespace

}  // namespace kal::host::win32

extern "C" BOOL WINAPI ImeProcessKey(HIMC imc, UINT virtualKey, LPARAM lParam,
                                     CONST LPBYTE /*keyState*/) {
  return kal::host::GuardEntry<BOOL>(FALSE, [&]() -> BOOL {
    using namespace kal::host::win32;
    ImcLock context(imc);
    if (!context) return FALSE;
    ImmContext* state = ImmContextOf(*context);
    if (!state) return FALSE;
    NoteHandles(*state, imc, *context);
    FollowConversionMode(*state, *context);
    const kal::host::KeyEvent event = KeyEventFromMessage(virtualKey, lParam);
    // The decision rests on the live key states, not on the array IMM32 passes.
    const bool taken = state->session.TestKey(event, LiveModifiers(), KeyTime());
    DeliverNotices(*state, imc, OptionsForKey(event));
    return taken ? TRUE : FALSE;
  });
}

extern "C" UINT WINAPI ImeToAsciiEx(UINT virtualKey, UINT scanCode, CONST LPBYTE keyState,
                                    LPTRANSMSGLIST /*messages*/, UINT /*state*/, HIMC imc) {
  return kal::host::GuardEntry<UINT>(0, [&]() -> UINT {
    using namespace kal::host::win32;
    ImcLock context(imc);
    if (!context) return 0;
    ImmContext* state = ImmContextOf(*context);
    if (!state) return 0;
    NoteHandles(*state, imc, *context);
    const kal::host::KeyEvent event = KeyEventFromTranslation(virtualKey, scanCode);
    const KeyBeingProcessed processing(*state);
    state->session.PerformKey(event, ModifiersFromKeyState(keyState));
    DeliverNotices(*state, imc, OptionsForKey(event));
    // Every message went through the context's message buffer.
    return 0;
  });
}
