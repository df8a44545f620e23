// KLITFGetObject: the service export that the configuration program and the installer call
// for their function tables. No table is handed out yet: the caller's null stays, which it
// reads as "service absent".
#include <windows.h>

extern "C" int __cdecl KLITFGetObject(int /*type*/, void** /*out*/) { return 1; }
