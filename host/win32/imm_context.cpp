/*
 * Ties each ImmContext to an IMM32 input context by storing a raw pointer in the private block,
 * and checks that pointer against a process-wide list before handing it out. A new state is not
 * listed: AddLiveImmContext must run before the lookups can find it. Taking a state unlists it,
 * clears the block and passes ownership to the caller. The list owns nothing, and one lock guards
 * it.
 */
#include "host/win32/imm_context.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/win32/imc_blocks.h"
#include "host/win32/imc_lock.h"
#include "host/win32/soft_keyboard_host.h"
#include "platform/desktop.h"

namespace kal::host::win32 {

namespace {

// Clipboard, shell and message boxes of the engine; one for the whole process.
platform::Desktop& SystemDesktop() {
  // Built on the first call, with initialization that stays correct when two threads arrive
  // together. Sessions get its raw address.
  static const std::unique_ptr<platform::Desktop> desktop = platform::MakeSystemDesktop();
  return *desktop;
}

// Contexts live on their applications' threads; a process may have several such threads.
SRWLOCK g_liveLock = SRWLOCK_INIT;

// The live list held for a scope, released on every way out (a push_back may throw).
class LiveListWriter {
 public:
  LiveListWriter() { AcquireSRWLockExclusive(&g_liveLock); }
  ~LiveListWriter() { ReleaseSRWLockExclusive(&g_liveLock); }
  LiveListWriter(const LiveListWriter&) = delete;
  LiveListWriter& operator=(const LiveListWriter&) = delete;
};

// Shared hold, so several threads can search at once. SRW locks are not recursive: opening a
// LiveListWriter inside this scope would deadlock.
class LiveListReader {
 public:
  LiveListReader() { AcquireSRWLockShared(&g_liveLock); }
  ~LiveListReader() { ReleaseSRWLockShared(&g_liveLock); }
  LiveListReader(const LiveListReader&) = delete;
  LiveListReader& operator=(const LiveListReader&) = delete;
};
std::vector<ImmContext*>& LiveStates() {
  static std::vector<ImmContext*> states;
  return states;
}

// Takes no lock, so the caller must hold g_liveLock. It compares addresses without dereferencing
// `state`, which lets a stale pointer be tested.
bool IsLive(ImmContext* state) {
  const auto& states = LiveStates();
  return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

void AddLiveImmContext(ImmContext* state) {
  const LiveListWriter lock;
  // Adding a state twice keeps one entry.
  if (!IsLive(state)) LiveStates().push_back(state);
}

void RemoveLiveImmContext(ImmContext* state) {
  const LiveListWriter lock;
  auto& states = LiveStates();
  // Removing a state that is not listed changes nothing.
  states.erase(std::remove(states.begin(), states.end(), state), states.end());
}

ImmContext* FindImmContext(HIMC imc) {
  if (!imc) return nullptr;
  const LiveListReader lock;
  for (ImmContext* state : LiveStates()) {
    if (state->imc == imc) return state;
  }
  return nullptr;
}

ImmContext* FindImmContextOfEngine(const engine::InputContext* context) {
  if (context == nullptr) return nullptr;
  const LiveListReader lock;
  for (ImmContext* state : LiveStates()) {
    if (state->session.Context() == context) return state;
  }
  return nullptr;
}

ImmContext::ImmContext(const SessionSetup& setup) : session(setup) {}
ImmContext::~ImmContext() = default;

std::unique_ptr<ImmContext> CreateImmContext(const engine::HostProfile& profile) {
  SessionSetup setup;
  setup.hostProfile = profile;
  setup.desktop = &SystemDesktop();
  // The system's own input-method hot keys (Ctrl+Space, Shift+Space) arrive as open-status and
  // conversion-mode changes.
  setup.systemImeHotKeys = false;
  auto state = std::make_unique<ImmContext>(setup);
  // Without an engine context the new state is destroyed here, before anything could list it.
  if (!state->session.HasContext()) return nullptr;
  return state;
}

ImmContext* ImmContextOf(const INPUTCONTEXT& context) {
  if (!context.hPrivate || ImmGetIMCCSize(context.hPrivate) < kPrivateBlockSize) return nullptr;
  ImccLock block(context.hPrivate);
  if (!block) return nullptr;
  ImmContext* state = nullptr;
  std::memcpy(&state, block.Bytes(), sizeof(state));
  if (!state) return nullptr;
  const LiveListReader lock;
  // The block may still name a destroyed state, so the pointer is returned only if listed.
  return IsLive(state) ? state : nullptr;
}

std::unique_ptr<ImmContext> TakeImmContext(INPUTCONTEXT& context) {
  // A stale pointer arrives here as null, so `owned` never deletes a state that is already gone.
  std::unique_ptr<ImmContext> owned(ImmContextOf(context));
  if (owned) {
    RemoveLiveImmContext(owned.get());
    SetImmContextOf(context, nullptr);
  }
  return owned;
}

bool SetImmContextOf(INPUTCONTEXT& context, ImmContext* state) {
  if (!context.hPrivate || ImmGetIMCCSize(context.hPrivate) < kPrivateBlockSize) return false;
  ImccLock block(context.hPrivate);
  if (!block) return false;
  // Copies the pointer value only, no ownership; a null `state` empties the slot.
  std::memcpy(block.Bytes(), &state, sizeof(state));
  return true;
}

void NoteHandles(ImmContext& state, HIMC imc, const INPUTCONTEXT& context) {
  state.imc = imc;
  state.applicationWindow = context.hWnd;
}

void FollowConversionMode(ImmContext& state, const INPUTCONTEXT& context) {
  if (!state.session.Context()) return;
  const uint32_t mode = context.fdwConversion;
  if (mode != state.session.ConversionMode()) state.session.SetConversionMode(mode);
}

}  // namespace kal::host::win32
