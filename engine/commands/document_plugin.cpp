/*
 * Holds the library in a local for the length of the call, looks up its export by name and passes
 * it the document's path as wide characters.
 */
#include "engine/commands/document_plugin.h"

#include <string>

#include "platform/module.h"

namespace kal::engine {

namespace {

// The export is __cdecl, the only calling convention of x64.
using ReadFunction = int (*)(const wchar_t* documentPath, unsigned int* reserved);

}  // namespace

bool ReadDocumentThroughPlugin(const platform::Path& plugin, const platform::Path& document) {
  const platform::LoadedModule library(plugin);
  if (!library.Loaded()) return false;
  const auto read = reinterpret_cast<ReadFunction>(library.Find("lexhook_read"));
  if (!read) return false;
  const std::wstring path = document.wstring();
  unsigned int reserved = 0;
  // The export's result is dropped, so true means only that it was called.
  read(path.c_str(), &reserved);
  return true;
}

}  // namespace kal::engine
