// The strings the framework takes over: BSTRs that the caller frees with SysFreeString.
#pragma once

#include <windows.h>
// windows.h first: oleauto.h relies on its types.
#include <oleauto.h>

#include <string_view>

namespace kal::host::win32::tsf {

// A new BSTR holding `text`; null when memory runs out.
inline BSTR NewString(std::u16string_view text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                           static_cast<UINT>(text.size()));
}

}  // namespace kal::host::win32::tsf
