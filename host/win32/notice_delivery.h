// Turns what the host session reports after an entry call into the application's side of
// IMM32: the composition and candidate blocks and the queued WM_IME_* messages, in the standard
// sequences (opening, composition update, candidate update, commit, close).
#pragma once

#include <string>
#include <vector>

#include "host/win32/imm_api.h"
#include "host/win32/imm_context.h"

namespace kal::host::win32 {

struct DeliveryOptions {
  // The notification that reports a changed conversion mode.
  WPARAM conversionNotification = IMN_SETCONVERSIONMODE;
  // Also ask the UI window to register its hot keys again after a mode change.
  bool reRegisterHotKeys = false;
};

// Private WM_IME_NOTIFY codes between the module and its UI window.
inline constexpr WPARAM kNotifyStatusWindow = 0x100;  // show or hide the status window
inline constexpr WPARAM kNotifyCaret = 0x200;         // read the caret position again
inline constexpr WPARAM kNotifyClosed = 0x300;        // the composition was closed
inline constexpr WPARAM kNotifyHotKeys = 0x400;       // register the hot keys again

// One notice with its text and keys, kept past the session's next entry call.
struct NoticeRecord {
  NoticeKind kind;
  std::u16string text;
  std::vector<platform::KeyStroke> keys;
};
std::vector<NoticeRecord> CopyNotices(const HostSession& session);

// Delivers the notices of the session's last entry call. The notices are copied first: the
// application handles each message before the next is queued and may call back into the module.
void DeliverNotices(ImmContext& state, HIMC imc, const DeliveryOptions& options = {});

}  // namespace kal::host::win32
