#include "host/win32/message_queue.h"

#include "host/win32/imc_lock.h"

namespace kal::host::win32 {

namespace {
constexpr DWORD kMaxQueuedMessages = 4096;
}  // namespace

bool QueueImeMessage(HIMC imc, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    ImcLock context(imc);
    if (!context || !IsWindow(context->hWnd)) return false;
    DWORD count = context->dwNumMsgBuf;
    HIMCC buffer = context->hMsgBuf;
    if (!buffer) count = 0;
    // The system empties the buffer at every delivery; a count this large is not a count.
    if (count >= kMaxQueuedMessages) return false;
    const DWORD size = (count + 1) * static_cast<DWORD>(sizeof(TRANSMSG));
    HIMCC grown = buffer ? ImmReSizeIMCC(buffer, size) : ImmCreateIMCC(size);
    // A failed resize leaves the old buffer valid and still ours.
    if (!grown) return false;
    context->hMsgBuf = grown;
    ImccLock messages(grown);
    if (!messages) return false;
    TRANSMSG* slot = messages.As<TRANSMSG>() + count;
    slot->message = message;
    slot->wParam = wParam;
    slot->lParam = lParam;
    context->dwNumMsgBuf = count + 1;
  }
  // Unlocked first: the application may lock the context while it handles the message.
  ImmGenerateMessage(imc);
  return true;
}

}  // namespace kal::host::win32
