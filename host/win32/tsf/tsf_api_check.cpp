// Builds the declarations of tsf_api.h on every target, and pins the layouts that the module
// shares with the framework and with the registry.
#include <cstddef>

#include "host/win32/tsf/tsf_api.h"

// The registry overrides hold the attribute as the platform lays it out: 9 x 32 bits.
static_assert(sizeof(TF_DISPLAYATTRIBUTE) == 36);
static_assert(offsetof(TF_DISPLAYATTRIBUTE, lsStyle) == 16);
static_assert(offsetof(TF_DISPLAYATTRIBUTE, bAttr) == 32);

// Each declared interface is reachable through __uuidof, as IID_PPV_ARGS needs.
static_assert(sizeof(__uuidof(ITfTextInputProcessorEx)) == sizeof(GUID));
static_assert(sizeof(__uuidof(ITfLangBarItemButton)) == sizeof(GUID));
