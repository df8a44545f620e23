/*
 * Declines each key and selection and adds no text to the composition, so callers continue on
 * their ordinary path; only the mode number is stored.
 */
#include "engine/guide_mode.h"

#include "engine/input_context.h"

namespace kal::engine {

bool GuideUsable(const InputContext&) { return false; }

void EnterGuideMode(InputContext& context, int mode) { context.guide.mode = mode; }

GuideAnswer GuideKey(InputContext&, int) { return GuideAnswer::NotTaken; }

GuideAnswer GuideSelect(InputContext&, int) { return GuideAnswer::NotTaken; }

int GuideDisplayText(const InputContext&, char16_t*, int) { return 0; }

void ResetGuideCode(InputContext&) {}

}  // namespace kal::engine
