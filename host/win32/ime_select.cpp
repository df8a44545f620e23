// ImeSelect: the input method is selected for an input context (its blocks are laid out and its
// state created) or deselected (the state is saved and freed).
#include <cstring>
#include <memory>

#include "engine/context_resources.h"
#include "host/entry_barrier.h"
#include "host/win32/candidate_window_host.h"
#include "host/win32/imc_blocks.h"
#include "host/win32/imc_lock.h"
#include "host/win32/imm_context.h"
#include "host/win32/notice_delivery.h"
#include "settings/settings_layout.h"

namespace kal::host::win32 {

namespace {

namespace features = settings::layout::features;

// Sizes a block and lays it out; false when selection has to stop.
template <class Init>
bool PrepareBlock(HIMCC& block, DWORD size, Init init) {
  const bool sized = EnsureBlockSize(block, size);
  if (block && ImmGetIMCCSize(block) >= size) {
    ImccLock bytes(block);
    if (!bytes) return false;
    init(bytes.Bytes());
  }
  return sized;
}

bool Select(HIMC imc, INPUTCONTEXT& context) {
  // A second selection without a deselection between starts afresh.
  TakeImmContext(context).reset();
  if (!PrepareBlock(context.hCompStr, kCompositionBlockSize, InitCompositionBlock) ||
      !PrepareBlock(context.hCandInfo, kCandidateBlockSize, InitCandidateBlock) ||
      !PrepareBlock(context.hPrivate, kPrivateBlockSize,
                    [](BYTE* bytes) { std::memset(bytes, 0, kPrivateBlockSize); })) {
    return false;
  }
  // A context whose engine cannot be created keeps a null pointer and stays inert.
  std::unique_ptr<ImmContext> created = CreateImmContext();
  if (!created) return true;
  ImmContext* state = created.get();
  // Live first: the private block names only states that the live list knows, and a failure
  // on the way leaves neither a pointer nor a leak behind.
  AddLiveImmContext(state);
  if (!SetImmContextOf(context, state)) {
    RemoveLiveImmContext(state);
    return false;
  }
  created.release();  // owned through the private block until Deselect takes it back
  NoteHandles(*state, imc, context);
  LoadCandidateSkin(*state);

  HostSession& session = state->session;
  if (engine::Ime(*session.Context())
          .Has(settings::ime_field::kFeatures, features::kCustomInitialMode)) {
    // The session has taken the saved modes; the context shows them.
    context.fdwConversion = session.ConversionMode();
    context.fdwSentence = session.SentenceMode();
    context.fOpen = session.OpenStatus() ? TRUE : FALSE;
  } else {
    context.fOpen = TRUE;
    session.SetConversionMode(context.fdwConversion);
  }
  return true;
}

// Frees the context's state on every way out of a deselection, after the application has
// been told what closed.
class FreedAtExit {
 public:
  explicit FreedAtExit(INPUTCONTEXT& context) : context_(context) {}
  ~FreedAtExit() { TakeImmContext(context_).reset(); }
  FreedAtExit(const FreedAtExit&) = delete;
  FreedAtExit& operator=(const FreedAtExit&) = delete;

 private:
  INPUTCONTEXT& context_;
};

void Deselect(HIMC imc, INPUTCONTEXT& context) {
  ImmContext* state = ImmContextOf(context);
  if (!state) return;
  const FreedAtExit freed(context);
  NoteHandles(*state, imc, context);
  HostSession& session = state->session;
  // What the user last chose is what gets saved.
  session.SetConversionMode(context.fdwConversion);
  session.SetSentenceMode(context.fdwSentence);
  ImmSetConversionStatus(imc, context.fdwConversion & ~IME_CMODE_NOCONVERSION, context.fdwSentence);
  // Keeps the composition for "<last.2>", saves the state and closes the composition.
  session.Deselect();
  DeliverNotices(*state, imc);
}

}  // namespace

}  // namespace kal::host::win32

extern "C" BOOL WINAPI ImeSelect(HIMC imc, BOOL select) {
  return kal::host::GuardEntry<BOOL>(FALSE, [&]() -> BOOL {
    using namespace kal::host::win32;
    ImcLock context(imc);
    if (!context) return FALSE;
    if (!select) {
      Deselect(imc, *context);
      return TRUE;
    }
    // IMM32 drops an input context whose selection reports failure, so only a context without
    // usable blocks reports it.
    return Select(imc, *context) ? TRUE : FALSE;
  });
}
