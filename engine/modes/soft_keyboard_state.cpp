#include <algorithm>
#include <iterator>

#include "engine/input_context.h"
#include "engine/modes/modes.h"

namespace kal::engine {

namespace {
// The last layout used, one per host kind, for the whole process (the soft keyboard is shown
// only for the focused context of a process).
int lastLayoutImm = 1;
int lastLayoutTsf = 1;
}  // namespace

void SetSoftKeyboardLayout(InputContext& context, int layout, bool explicitFlag) {
  int& last = context.tsfHost ? lastLayoutTsf : lastLayoutImm;
  std::fill(std::begin(context.softKeyboardLabels), std::end(context.softKeyboardLabels),
            SoftKeyPair{});
  if (layout < 0 || (layout == 0 && !explicitFlag)) {
    layout = (context.modes & kModeSoftKeyboard) ? 0 : last;
  }
  if (const SoftKeyboardLayout* keys = FindSoftKeyboardLayout(layout)) {
    context.modes |= kModeSoftKeyboard;
    context.softKeyboardLayout = layout;
    std::copy(std::begin(keys->keys), std::end(keys->keys), context.softKeyboardLabels);
    last = layout;
  } else {
    context.modes &= ~kModeSoftKeyboard;
    context.softKeyboardLayout = 0;
  }
  if (context.host) context.host->WindowsChanged(context);
}

}  // namespace kal::engine
