// What the IME UI window does for the messages IMM32 sends it, decided from plain facts: which
// of the module's windows to create, show, hide or refresh for each notification, and where
// the caret is taken from. The Windows side (host/win32/ui_window.cpp) only carries the steps
// out, in the order of the bits below.
#pragma once

#include <cstdint>

namespace kal::host {

// WM_IME_NOTIFY codes: the system's (their IMM32 values) and the module's private ones.
namespace ime_notify {
inline constexpr unsigned kCloseStatusWindow = 0x1;
inline constexpr unsigned kOpenStatusWindow = 0x2;
inline constexpr unsigned kChangeCandidate = 0x3;
inline constexpr unsigned kCloseCandidate = 0x4;
inline constexpr unsigned kOpenCandidate = 0x5;
inline constexpr unsigned kSetConversionMode = 0x6;
inline constexpr unsigned kSetSentenceMode = 0x7;
inline constexpr unsigned kSetOpenStatus = 0x8;
inline constexpr unsigned kSetCandidatePos = 0x9;
inline constexpr unsigned kSetCompositionFont = 0xA;
inline constexpr unsigned kSetCompositionWindow = 0xB;
inline constexpr unsigned kSetStatusWindowPos = 0xC;
inline constexpr unsigned kGuideline = 0xD;
inline constexpr unsigned kPrivate = 0xE;
inline constexpr unsigned kStatusWindow = 0x100;  // show or hide the status window
inline constexpr unsigned kCaret = 0x200;         // read the caret position again
inline constexpr unsigned kClosed = 0x300;        // the composition was closed
inline constexpr unsigned kHotKeys = 0x400;       // register the hot keys again
}  // namespace ime_notify

// The lParam bits of WM_IME_SETCONTEXT that let the IME show its own windows.
namespace set_context {
inline constexpr uint32_t kShowCandidateWindows = 0x0000000F;  // ISC_SHOWUICANDIDATEWINDOW << 0..3
inline constexpr uint32_t kShowGuideline = 0x40000000;
inline constexpr uint32_t kShowComposition = 0x80000000;
}  // namespace set_context

// What the window knows when a message arrives.
struct UiWindowFacts {
  bool hideStatusBySettings = false;  // "隐藏状态条窗口"
  bool statusWindowOpened = false;    // opened once in this process
  bool keyBeingProcessed = false;
  bool compositionOpen = false;  // the application has been told of an open composition
  bool hasCandidates = false;
  bool hasComposition = false;  // composition text
};

// The steps, carried out in this order.
namespace ui_step {
inline constexpr uint32_t kFollowModes = 1u << 0;  // mode flags from the conversion mode
inline constexpr uint32_t kNoteStatusOpened = 1u << 1;
inline constexpr uint32_t kCreateStatus = 1u << 2;
inline constexpr uint32_t kShowStatus = 1u << 3;
inline constexpr uint32_t kHideStatus = 1u << 4;
inline constexpr uint32_t kRefreshStatus = 1u << 5;
inline constexpr uint32_t kWantCandidates = 1u << 6;  // set "candidate window wanted"
inline constexpr uint32_t kUnwantCandidates = 1u << 7;
inline constexpr uint32_t kAllowCandidates = 1u << 8;  // the application lets us draw them
inline constexpr uint32_t kForbidCandidates = 1u << 9;
inline constexpr uint32_t kReadCaret = 1u << 10;
inline constexpr uint32_t kReadCaretBox = 1u << 11;
inline constexpr uint32_t kShowCandidates = 1u << 12;
// Shown only when the caret just read lies at a positive point on both axes.
inline constexpr uint32_t kShowCandidatesAtPositiveCaret = 1u << 13;
inline constexpr uint32_t kRefreshCandidates = 1u << 14;
inline constexpr uint32_t kHideCandidates = 1u << 15;
inline constexpr uint32_t kMarkClosed = 1u << 16;  // the composition-closed bit
inline constexpr uint32_t kActivate = 1u << 17;    // catch up with grown tables
inline constexpr uint32_t kDeactivate = 1u << 18;  // close the composition with its end
inline constexpr uint32_t kFollowSoftKeyboard = 1u << 19;
inline constexpr uint32_t kHideSoftKeyboard = 1u << 20;
inline constexpr uint32_t kRegisterHotKeys = 1u << 21;
inline constexpr uint32_t kUnregisterHotKeys = 1u << 22;
}  // namespace ui_step

// WM_IME_NOTIFY with `code`.
uint32_t UiStepsForNotify(unsigned code, const UiWindowFacts& facts);

// WM_IME_SETCONTEXT: `active` from wParam, `showFlags` from lParam.
uint32_t UiStepsForSetContext(bool active, uint32_t showFlags, const UiWindowFacts& facts);

// Where the caret is read from, by the context's candidate and composition forms.
enum class CaretSource : uint8_t {
  Fixed,
  CandidateForm,
  CandidateExclude,
  CompositionForm,
  System
};

// Form styles (the IMM32 CFS_ values).
namespace form_style {
inline constexpr uint32_t kRect = 0x1;
inline constexpr uint32_t kPoint = 0x2;
inline constexpr uint32_t kForcePosition = 0x20;
inline constexpr uint32_t kCandidatePos = 0x40;
inline constexpr uint32_t kExclude = 0x80;
}  // namespace form_style

CaretSource ChooseCaretSource(bool fixedBySettings, uint32_t candidateStyle,
                              uint32_t compositionStyle);

}  // namespace kal::host
