#include "host/win32/notice_delivery.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/win32/imc_blocks.h"
#include "host/win32/imc_lock.h"
#include "host/win32/key_injection.h"
#include "host/win32/message_queue.h"
#include "host/win32/module_windows.h"

namespace kal::host::win32 {

namespace {

// Flags of the composition messages: every composition and reading part with the cursor and
// delta start; with the result string and its clauses for a commit.
constexpr LPARAM kCompositionFlags = GCS_COMPREADSTR | GCS_COMPREADATTR | GCS_COMPREADCLAUSE |
                                     GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE | GCS_CURSORPOS |
                                     GCS_DELTASTART;
constexpr LPARAM kResultFlags = kCompositionFlags | GCS_RESULTSTR | GCS_RESULTCLAUSE;
static_assert(kCompositionFlags == 0x1BF && kResultFlags == 0x19BF);
constexpr LPARAM kFirstCandidateList = 1;

}  // namespace

std::vector<NoticeRecord> CopyNotices(const HostSession& session) {
  std::vector<NoticeRecord> records;
  for (const Notice& notice : session.Notices()) {
    const auto text = session.NoticeText(notice);
    const auto keys = session.NoticeKeys(notice);
    records.push_back(NoticeRecord{notice.kind, std::u16string(text),
                                   std::vector<platform::KeyStroke>(keys.begin(), keys.end())});
  }
  return records;
}

namespace {

// Runs `write` on the context's composition block when it has the size the module gave it.
template <class Write>
void WithCompositionBlock(HIMC imc, Write write) {
  ImcLock context(imc);
  if (!context || ImmGetIMCCSize(context->hCompStr) < kCompositionBlockSize) return;
  ImccLock block(context->hCompStr);
  if (block) write(block.Bytes());
}

template <class Write>
void WithCandidateBlock(HIMC imc, Write write) {
  ImcLock context(imc);
  if (!context || ImmGetIMCCSize(context->hCandInfo) < kCandidateBlockSize) return;
  ImccLock block(context->hCandInfo);
  if (block) write(block.Bytes());
}

void Opening(ImmContext& state, HIMC imc) {
  // An application that missed the end of an earlier composition gets it before the start.
  QueueImeMessage(imc, WM_IME_ENDCOMPOSITION, 0, 0);
  QueueImeMessage(imc, WM_IME_STARTCOMPOSITION, 0, 0);
  state.compositionShown = true;
  state.windowState &= ~window_state::kCompositionClosed;
}

void CompositionUpdate(ImmContext& state, HIMC imc) {
  const engine::InputContext* c = state.session.Context();
  if (!c) return;
  WithCompositionBlock(imc, [&](BYTE* block) {
    WriteComposition(
        block,
        std::u16string_view(c->code.units, static_cast<size_t>(std::clamp(c->code.length, 0,
                                                                          engine::kMaxCodeUnits))),
        std::u16string_view(
            c->composition.units,
            static_cast<size_t>(std::clamp(c->composition.length, 0, engine::kMaxTextUnits))),
        c->composition.cursor);
  });
  QueueImeMessage(imc, WM_IME_COMPOSITION, 0, kCompositionFlags);
}

void CandidateUpdate(ImmContext& state, HIMC imc, NoticeKind kind) {
  const engine::InputContext* c = state.session.Context();
  if (!c) return;
  const bool shown = kind != NoticeKind::CandidatesClosed && c->candidates.onPage > 0;
  WithCandidateBlock(imc, [&](BYTE* block) {
    if (shown) {
      WriteCandidates(block, c->candidates);
    } else {
      ClearCandidates(block);
    }
  });
  if (kind == NoticeKind::CandidatesOpened) {
    QueueImeNotify(imc, IMN_OPENCANDIDATE, kFirstCandidateList);
  }
  QueueImeNotify(imc, shown ? IMN_CHANGECANDIDATE : IMN_CLOSECANDIDATE, kFirstCandidateList);
  QueueImeNotify(imc, kNotifyCaret);
  ShowCandidateWindow(state);
}

void Commit(ImmContext& state, HIMC imc, std::u16string_view text) {
  WithCompositionBlock(imc, [&](BYTE* block) { WriteResult(block, text); });
  // While the application takes the result the composition does not count as open.
  const bool wasShown = state.compositionShown;
  state.compositionShown = false;
  QueueImeMessage(imc, WM_IME_COMPOSITION, 0, kResultFlags);
  state.compositionShown = wasShown;
}

void Close(ImmContext& state, HIMC imc) {
  DestroyDictionaryPopup(state);
  DestroyCandidateWindow(state);
  WithCompositionBlock(imc, [](BYTE* block) { ClearComposition(block); });
  WithCandidateBlock(imc, [](BYTE* block) { ClearCandidates(block); });
  if (state.compositionShown) {
    QueueImeMessage(imc, WM_IME_COMPOSITION, 0, kCompositionFlags);
    QueueImeNotify(imc, kNotifyClosed);
    QueueImeNotify(imc, IMN_CLOSECANDIDATE, kFirstCandidateList);
    state.compositionShown = false;
  }
  QueueImeMessage(imc, WM_IME_ENDCOMPOSITION, 0, 0);
}

void ConversionModeChanged(ImmContext& state, HIMC imc, const DeliveryOptions& options) {
  {
    ImcLock context(imc);
    if (!context) return;
    context->fdwConversion = state.session.ConversionMode();
  }
  QueueImeNotify(imc, options.conversionNotification);
  if (options.reRegisterHotKeys) QueueImeNotify(imc, kNotifyHotKeys);
}

}  // namespace

void DeliverNotices(ImmContext& state, HIMC imc, const DeliveryOptions& options) {
  const std::vector<NoticeRecord> notices = CopyNotices(state.session);
  // A start directly followed by a result is a commit of its own (the replacement text of an
  // erase): start, result, end, without opening a composition.
  bool bareStart = false;
  for (size_t i = 0; i < notices.size(); ++i) {
    const NoticeRecord& notice = notices[i];
    const NoticeKind next = i + 1 < notices.size() ? notices[i + 1].kind : notice.kind;
    switch (notice.kind) {
      case NoticeKind::CompositionStarted:
        if (state.compositionShown || next == NoticeKind::Result) {
          // Association candidates keep the composition open: only the start is repeated.
          QueueImeMessage(imc, WM_IME_STARTCOMPOSITION, 0, 0);
          bareStart = !state.compositionShown;
        } else {
          Opening(state, imc);
        }
        break;
      case NoticeKind::CompositionChanged:
        if (state.compositionShown) CompositionUpdate(state, imc);
        break;
      case NoticeKind::CandidatesOpened:
      case NoticeKind::CandidatesChanged:
        CandidateUpdate(state, imc, notice.kind);
        break;
      case NoticeKind::CandidatesClosed:
        // Closing the composition closes the list as well.
        if (next != NoticeKind::CompositionEnded) CandidateUpdate(state, imc, notice.kind);
        break;
      case NoticeKind::Result:
        if (state.compositionShown || bareStart) {
          Commit(state, imc, notice.text);
        } else {
          // Text without a composition (punctuation, a repeated output) still comes framed by
          // a start and an end, so that the application inserts it at its caret.
          QueueImeMessage(imc, WM_IME_STARTCOMPOSITION, 0, 0);
          Commit(state, imc, notice.text);
          QueueImeMessage(imc, WM_IME_ENDCOMPOSITION, 0, 0);
        }
        break;
      case NoticeKind::CompositionEnded:
        if (state.compositionShown) {
          Close(state, imc);
        } else if (bareStart) {
          QueueImeMessage(imc, WM_IME_ENDCOMPOSITION, 0, 0);
        }
        bareStart = false;
        break;
      case NoticeKind::ConversionModeChanged:
        ConversionModeChanged(state, imc, options);
        break;
      case NoticeKind::InjectKeys:
        InjectKeyStrokes(notice.keys);
        break;
      case NoticeKind::WindowsChanged:
        RefreshStatusWindow(state);
        RefreshCandidateWindow(state);
        FollowSoftKeyboard(state);
        break;
    }
  }
}

}  // namespace kal::host::win32
