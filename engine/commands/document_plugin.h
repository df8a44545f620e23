// The optional document plug-in "itf\lexhook.dll" of the program folder: it puts the text of a
// document (.doc, .docx) on the clipboard. Its one export, which the module calls with the
// document's full path and the address of a value that the module does not read:
//
//   extern "C" int __cdecl lexhook_read(const wchar_t* documentPath, unsigned int* reserved);
//
// The library is loaded for the call and unloaded after it. Only Windows has the plug-in;
// elsewhere no such library loads and the call does nothing.
#pragma once

#include "platform/files.h"

namespace kal::engine {

// False when the library or its export is missing (nothing was put on the clipboard).
bool ReadDocumentThroughPlugin(const platform::Path& plugin, const platform::Path& document);

}  // namespace kal::engine
