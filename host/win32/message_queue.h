// Messages for the application go through the input context's message buffer: appended there
// and delivered at once with ImmGenerateMessage, one at a time, so that the application reads
// the blocks as they are when each message arrives. (ImeToAsciiEx never hands messages back in
// the caller's list.)
#pragma once

#include "host/win32/imm_api.h"

namespace kal::host::win32 {

// Appends one message and has the system deliver the buffer. Nothing happens when the context
// cannot be locked or its window is gone; when the buffer cannot grow the message is dropped and
// the buffer kept as it was. Returns whether the message was queued.
bool QueueImeMessage(HIMC imc, UINT message, WPARAM wParam, LPARAM lParam);

inline bool QueueImeNotify(HIMC imc, WPARAM notification, LPARAM lParam = 0) {
  return QueueImeMessage(imc, WM_IME_NOTIFY, notification, lParam);
}

}  // namespace kal::host::win32
