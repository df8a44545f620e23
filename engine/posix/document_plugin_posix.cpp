#include "engine/commands/document_plugin.h"

namespace kal::engine {

// The plug-in is a Windows library; there is none to load here.
bool ReadDocumentThroughPlugin(const platform::Path&, const platform::Path&) { return false; }

}  // namespace kal::engine
