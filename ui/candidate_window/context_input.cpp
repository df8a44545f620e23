// Reads what the window shows from an engine context and its settings.
#include <algorithm>
#include <string>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "settings/settings_fields.h"
#include "settings/settings_layout.h"
#include "ui/candidate_window/candidate_window.h"

namespace kal::ui {

namespace {

namespace opt = settings::layout::options;
namespace feat = settings::layout::features;
namespace sf = settings::layout::skin_flags;

// Flattens the engine's flag words, candidate list and settings groups into plain structs, so that
// layout and mouse code need no engine types. CandidateInputFromContext does the main work:
// settings first, then modes and composition, then the page, where SlotDisplayText and SourceOf
// supply each slot's text and colour source. Lengths from the context are clamped here before they
// size a string or view. The font and position functions go straight to the skin settings, and
// StoreFixedPosition is the one that writes.
constexpr uint32_t kVerticalModes = engine::kModeEnglish | engine::kModeTempEnglishNumbers |
                                    engine::kModeTempEnglishWord | engine::kModeTempEnglish;
constexpr uint32_t kCategoryShift = 24;
constexpr uint32_t kCategoryMask = 0x3F;
constexpr uint32_t kUserCategory = 2;
constexpr uint32_t kTrailerCategory = 5;

// The category sits in bits 24 to 29 of the flags; the mask drops the two bits above. Flags of
// 0x45000000 give 0x45 & 0x3F = 5.
uint32_t CategoryOf(const engine::Candidate& candidate) {
  return (engine::CandidateFlags(candidate) >> kCategoryShift) & kCategoryMask;
}

// If several style bits are set, the first test wins: embedded code, then embedded first
// candidate, then classic. With none set the style is Ime.
CompositionStyle StyleOf(uint32_t options) {
  if (options & opt::kTsfEmbedCode) return CompositionStyle::TsfCode;
  if (options & opt::kTsfEmbedFirst) return CompositionStyle::TsfFirst;
  if (options & opt::kTsfClassic) return CompositionStyle::TsfClassic;
  return CompositionStyle::Ime;
}

// The category counts only for main-kind candidates; a candidate of another kind with category 2
// stays Normal, as does a slot without a candidate.
SlotSource SourceOf(const engine::Candidate* candidate) {
  if (!candidate) return SlotSource::Normal;
  if (candidate->kind == engine::kKindTemp) return SlotSource::TemporaryWord;
  if (candidate->kind == engine::kKindMain && CategoryOf(*candidate) == kUserCategory) {
    return SlotSource::UserWord;
  }
  return SlotSource::Normal;
}

}  // namespace

std::u16string SlotDisplayText(const engine::InputContext& context, int slot) {
  const engine::CandidateList& list = context.candidates;
  // Slots count from 0 here but from 1 in PageSlotCandidate, hence the slot + 1 below. A slot
  // beyond the page gives empty text.
  if (slot < 0 || slot >= list.onPage || slot >= engine::kMaxPageSlots) return {};
  const engine::PageSlot& page = list.slots[slot];
  const size_t length = std::min<size_t>(page.displayLength, engine::kMaxTextUnits);
  std::u16string text(page.display, length);
  const engine::Candidate* candidate = engine::PageSlotCandidate(context, slot + 1);
  if (!candidate) return text;
  // The guide-special kind is compared as a whole value, while the phrase kind is a single bit
  // that may be set along with others, and it needs category 5 as well.
  const bool special =
      candidate->kind == engine::kKindGuideSpecial ||
      ((candidate->kind & engine::kKindPhraseBit) && CategoryOf(*candidate) == kTrailerCategory);
  const std::span<const uint8_t> phrase = engine::CandidateWord(*candidate);
  // The two trailing bytes are read only when the phrase holds them.
  if (!special || phrase.size() < 2) return text;
  // The second-to-last byte becomes a character and the last one a decimal number: trailing bytes
  // 0x41 and 12 before the text "abc" give "^A12 abc".
  std::u16string out;
  out += u'^';
  out += static_cast<char16_t>(phrase[phrase.size() - 2]);
  for (char c : std::to_string(phrase[phrase.size() - 1])) out += static_cast<char16_t>(c);
  out += u' ';
  out += text;
  return out;
}

CandidateWindowInput CandidateInputFromContext(const engine::InputContext& context,
                                               const CandidateHostFacts& facts) {
  CandidateWindowInput in;
  const settings::ImeGroup ime = engine::Ime(context);
  const settings::SkinGroup skin = engine::SettingsOf(context).Skin();
  const uint32_t options = ime.Get(settings::ime_field::kOptions);
  const uint32_t features = ime.Get(settings::ime_field::kFeatures);
  const uint32_t skinFlags = skin.Get(settings::skin_field::kSkinFlags);

  CandidateWindowSettings& s = in.settings;
  // When both list flags are set, horizontal wins over left-vertical; with neither, the list is
  // drawn in vertical rows.
  s.arrangement = (skinFlags & sf::kListHorizontal)     ? Arrangement::Horizontal
                  : (skinFlags & sf::kListLeftVertical) ? Arrangement::VerticalColumns
                                                        : Arrangement::VerticalRows;
  s.style = StyleOf(options);
  // Fixed takes precedence over following the status window, and following the caret is the
  // fallback when neither bit is set.
  s.placement = (options & opt::kCandidateFixed)          ? PlacementMode::Fixed
                : (options & opt::kCandidateFollowStatus) ? PlacementMode::FollowStatus
                                                          : PlacementMode::FollowCaret;
  s.autoVertical = (skinFlags & sf::kAutoVerticalWindow) != 0;
  s.rightToLeft = (skinFlags & sf::kRightToLeft) != 0;
  s.showLabels = (skinFlags & sf::kShowCandidateNumbers) != 0;
  s.showHints = (skinFlags & sf::kShowCodeHint) != 0;
  s.showButtons = (skinFlags & sf::kShowButtons) != 0;
  s.hideWindow = (options & opt::kHideCandidateWindow) != 0;
  s.onlyWhenAmbiguous = (features & feat::kCandidatesOnlyWhenAmbiguous) != 0;
  s.hideEmbeddedFirst = (features & feat::kHideEmbeddedFirst) != 0;
  s.noHoverDictionary = (options & opt::kNoHoverDictionary) != 0;

  CandidateWindowState& st = in.state;
  st.tsf = facts.tsf;
  st.association = (context.modes & engine::kModeAssociation) != 0;
  st.verticalTrigger = (context.modes & kVerticalModes) != 0;
  // Clamped before the view is built, since a negative length converted to size_t would become
  // huge and read far past the code buffer.
  const int codeLength = std::clamp(context.codeLength, 0, engine::kMaxCodeUnits);
  st.verticalPrefix = skin.StartsWithVerticalPrefix(std::u16string_view(context.code, codeLength));
  // This mode is also one of kVerticalModes, so whenever letters select candidates,
  // verticalTrigger is set too.
  st.selectByLetters = (context.modes & engine::kModeTempEnglishNumbers) != 0;
  st.fullWidth = (context.modes & engine::kModeFullWidth) != 0;
  st.englishPunctuation = (context.modes & engine::kModeEnglishPunctuation) != 0;
  const int compositionLength = std::clamp(context.compositionLength, 0, engine::kMaxTextUnits);
  st.composition.assign(context.composition, compositionLength);
  // Bounded by the already clamped length, so the cursor always lies within the copied composition
  // or just at its end.
  st.compositionCursor = std::clamp(context.compositionCursor, 0, compositionLength);

  const engine::CandidateList& list = context.candidates;
  st.candidateCount = list.count;
  // Bounds the loop below, which indexes st.slots; that array has kCandidateSlots entries.
  st.onPage = std::clamp(list.onPage, 0, kCandidateSlots);
  st.selection = list.selection;
  st.firstPage = list.pageFirst <= 0;
  // pageLast is the index of the last candidate shown, counted from 0: with 12 candidates the last
  // page is reached at 11. An empty list compares against -1, so a pageLast of 0 also counts as
  // the last page.
  st.lastPage = list.pageLast >= list.count - 1;
  for (int i = 0; i < st.onPage; ++i) {
    CandidateSlotText& slot = st.slots[i];
    slot.text = SlotDisplayText(context, i);
    const engine::Candidate* candidate = engine::PageSlotCandidate(context, i + 1);
    slot.source = SourceOf(candidate);
    if (candidate) {
      // A hint has at most two units and ends early at a zero unit. It is filled in even when
      // hints are switched off; showHints carries that choice separately.
      for (size_t k = 0; k < 2 && candidate->hint[k]; ++k) slot.hint += candidate->hint[k];
    }
  }
  return in;
}

std::optional<CustomFonts> CustomFontsFromContext(const engine::InputContext& context) {
  namespace f = settings::skin_field;
  const settings::SkinGroup skin = engine::SettingsOf(context).Skin();
  if (!skin.Has(f::kCustomFonts)) return std::nullopt;
  auto record = [&](const settings::SkinField& name, const settings::SkinField& size,
                    const settings::SkinField& weight, const settings::SkinField& italic,
                    const settings::SkinField& underline, const settings::SkinField& strikeOut,
                    const settings::SkinField& colour) {
    FontRecord r;
    r.face = skin.Text(name);
    // Sizes are in pixels: a character height, as a negative font height.
    r.height = -static_cast<int>(std::min<uint32_t>(skin.Get(size), 512));
    const uint32_t w = skin.Get(weight);
    // A stored weight of 0 means none was chosen and becomes the normal 400; larger values are
    // capped at 1000.
    r.weight = w == 0 ? 400 : static_cast<int>(std::min<uint32_t>(w, 1000));
    r.italic = skin.Get(italic) != 0;
    r.underline = skin.Get(underline) != 0;
    r.strikeOut = skin.Get(strikeOut) != 0;
    r.color = static_cast<SkinColor>(skin.Get(colour));
    return r;
  };
  CustomFonts fonts;
  fonts.code = record(f::kCodeFontName, f::kCodeFontSize, f::kCodeFontWeight, f::kCodeFontItalic,
                      f::kCodeFontUnderline, f::kCodeFontStrikeOut, f::kCodeFontColour);
  fonts.candidate = record(f::kCandidateFontName, f::kCandidateFontSize, f::kCandidateFontWeight,
                           f::kCandidateFontItalic, f::kCandidateFontUnderline,
                           f::kCandidateFontStrikeOut, f::kCandidateFontColour);
  return fonts;
}

SkinPoint StoredFixedPosition(const engine::InputContext& context) {
  const settings::SkinGroup skin = engine::SettingsOf(context).Skin();
  // Read as signed because screen coordinates are negative on a monitor left of or above the
  // primary one.
  return {skin.GetSigned(settings::skin_field::kCandidateFixedX),
          skin.GetSigned(settings::skin_field::kCandidateFixedY)};
}

// The context is const because the position goes into its settings, not into the context itself.
// Negative coordinates are stored modulo 2^32, so -100 is written as 4294967196, and
// StoredFixedPosition reads the fields back as signed.
void StoreFixedPosition(const engine::InputContext& context, SkinPoint position) {
  const settings::SkinGroupWriter skin = engine::SettingsOf(context).WriteSkin();
  skin.Set(settings::skin_field::kCandidateFixedX, static_cast<uint32_t>(position.x));
  skin.Set(settings::skin_field::kCandidateFixedY, static_cast<uint32_t>(position.y));
}

}  // namespace kal::ui
