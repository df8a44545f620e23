// The display attributes with which the text service marks text in the document: Input for the
// code being typed, Converted for association text, None. Each can be overridden per user by a
// 36-byte TF_DISPLAYATTRIBUTE under HKCU "Software\Kalido Text Service".
#pragma once

#include "host/win32/tsf/tsf_api.h"

namespace kal::host::win32::tsf {

extern const GUID kDisplayAttributeInput;
extern const GUID kDisplayAttributeConverted;
extern const GUID kDisplayAttributeNone;

// A new enumerator over Input, Converted and None, at the first. E_INVALIDARG for a null out,
// E_OUTOFMEMORY when it cannot be made.
HRESULT CreateDisplayAttributeEnumerator(IEnumTfDisplayAttributeInfo** out);

// A new information object for one of the three GUIDs. E_INVALIDARG for a null out or any other
// GUID (*out cleared), E_OUTOFMEMORY when it cannot be made.
HRESULT CreateDisplayAttributeInfo(REFGUID guid, ITfDisplayAttributeInfo** out);

}  // namespace kal::host::win32::tsf
