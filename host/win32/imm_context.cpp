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
  static const std::unique_ptr<platform::Desktop> desktop = platform::MakeSystemDesktop();
  return *desktop;
}

// Contexts live on their applications' threads; a process may have several such threads.
SRWLOCK g_liveLock = SRWLOCK_INIT;
std::vector<ImmContext*>& LiveStates() {
  static std::vector<ImmContext*> states;
  return states;
}

bool IsLive(ImmContext* state) {
  const auto& states = LiveStates();
  return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

void AddLiveImmContext(ImmContext* state) {
  AcquireSRWLockExclusive(&g_liveLock);
  if (!IsLive(state)) LiveStates().push_back(state);
  ReleaseSRWLockExclusive(&g_liveLock);
}

void RemoveLiveImmContext(ImmContext* state) {
  AcquireSRWLockExclusive(&g_liveLock);
  auto& states = LiveStates();
  states.erase(std::remove(states.begin(), states.end(), state), states.end());
  ReleaseSRWLockExclusive(&g_liveLock);
}

ImmContext* FindImmContext(HIMC imc) {
  if (!imc) return nullptr;
  ImmContext* found = nullptr;
  AcquireSRWLockShared(&g_liveLock);
  for (ImmContext* state : LiveStates()) {
    if (state->imc == imc) {
      found = state;
      break;
    }
  }
  ReleaseSRWLockShared(&g_liveLock);
  return found;
}

ImmContext::ImmContext(const SessionSetup& setup) : session(setup) {}
ImmContext::~ImmContext() = default;

std::unique_ptr<ImmContext> CreateImmContext() {
  SessionSetup setup;
  setup.desktop = &SystemDesktop();
  // The system's own input-method hot keys (Ctrl+Space, Shift+Space) arrive as open-status and
  // conversion-mode changes.
  setup.systemImeHotKeys = false;
  auto state = std::make_unique<ImmContext>(setup);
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
  AcquireSRWLockShared(&g_liveLock);
  const bool live = IsLive(state);
  ReleaseSRWLockShared(&g_liveLock);
  return live ? state : nullptr;
}

bool SetImmContextOf(INPUTCONTEXT& context, ImmContext* state) {
  if (!context.hPrivate || ImmGetIMCCSize(context.hPrivate) < kPrivateBlockSize) return false;
  ImccLock block(context.hPrivate);
  if (!block) return false;
  std::memcpy(block.Bytes(), &state, sizeof(state));
  return true;
}

void NoteHandles(ImmContext& state, HIMC imc, const INPUTCONTEXT& context) {
  state.imc = imc;
  state.applicationWindow = context.hWnd;
  if (engine::InputContext* engineContext = state.session.Context()) {
    engineContext->inputContextHandle = imc;
    engineContext->applicationWindow = context.hWnd;
  }
}

void FollowConversionMode(ImmContext& state, const INPUTCONTEXT& context) {
  if (!state.session.Context()) return;
  const uint32_t mode = context.fdwConversion;
  if (mode != state.session.ConversionMode()) state.session.SetConversionMode(mode);
}

}  // namespace kal::host::win32
