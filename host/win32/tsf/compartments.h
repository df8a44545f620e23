// VT_I4 compartments of the thread manager and of a context.
#pragma once

#include "host/win32/tsf/com_ptr.h"
#include "host/win32/tsf/tsf_api.h"

namespace kal::host::win32::tsf {

ComPtr<ITfCompartment> FindCompartment(IUnknown* owner, REFGUID guid);
// False when the compartment cannot be read or holds no VT_I4.
bool ReadCompartment(IUnknown* owner, REFGUID guid, LONG* value);
bool WriteCompartment(IUnknown* owner, REFGUID guid, LONG value, TfClientId clientId);

}  // namespace kal::host::win32::tsf
