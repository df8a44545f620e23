/*
 * Applies FullWidthOf to each unit of a buffer; null is ignored.
 */
#include "engine/text/full_width.h"

namespace kal::engine {

void ToFullWidth(char16_t* text, int length) {
  if (text == nullptr) return;
  for (int i = 0; i < length; ++i) text[i] = FullWidthOf(text[i]);
}

}  // namespace kal::engine
