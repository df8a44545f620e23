// The text service's creation, called by the class factory once it has checked the out pointer
// and refused aggregation: makes a CTextService, asks it for iid into *out and drops the
// creation reference, so an unsupported iid leaves no object behind. E_OUTOFMEMORY when it
// cannot be made.
#pragma once

#include <windows.h>

namespace kal::host::win32::tsf {

HRESULT CreateTextService(IUnknown* outer, REFIID iid, void** out);

}  // namespace kal::host::win32::tsf
