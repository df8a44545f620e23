/*
 * Handles the messages of the IME UI window. A message that concerns a context first resolves it
 * through FindTarget and is skipped when none is known. Context changes and notifications then go
 * through UiFactsOf and the portable rules to RunUiSteps, while creation, destruction and hot keys
 * act on the module's windows directly.
 */
#include "host/win32/ui_window.h"

#include "host/entry_barrier.h"
#include "host/win32/hot_keys.h"
#include "host/win32/imc_lock.h"
#include "host/win32/imm_api.h"
#include "host/win32/imm_context.h"
#include "host/win32/module_windows.h"
#include "host/win32/ui_steps.h"

namespace kal::host::win32 {

namespace {

// True only when the module's own state was found; imc can be set while state is null.
struct UiTarget {
  HIMC imc = nullptr;
  ImmContext* state = nullptr;
  explicit operator bool() const { return state != nullptr; }
};

// The context the window serves: the one in its slot, else (Wine keeps its own pointer in the
// slot) the context of the focus window.
UiTarget FindTarget(HWND window) {
  UiTarget target;
  target.imc = reinterpret_cast<HIMC>(GetWindowLongPtrW(window, IMMGWLP_IMC));
  target.state = FindImmContext(target.imc);
  if (target.state) return target;
  HWND focus = GetFocus();
  if (!focus) return target;
  target.imc = ImmGetContext(focus);
  // Released at once, since the handle serves only to look up the state and to be locked later.
  if (target.imc) ImmReleaseContext(focus, target.imc);
  target.state = FindImmContext(target.imc);
  return target;
}

void OnSetContext(HWND window, const UiTarget& target, WPARAM active, LPARAM showFlags) {
  ImmContext& state = *target.state;
  // ISC_ flags fit in 32 bits, so the cast drops only the upper half of a 64-bit LPARAM.
  RunUiSteps(window, target.imc, state,
             UiStepsForSetContext(active != 0, static_cast<uint32_t>(showFlags), UiFactsOf(state)));
}

LRESULT OnNotify(HWND window, const UiTarget& target, WPARAM notification) {
  ImmContext& state = *target.state;
  RunUiSteps(window, target.imc, state,
             UiStepsForNotify(static_cast<unsigned>(notification), UiFactsOf(state)));
  return 0;
}

}  // namespace

LRESULT CALLBACK UiWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return kal::host::GuardEntry<LRESULT>(0, [&]() -> LRESULT {
    switch (message) {
      case WM_CREATE:
        if (const UiTarget target = FindTarget(window)) {
          ImcLock context(target.imc);
          if (context) NoteHandles(*target.state, target.imc, *context);
          CreateStatusWindow(*target.state);
        }
        return 0;
      case WM_DESTROY:
        if (const UiTarget target = FindTarget(window)) {
          HideStatusWindow(*target.state);
          DestroyStatusWindow(*target.state);
          DestroySoftKeyboard(*target.state);
          DestroyDictionaryPopup(*target.state);
          DestroyCandidateWindow(*target.state);
        }
        // Stands outside the target check because it needs only the window: hot keys are removed
        // even when the context can no longer be found.
        UnregisterHotKeys(window);
        return 0;
      case WM_IME_SETCONTEXT:
        if (const UiTarget target = FindTarget(window))
          OnSetContext(window, target, wParam, lParam);
        return 0;
      case WM_IME_NOTIFY:
        if (const UiTarget target = FindTarget(window)) {
          return OnNotify(window, target, wParam);
        }
        return 0;
      case WM_IME_SELECT:
        // Zero means that the IME is being deselected. Removal needs no target, but registration
        // does, since the keys come from the context's state.
        if (!wParam) {
          UnregisterHotKeys(window);
        } else if (const UiTarget target = FindTarget(window)) {
          RegisterHotKeys(window, *target.state);
        }
        return 0;
      case WM_HOTKEY:
        if (const UiTarget target = FindTarget(window)) {
          RunHotKey(window, *target.state, target.imc, static_cast<int>(wParam));
        }
        return 0;
      case WM_IME_ENDCOMPOSITION:
        ReleaseCapture();
        return 1;
      case WM_IME_STARTCOMPOSITION:
      case WM_IME_COMPOSITION:
      case WM_IME_CONTROL:
      case WM_IME_COMPOSITIONFULL:
      case WM_IME_REQUEST:
        // Answered here so that these messages do not reach DefWindowProcW.
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  });
}

}  // namespace kal::host::win32
