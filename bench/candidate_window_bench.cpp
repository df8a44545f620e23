// The candidate window's portable path with the built-in skin and FreeType text (the Debian CJK
// font): new candidates to a finished window image (layout and compose into a kept buffer),
// for pages of 5 and 10 in the horizontal and vertical arrangements; and a first show (skin
// read from its package, fonts made, glyphs rasterised, layout and image).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/candidate_window/candidate_window.h"
#include "ui/candidate_window/posix/freetype_painter.h"
#include "ui/skin.h"

namespace kal::ui {
namespace {

// Words and hints are paired by index, ten of each; every second hint is empty, so a page mixes
// candidates with and without one.
const std::u16string kWords[] = {u"我们",   u"你",   u"他们的", u"工作", u"中华人民共和国",
                                 u"输入法", u"候选", u"窗口",   u"测试", u"一二三四五六七"};
const std::u16string kHints[] = {u"q", u"", u"kd", u"", u"wa", u"", u"y", u"", u"ig", u""};

// The round shifts the words and switches the composition between three and four letters, so
// successive updates differ in content and can differ in size. With round 3, slot 8 shows word (8
// + 3) % 10 = 1.
CandidateWindowInput PageInput(int count, Arrangement arrangement, int round) {
  CandidateWindowInput in;
  in.settings.arrangement = arrangement;
  in.state.composition = round % 2 ? u"wqiy" : u"wqi";
  in.state.compositionCursor = static_cast<int>(in.state.composition.size());
  in.state.candidateCount = 40;
  in.state.onPage = count;
  in.state.lastPage = false;
  for (int i = 0; i < count; ++i) {
    in.state.slots[i].text = kWords[(i + round) % 10];
    in.state.slots[i].hint = kHints[(i + round) % 10];
  }
  return in;
}

bool ReadBuiltIn(SkinPackage* skin) {
  return ReadSkinPackage(BuiltInSkinPackage(), kBuiltInSkinPath, skin).status == kSkinLoaded;
}

// The first argument is the page size, the second selects vertical rows when it is not zero. Skin,
// painter and fonts are prepared once before the loop, so only input, layout and drawing are
// timed.
void BM_CandidateUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Arrangement arrangement =
      state.range(1) ? Arrangement::VerticalRows : Arrangement::Horizontal;
  SkinPackage skin;
  if (!ReadBuiltIn(&skin)) {
    state.SkipWithError("no built-in skin");
    return;
  }
  FreeTypePainter painter(kDefaultCjkFontFile);
  if (!painter.Ok()) {
    state.SkipWithError("no CJK font");
    return;
  }
  painter.SetFonts(ChooseCandidateFonts(skin.description.text, nullptr, arrangement));
  std::vector<uint8_t> pixels;
  int round = 0;
  for (auto _ : state) {
    const CandidateWindowInput in = PageInput(count, arrangement, round++);
    const CandidateWindowLayout layout = LayoutCandidateWindow(in, skin, painter);
    // Four bytes per pixel: 400 by 50 needs 80000 bytes. The cast comes first so the product is
    // computed in size_t. The vector keeps its capacity, so it allocates only when an image is
    // larger than any before.
    pixels.resize(static_cast<size_t>(layout.width) * layout.height * 4);
    benchmark::DoNotOptimize(ComposeCandidateWindow(layout, skin, painter,
                                                    {pixels.data(), layout.width, layout.height}));
    // Makes the compiler treat the pixels as read, so the drawing into the buffer cannot be
    // dropped.
    benchmark::ClobberMemory();
  }
  // Always lays out round 0, so the reported size does not depend on how many iterations ran.
  const CandidateWindowLayout last =
      LayoutCandidateWindow(PageInput(count, arrangement, 0), skin, painter);
  state.counters["width"] = last.width;
  state.counters["height"] = last.height;
}
BENCHMARK(BM_CandidateUpdate)
    ->ArgsProduct({{5, 10}, {0, 1}})
    ->ArgNames({"page", "vertical"})
    ->Unit(benchmark::kMicrosecond);

// Skin, painter and pixel buffer are all created inside the loop and destroyed at its end, so no
// iteration can reuse those objects from the one before.
void BM_CandidateFirstShow(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    SkinPackage skin;
    if (!ReadBuiltIn(&skin)) {
      state.SkipWithError("no built-in skin");
      return;
    }
    FreeTypePainter painter(kDefaultCjkFontFile);
    painter.SetFonts(ChooseCandidateFonts(skin.description.text, nullptr, Arrangement::Horizontal));
    const CandidateWindowLayout layout =
        LayoutCandidateWindow(PageInput(count, Arrangement::Horizontal, 0), skin, painter);
    // A new zero-filled buffer each time, so its allocation and clearing belong to the measured
    // cost.
    std::vector<uint8_t> pixels(static_cast<size_t>(layout.width) * layout.height * 4);
    benchmark::DoNotOptimize(ComposeCandidateWindow(layout, skin, painter,
                                                    {pixels.data(), layout.width, layout.height}));
  }
}
BENCHMARK(BM_CandidateFirstShow)->Arg(5)->Arg(10)->ArgName("page")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal::ui

BENCHMARK_MAIN();
