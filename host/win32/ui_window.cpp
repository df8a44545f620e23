#include "host/win32/ui_window.h"

#include "engine/context_resources.h"
#include "host/entry_barrier.h"
#include "host/win32/caret_position.h"
#include "host/win32/hot_keys.h"
#include "host/win32/imc_lock.h"
#include "host/win32/imm_api.h"
#include "host/win32/imm_context.h"
#include "host/win32/module_windows.h"
#include "host/win32/notice_delivery.h"
#include "settings/settings_layout.h"

namespace kal::host::win32 {

namespace {

namespace options = settings::layout::options;

// Once the status window has been opened in this process, mode changes refresh it.
bool g_statusWindowOpened = false;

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
  if (target.imc) ImmReleaseContext(focus, target.imc);
  target.state = FindImmContext(target.imc);
  return target;
}

bool SettingsHideStatusWindow(const ImmContext& state) {
  const engine::InputContext* context = state.session.Context();
  return context &&
         engine::Ime(*context).Has(settings::ime_field::kOptions, options::kHideStatusWindow);
}

void ShowOrHideStatusWindow(ImmContext& state) {
  if (SettingsHideStatusWindow(state)) {
    HideStatusWindow(state);
  } else {
    ShowStatusWindow(state);
  }
}

void FollowModes(const UiTarget& target) {
  ImcLock context(target.imc);
  if (!context) return;
  // Only the mode flags follow; the application already knows the mode.
  FollowConversionMode(*target.state, *context);
}

void ReadCaret(const UiTarget& target) {
  ImcLock context(target.imc);
  if (context) ReadCaretPosition(*target.state, *context);
}

void OnSetContext(HWND window, const UiTarget& target, bool active) {
  ImmContext& state = *target.state;
  if (active) {
    if (g_statusWindowOpened) {
      FollowModes(target);
      RefreshStatusWindow(state);
    }
    RegisterHotKeys(window, state);
    // Catches up with tables that another process has grown meanwhile.
    state.session.Activate(true);
    DeliverNotices(state, target.imc);
  } else {
    HideStatusWindow(state);
    state.session.Activate(false);
    DeliverNotices(state, target.imc);
    UnregisterHotKeys(window);
  }
}

LRESULT OnNotify(HWND window, const UiTarget& target, WPARAM notification, LPARAM lParam) {
  ImmContext& state = *target.state;
  const bool keyBeingProcessed = (state.windowState & window_state::kKeyBeingProcessed) != 0;
  switch (notification) {
    case IMN_OPENSTATUSWINDOW:
      if (!SettingsHideStatusWindow(state)) {
        g_statusWindowOpened = true;
        CreateStatusWindow(state);
        ShowStatusWindow(state);
        break;
      }
      HideStatusWindow(state);
      break;
    case IMN_CLOSESTATUSWINDOW:
      HideStatusWindow(state);
      break;
    case IMN_OPENCANDIDATE:
    case IMN_CHANGECANDIDATE:
      state.windowState |= window_state::kCandidateWindowWanted;
      break;
    case IMN_CLOSECANDIDATE: {
      const engine::InputContext* context = state.session.Context();
      if (context && context->candidates.onPage == 0 && context->compositionLength == 0) {
        state.windowState &= ~window_state::kCandidateWindowWanted;
      }
      break;
    }
    case IMN_SETCONVERSIONMODE:
    case IMN_SETSENTENCEMODE:
    case IMN_SETOPENSTATUS:
      FollowModes(target);
      if (g_statusWindowOpened) {
        if (SettingsHideStatusWindow(state)) {
          HideStatusWindow(state);
        } else {
          RefreshStatusWindow(state);
          RefreshCandidateWindow(state);
        }
      }
      break;
    case IMN_SETCANDIDATEPOS:
    case IMN_SETCOMPOSITIONWINDOW:
      state.windowState |= window_state::kCandidateWindowWanted;
      if (!keyBeingProcessed && state.compositionShown) {
        ReadCaret(target);
        if (notification == IMN_SETCOMPOSITIONWINDOW ||
            (state.caretPoint.x > 0 && state.caretPoint.y > 0)) {
          ShowCandidateWindow(state);
        }
      }
      break;
    case IMN_SETCOMPOSITIONFONT: {
      ImcLock context(target.imc);
      if (context) ReadCaretBox(state, *context);
      break;
    }
    case IMN_SETSTATUSWINDOWPOS:
      if (!keyBeingProcessed) ShowOrHideStatusWindow(state);
      break;
    case kNotifyStatusWindow:
      ShowOrHideStatusWindow(state);
      break;
    case kNotifyCaret:
      ReadCaret(target);
      // The window follows the caret the application reports after an update.
      if (state.compositionShown) ShowCandidateWindow(state);
      break;
    case kNotifyClosed:
      state.windowState |= window_state::kCompositionClosed;
      break;
    case kNotifyHotKeys:
      RegisterHotKeys(window, state);
      break;
    default:
      break;
  }
  (void)lParam;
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
        UnregisterHotKeys(window);
        return 0;
      case WM_IME_SETCONTEXT:
        if (const UiTarget target = FindTarget(window)) OnSetContext(window, target, wParam != 0);
        return 0;
      case WM_IME_NOTIFY:
        if (const UiTarget target = FindTarget(window)) {
          return OnNotify(window, target, wParam, lParam);
        }
        return 0;
      case WM_IME_SELECT:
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
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  });
}

}  // namespace kal::host::win32
