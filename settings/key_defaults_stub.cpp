// Placeholder until the shipped key scheme is filled in: leaves the table empty. Weak so that
// the real definition wins as soon as it is linked; delete this file then.
#include "settings/key_defaults.h"

namespace kal::settings {

#if defined(__GNUC__) && !defined(_WIN32)
__attribute__((weak))
#endif
void FillDefaultKeyTable(uint8_t* kmeGroup, size_t size) {
  (void)kmeGroup;
  (void)size;
}

}  // namespace kal::settings
