// Helpers of the Wine tests that look at the module's candidate window: waiting for it, the
// module's built-in skin (window_test_support.h), and a page laid out as the module lays it out, to
// know where its items are on the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/wine/desktop_support.h"
#include "tests/wine/window_test_support.h"
#include "ui/candidate_window/candidate_window.h"
#include "ui/candidate_window/win32/candidate_window_win32.h"
#include "ui/skin.h"

namespace kal::wine_test {

// The candidate window of `process` once it is there (`visible`) or gone; what is there at the
// end of the wait otherwise.
inline HWND WaitForCandidateWindow(DWORD process, bool visible, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    HWND window = WaitForProcessWindow(process, ui::win32::kCandidateClassName, 0);
    if ((window != nullptr) == visible || GetTickCount64() >= end) return window;
    Sleep(50);
  }
}

// Where the page's items are: the layout the module makes for the same page with the same fonts.
inline ui::CandidateWindowLayout LayoutOf(const ui::SkinPackage& skin,
                                          const ui::CandidateWindowInput& page) {
  ui::win32::GdiTextPainter painter;
  painter.SetFonts(
      ui::ChooseCandidateFonts(skin.description.text, nullptr, ui::Arrangement::Horizontal));
  return ui::LayoutCandidateWindow(page, skin, painter);
}

// How many opaque pixels of the window at `window` on the screen differ (by more than 2 in a
// channel) from `page` composed here as the module composes it; -1 when the page cannot be
// composed at the window's size. The others show the application behind the window too.
inline int DifferingPagePixels(const RECT& window, const ui::SkinPackage& skin,
                               const ui::CandidateWindowInput& page) {
  ui::win32::GdiTextPainter painter;
  painter.SetFonts(
      ui::ChooseCandidateFonts(skin.description.text, nullptr, ui::Arrangement::Horizontal));
  const ui::CandidateWindowLayout layout = ui::LayoutCandidateWindow(page, skin, painter);
  if (layout.Hidden() || layout.width != window.right - window.left ||
      layout.height != window.bottom - window.top) {
    return -1;
  }
  const ui::PixelSurface surface = painter.Surface(layout.width, layout.height);
  if (!surface.pixels || !ui::ComposeCandidateWindow(layout, skin, painter, surface)) return -1;
  const ScreenCapture shot = CaptureScreen(window);
  if (shot.width != layout.width) return -1;
  int differing = 0;
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      const uint8_t* want = surface.At(x, y);
      if (want[3] != 255) continue;
      int got[3];
      shot.At(x, y, got);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(got[c] - want[c]) > 2) {
          ++differing;
          break;
        }
      }
    }
  }
  return differing;
}

// A page of five candidates under the code `code`, the first page of `total` candidates.
inline ui::CandidateWindowInput FivePage(const char16_t* code, const char16_t* const words[5],
                                         const char16_t* const hints[5], int total = 5) {
  ui::CandidateWindowInput in;
  in.state.composition = code;
  in.state.compositionCursor = static_cast<int>(in.state.composition.size());
  in.state.onPage = 5;
  in.state.candidateCount = total;
  in.state.firstPage = true;
  in.state.lastPage = total <= 5;
  for (int i = 0; i < 5; ++i) {
    in.state.slots[i].text = words[i];
    in.state.slots[i].hint = hints[i];
  }
  return in;
}

}  // namespace kal::wine_test
