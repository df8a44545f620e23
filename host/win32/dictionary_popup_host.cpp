/*
 * Shows the dictionary explanation of one candidate in a popup beside the candidate window.
 * ShowDictionaryPopup makes the host on first use, looks the slot's word up in the context's
 * dictionary, then places and shows the popup. The host is kept in the ImmContext and reused;
 * until it exists, the other functions do nothing.
 */
#include "host/win32/dictionary_popup_host.h"

#include <memory>

#include "engine/commands/config_program.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "host/win32/module.h"
#include "settings/settings_fields.h"
#include "settings/settings_layout.h"
#include "ui/candidate_window/candidate_window.h"
#include "ui/dictionary_popup/win32/dictionary_popup_win32.h"
#include "ui/win32/window_support.h"

namespace kal::host::win32 {

// Refers back to the ImmContext that holds it, so that context must stay at one address for as
// long as the host lives.
struct DictionaryPopupHost {
  explicit DictionaryPopupHost(ImmContext& owner) : state(owner), popup(ModuleInstance()) {}
  ImmContext& state;
  ui::win32::DictionaryPopup popup;
};

namespace {

namespace sf = settings::layout::skin_flags;

}  // namespace

void ShowDictionaryPopup(ImmContext& state, int slot, const ui::SkinRect& candidate,
                         ui::SkinPoint slotText) {
  engine::InputContext* context = state.session.Context();
  if (!context || !context->resources || !context->resources->store.dict) return;
  const engine::CandidateList& list = context->candidates;
  // Slots count from 1 while the list counts from 0: with five candidates on the page, slot 5
  // reads slots[4], and 0 or 6 returns here.
  if (slot < 1 || slot > list.onPage || slot > engine::kMaxPageSlots) return;
  if (!state.dictionaryPopup) {
    state.dictionaryPopup = std::make_shared<DictionaryPopupHost>(state);
    // Set once, when the host is made, so it asks the session for its context at each click
    // instead of keeping the pointer found above, which may be outdated by then.
    state.dictionaryPopup->popup.onLink = [&state](const std::u16string& word) {
      if (engine::InputContext* c = state.session.Context()) {
        engine::StartConfigProgram(*c, ui::DictionaryLinkCommand(word));
      }
    };
  }
  ui::win32::DictionaryPopup& popup = state.dictionaryPopup->popup;
  // A repeated request for the slot already on show does no second lookup; a different slot goes
  // on and replaces the contents.
  if (popup.Open() && popup.Slot() == slot) return;

  const engine::PageSlot& page = list.slots[slot - 1];
  // The stored length is capped so that the view cannot run past kMaxTextUnits.
  const std::u16string_view output(page.output,
                                   std::min<size_t>(page.outputLength, engine::kMaxTextUnits));
  const std::u16string word =
      ui::LookupWord(output, page.hasOutput, ui::SlotDisplayText(*context, slot - 1));
  const ui::LookupResult found =
      ui::LookUpWord(word, ui::DictionaryLookup(context->resources->store.dict.get()));

  const uint32_t flags = engine::SettingsOf(*context).Skin().Get(settings::skin_field::kSkinFlags);
  ui::PopupPlacementInput place;
  // Either of the two flags is enough to have the popup placed as for a horizontal list.
  place.horizontal = (flags & (sf::kListHorizontal | sf::kListLeftVertical)) != 0;
  place.candidate = candidate;
  place.slotText = slotText;
  place.workArea = ui::win32::WorkAreaAt(ui::SkinPoint{candidate.left, candidate.top});
  popup.Show(slot, ui::PlaceDictionaryPopup(place), state.applicationWindow, false, found.word,
             ui::ShortExplanation(found));
}

void StartDictionaryCloseTimer(ImmContext& state) {
  if (state.dictionaryPopup) state.dictionaryPopup->popup.StartCloseTimer();
}

bool DictionaryPopupOpen(const ImmContext& state) {
  return state.dictionaryPopup && state.dictionaryPopup->popup.Open();
}

void DestroyDictionaryPopup(ImmContext& state) {
  // Only the popup is destroyed. The host stays with its onLink handler, which is not set again
  // when the popup is next shown.
  if (state.dictionaryPopup) state.dictionaryPopup->popup.Destroy();
}

}  // namespace kal::host::win32
