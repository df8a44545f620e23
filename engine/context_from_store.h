// Creating a context over a store the caller opened, such as one from memory images
// (store/store_images.h): the checks of CreateInputContextAt, which opens the data folder's
// store and comes here. The locations still name the data folder for what the engine opens
// later itself (the guide library) and the install folder for programs and help.
#pragma once

#include <memory>
#include <optional>

#include "engine/input_context.h"
#include "store/code_table.h"

namespace kal::engine {

// Takes the store: it is closed when the context cannot be made, and by the context otherwise.
// A guide library given here (null for none) replaces the data folder's, which is then never
// opened.
InputContextPtr CreateInputContextWithStore(
    store::Store store, const ContextLocation& location, const ContextOptions& options,
    std::optional<std::unique_ptr<store::CodeTable>> guide = std::nullopt);

}  // namespace kal::engine
