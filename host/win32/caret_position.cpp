/*
 * Works out where the caret of an IMM32 context is on the screen and how large a box belongs to
 * it, and leaves both in the ImmContext for the candidate window. ReadCaretPosition lets
 * ChooseCaretSource pick a form, converts its point and sets kCaretPositionKnown, without which
 * the candidate window is not shown. ReadCaretBox works independently of it and writes only
 * caretBox.
 */
#include "host/win32/caret_position.h"

#include <cwchar>
#include <memory>
#include <type_traits>

#include "engine/context_resources.h"
#include "host/ui_window_rules.h"
#include "settings/settings_layout.h"

namespace kal::host::win32 {

namespace {

constexpr int kCaretBoxExtraHeight = 8;

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
struct ScreenDcDeleter {
  void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};

bool NothingToShow(const engine::InputContext& context) {
  return context.composition.length == 0 && context.candidates.onPage == 0;
}

}  // namespace

void ReadCaretPosition(ImmContext& state, const INPUTCONTEXT& context) {
  const engine::InputContext* engineContext = state.session.Context();
  if (!engineContext) return;
  if (NothingToShow(*engineContext)) {
    // The wanted flag alone is enough for ShowFor to show the window, so a leftover one would
    // bring it up empty.
    state.windowState &= ~window_state::kCandidateWindowWanted;
  }
  POINT point{};
  // Only the exclude form sets these again. A height left from an earlier read would make ShowNow
  // place the window by the old caretTop.
  state.caretTop = 0;
  state.caretHeight = 0;
  const CANDIDATEFORM& candidate = context.cfCandForm[0];
  const COMPOSITIONFORM& composition = context.cfCompForm;
  const bool fixed =
      engine::Ime(*engineContext)
          .Has(settings::ime_field::kOptions, settings::layout::options::kCandidateFixed);
  switch (ChooseCaretSource(fixed, candidate.dwStyle, composition.dwStyle)) {
    case CaretSource::Fixed:
      // Returns before ClientToScreen, which would turn (0, 0) into the corner of the
      // application's client area.
      state.caretPoint = point;
      state.windowState |= window_state::kCaretPositionKnown;
      return;
    case CaretSource::CandidateForm:
      point = candidate.ptCurrentPos;
      break;
    case CaretSource::CandidateExclude: {
      point = candidate.ptCurrentPos;
      // Only the top needs converting, since a height is the same in both systems: an area from
      // 100 to 120 in a client area starting at screen y 50 gives caretTop 150 and caretHeight 20.
      POINT top{point.x, candidate.rcArea.top};
      ClientToScreen(context.hWnd, &top);
      state.caretTop = top.y;
      state.caretHeight = candidate.rcArea.bottom - candidate.rcArea.top;
      break;
    }
    case CaretSource::CompositionForm:
      point = composition.ptCurrentPos;
      break;
    case CaretSource::System:
      GetCaretPos(&point);
      break;
  }
  ClientToScreen(context.hWnd, &point);
  state.caretPoint = point;
  state.windowState |= window_state::kCaretPositionKnown;
}

void ReadCaretBox(ImmContext& state, const INPUTCONTEXT& context) {
  LOGFONTW font{};
  // Copies at most 31 characters; the zeroed structure supplies the terminator for a longer name.
  std::wcsncpy(font.lfFaceName, context.lfFont.W.lfFaceName, LF_FACESIZE - 1);
  font.lfHeight = context.lfFont.W.lfHeight;
  font.lfWeight = context.lfFont.W.lfWeight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfClipPrecision = CLIP_CHARACTER_PRECIS;
  font.lfQuality = PROOF_QUALITY;
  const std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> handle(
      CreateFontIndirectW(&font));
  const std::unique_ptr<std::remove_pointer_t<HDC>, ScreenDcDeleter> screen(GetDC(nullptr));
  if (!handle || !screen) return;
  HGDIOBJ previous = SelectObject(screen.get(), handle.get());
  SIZE extent{};
  // If measuring fails, caretBox keeps its previous value. An extent of 16 by 16 is stored as 16
  // by 24.
  if (GetTextExtentPoint32W(screen.get(), L"\u56FD", 1, &extent)) {
    state.caretBox = SIZE{extent.cx, extent.cy + kCaretBoxExtraHeight};
  }
  // A font still selected into a DC cannot be deleted, so the previous one goes back before the
  // two holders clean up.
  SelectObject(screen.get(), previous);
}

}  // namespace kal::host::win32
