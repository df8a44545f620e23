// Which layout the window uses, when it stays hidden, and which fonts it draws with.
#include "ui/candidate_window/candidate_window.h"

namespace kal::ui {

// An empty composition is never merged. Without TSF any other composition is; under TSF it also
// takes the TsfClassic style.
bool IsMerged(const CandidateWindowInput& input) {
  const CandidateWindowState& s = input.state;
  return !s.composition.empty() && (!s.tsf || input.settings.style == CompositionStyle::TsfClassic);
}

Arrangement EffectiveArrangement(const CandidateWindowInput& input) {
  const Arrangement chosen = input.settings.arrangement;
  if (chosen != Arrangement::Horizontal) return chosen;
  // Only a chosen Horizontal gets this far. verticalPrefix turns it into rows even with
  // autoVertical off, while verticalTrigger counts only with that setting on.
  const bool vertical =
      (input.settings.autoVertical && input.state.verticalTrigger) || input.state.verticalPrefix;
  return vertical ? Arrangement::VerticalRows : Arrangement::Horizontal;
}

CandidateLayoutKind ChooseLayoutKind(bool merged, Arrangement arrangement) {
  const bool horizontal = arrangement == Arrangement::Horizontal;
  if (merged) return horizontal ? kMergedHorizontal : kMergedVertical;
  return horizontal ? kEmbeddedHorizontal : kEmbeddedVertical;
}

bool CandidateWindowStaysHidden(const CandidateWindowInput& input) {
  const CandidateWindowSettings& settings = input.settings;
  const CandidateWindowState& s = input.state;
  if (settings.hideWindow) return true;
  // Under TSF and outside association, a lone candidate offers no choice, so two settings may
  // suppress the window; with two candidates neither is looked at.
  if (s.tsf && !s.association && s.candidateCount <= 1 && s.onPage <= 1) {
    if (settings.onlyWhenAmbiguous) return true;
    if (settings.style == CompositionStyle::TsfFirst && settings.hideEmbeddedFirst) return true;
  }
  // An empty page leaves only the composition to draw, so the window stays up just when IsMerged
  // holds; without TSF every non-empty composition is merged.
  if (s.onPage <= 0 && (s.composition.empty() || (s.tsf && !IsMerged(input)))) return true;
  return false;
}

CandidateFonts ChooseCandidateFonts(const SkinTextStyle& style, const CustomFonts* custom,
                                    Arrangement arrangement) {
  CandidateFonts fonts;
  auto record = [](const SkinFont& font) {
    FontRecord r;
    r.color = font.color;
    r.face = font.face;
    r.height = font.size;
    r.weight = font.weight;
    return r;
  };
  fonts.code = record(style.codeFont);
  fonts.candidate = record(style.candidateFont);
  if (custom) {
    // The settings' records replace the skin's; what they leave unset comes from the skin.
    auto merge = [](FontRecord& skin, const FontRecord& set) {
      // Copied first because `skin` is a reference to the record the next line overwrites.
      // Settings that give only height 16 thus keep the skin's color, face and weight.
      const FontRecord fallback = skin;
      skin = set;
      if (!HasColor(set.color)) skin.color = fallback.color;
      if (set.face.empty()) skin.face = fallback.face;
      if (set.height == 0) skin.height = fallback.height;
      if (set.weight == 0) skin.weight = fallback.weight;
    };
    merge(fonts.code, custom->code);
    merge(fonts.candidate, custom->candidate);
  }
  // The skin reader already applies these defaults; the settings' records may lack them.
  for (FontRecord* r : {&fonts.code, &fonts.candidate}) {
    // This runs after the merge, so it also covers a zero that both sources left. A weight of 50
    // is raised to 100, and a negative height passes unchanged.
    if (r->height == 0) r->height = 12;
    if (r->weight < 100) r->weight = 100;
  }
  fonts.verticalCandidate = arrangement == Arrangement::VerticalColumns;
  return fonts;
}

}  // namespace kal::ui
