// The bar's view of an engine context.
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/output_conversion.h"
#include "ui/status_bar/status_bar.h"

namespace kal::ui {

// Caps Lock is passed in by the caller because it is not read from the context; the other flags
// come from the mode bits and the conversion tables.
StatusBarState StatusStateFromContext(const engine::InputContext& context, bool capsLock) {
  StatusBarState s;
  const uint32_t m = context.modes;
  s.disabled = (m & engine::kModeDisabled) != 0;
  s.closed = (m & engine::kModeClosed) != 0;
  s.capsLock = capsLock;
  s.english = (m & engine::kModeEnglish) != 0;
  s.fullWidth = (m & engine::kModeFullWidth) != 0;
  s.englishPunctuation = (m & engine::kModeEnglishPunctuation) != 0;
  s.softKeyboard = (m & engine::kModeSoftKeyboard) != 0;
  // A context without resources leaves both table flags as StatusBarState initialises them.
  if (context.resources) {
    s.toTraditionalTable = context.resources->store.traditional != nullptr;
    s.toSimplifiedTable = context.resources->store.simplified != nullptr;
  }
  // The second argument picks the direction: true asks about conversion to traditional, false to
  // simplified.
  s.toTraditional = engine::OutputConversionOn(context, true);
  s.toSimplified = engine::OutputConversionOn(context, false);
  return s;
}

}  // namespace kal::ui
