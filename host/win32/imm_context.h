// The module's state of one IMM32 input context: the host session (which owns the engine's
// InputContext) and what the IMM32 side keeps beside it. The context's private block holds a
// pointer to it.
#pragma once

#include <cstdint>
#include <memory>

#include "host/host_session.h"
#include "host/win32/imm_api.h"

namespace kal::host {
class CommandHost;  // host/command_dispatcher.h
}

namespace kal::host::win32 {

struct CandidateWindowHost;  // host/win32/candidate_window_host.cpp
struct StatusWindowHost;     // host/win32/status_window_host.cpp
struct DictionaryPopupHost;  // host/win32/dictionary_popup_host.cpp

// Bits of ImmContext::windowState.
namespace window_state {
inline constexpr uint32_t kCandidateWindowWanted = 0x1;
inline constexpr uint32_t kCaretPositionKnown = 0x100;
inline constexpr uint32_t kCompositionClosed = 0x10000000;
inline constexpr uint32_t kKeyBeingProcessed = 0x80000000;
}  // namespace window_state

class ImmSoftKeyboard;  // host/win32/soft_keyboard_host.h

struct ImmContext {
  explicit ImmContext(const SessionSetup& setup);
  ~ImmContext();
  ImmContext(const ImmContext&) = delete;
  ImmContext& operator=(const ImmContext&) = delete;

  HostSession session;
  HIMC imc = nullptr;
  HWND applicationWindow = nullptr;
  // Whether the application has been told that a composition is open (between the start and
  // the end of a composition).
  bool compositionShown = false;
  uint32_t windowState = 0;
  // False while the active application draws the candidates itself (WM_IME_SETCONTEXT without
  // the candidate-window bits): the module's candidate window stays hidden.
  bool candidatesAllowed = true;
  // Where the candidate window goes: the caret point (screen coordinates) and the caret box
  // below which the window is placed.
  POINT caretPoint{};
  // With an excluded area (CFS_EXCLUDE) its top and height, below which the window goes; a
  // height of 0 when the caret came from elsewhere.
  int caretTop = 0;
  int caretHeight = 0;
  SIZE caretBox{};
  // The soft keyboard's window, made on first use.
  std::unique_ptr<ImmSoftKeyboard> softKeyboard;
  // The candidate window with its skin, made on first use.
  std::shared_ptr<CandidateWindowHost> candidateWindow;
  // The status bar, made with the UI window.
  std::shared_ptr<StatusWindowHost> statusWindow;
  // The dictionary popup, made on the first hover over a candidate.
  std::shared_ptr<DictionaryPopupHost> dictionaryPopup;
  // Set when the text service owns this state (it has no input context): the windows' commands
  // and menus run with its command host, and the candidate window draws the TSF layouts.
  CommandHost* textServiceCommands = nullptr;
};

// A new state whose engine context could be created; null otherwise (the context stays inert).
std::unique_ptr<ImmContext> CreateImmContext(
    const engine::HostProfile& profile = engine::kImmHostProfile);

// The live states of the process: a pointer read from a private block, or a context handle
// found in a window, is used only while it names a state that exists.
void AddLiveImmContext(ImmContext* state);
void RemoveLiveImmContext(ImmContext* state);
// The live state of the input context `imc` (as last noted by an entry point), or null.
ImmContext* FindImmContext(HIMC imc);
// The live state whose session drives the engine context, or null.
ImmContext* FindImmContextOfEngine(const engine::InputContext* context);

// The live state named by the context's private block; null when there is none.
ImmContext* ImmContextOf(const INPUTCONTEXT& context);
// Stores the pointer; false when the private block cannot take it.
bool SetImmContextOf(INPUTCONTEXT& context, ImmContext* state);
// Takes the live state out of the context (and out of the live list): the caller owns it.
std::unique_ptr<ImmContext> TakeImmContext(INPUTCONTEXT& context);

// Refreshes the handles at an entry point.
void NoteHandles(ImmContext& state, HIMC imc, const INPUTCONTEXT& context);

// The conversion mode may have been set behind the module's back (ImmSetConversionStatus): the
// session's mode flags follow the context's mode.
void FollowConversionMode(ImmContext& state, const INPUTCONTEXT& context);

}  // namespace kal::host::win32
