// KLITFGetObject: the service export that the configuration program and the installer call
// for their function tables. No table is handed out yet: the caller's null stays, which it
// reads as "service absent".
#include <windows.h>

#include "host/entry_barrier.h"

extern "C" int __cdecl KLITFGetObject(int /*type*/, void** /*out*/) {
  // Each table built here goes through the barrier too: a failed allocation leaves the
  // caller's null, the "service absent" answer.
  return kal::host::GuardEntry(1, [] { return 1; });
}
