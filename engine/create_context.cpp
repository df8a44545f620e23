// Creating and destroying an input context: the registry values, the store, the signature of
// main.kmg, the four settings groups and the boot stamp of the temporary words.
#include <cstring>

#include "engine/commit/punctuation.h"
#include "engine/context_from_store.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/learning/learning.h"
#include "engine/modes/guide_mode.h"
#include "engine/text/text_buffer.h"
#include "settings/boot_stamp.h"
#include "settings/guid_text.h"
#include "store/changes.h"
#include "store/table_layout.h"

namespace kal::engine {

namespace {

// Both ranges are checked against the view before a byte is read, so a truncated table is refused
// instead of being read past its end.
bool MainTableBelongsTo(const store::CodeTable& main, const settings::GuidBytes& guid) {
  if (!store::InView(main, store::kGuidOffset, 16) || !store::InView(main, store::kMarkOffset, 2)) {
    return false;
  }
  return std::memcmp(main.view + store::kGuidOffset, guid.data(), 16) == 0 &&
         store::LoadU16(main.view + store::kMarkOffset) == store::kFormatMark;
}

// The GUID text must both normalize and parse. An empty data folder is refused, while an empty
// install folder or name passes; the size limits count UTF-16 units.
bool LocationAcceptable(const ContextLocation& location, const ContextOptions& options) {
  const auto guidText = settings::NormalizeGuidText(options.guidText);
  if (!guidText || !settings::ParseGuidText(*guidText)) return false;
  return !location.dataFolder.empty() && location.dataFolder.size() <= 260 &&
         location.imeName.size() <= 56 && location.installFolder.size() <= 260;
}

}  // namespace

// Out of line: ContextResources is complete only here.
InputContext::InputContext() = default;
InputContext::~InputContext() = default;

void DestroyInputContext(InputContext* context) { delete context; }

// Only fetches the locations; the limits and the table checks are applied further down the chain,
// so registry values get the same tests as locations given directly.
InputContextPtr CreateInputContext(const ContextOptions& options) {
  const auto locations = settings::ReadInstallLocations(options.guidText);
  if (!locations) return nullptr;
  ContextLocation location;
  location.dataFolder = locations->dataLocation;
  location.installFolder = locations->installLocation;
  location.imeName = locations->imeName;
  return CreateInputContextAt(location, options);
}

InputContextPtr CreateInputContextAt(const ContextLocation& location,
                                     const ContextOptions& options) {
  // The cheap checks first: no file is opened for a context that cannot be made.
  if (!LocationAcceptable(location, options)) return nullptr;
  // The separator is added before the conversion, so the folder may be given with or without one.
  auto store = store::OpenStore(
      platform::PathFromUtf16(settings::WithTrailingSeparator(location.dataFolder)));
  if (!store) return nullptr;
  // Ownership of the store passes on here; a refusal from now on closes it in the callee.
  return CreateInputContextWithStore(std::move(*store), location, options);
}

// The arguments are checked again because a caller with its own store does not pass through
// CreateInputContextAt. Ownership then moves in steps: the parameter, the resources, and finally
// the context.
InputContextPtr CreateInputContextWithStore(
    store::Store store, const ContextLocation& location, const ContextOptions& options,
    std::optional<std::unique_ptr<store::CodeTable>> guide) {
  const auto guidText = settings::NormalizeGuidText(options.guidText);
  const auto guid = guidText ? settings::ParseGuidText(*guidText) : std::nullopt;
  if (!guid || !LocationAcceptable(location, options)) {
    // No resources object owns the store yet, so it has to be closed by hand.
    store::CloseStore(store);
    return nullptr;
  }

  auto resources = std::make_unique<ContextResources>();
  resources->guidText = *guidText;
  resources->locations.imeName = location.imeName;
  resources->locations.installLocation = settings::WithTrailingSeparator(location.installFolder);
  resources->locations.dataLocation = settings::WithTrailingSeparator(location.dataFolder);
  resources->store = std::move(store);
  // Every early return closes the store through the resources' destructor.
  const store::Store& opened = resources->store;
  if (!opened.main || !MainTableBelongsTo(*opened.main, *guid)) return nullptr;
  if (!opened.config || opened.config->IsEmpty()) return nullptr;
  // The settings are bound over the bytes of the config table's view, so that table has to stay
  // open as long as they are used. Keeping both in the resources ensures this.
  const auto bound =
      settings::BindSettings(std::span<uint8_t>(opened.config->view, opened.config->size));
  if (!bound) return nullptr;
  resources->settings = *bound;
  // The main table and the settings must name the same input method, so a data folder with files
  // mixed from two of them is refused.
  if (resources->settings.Soft().Guid() != *guid) return nullptr;

  // Nothing below returns null any more. The resources move in before the temporary words are
  // handled, because WriteIme and ResetTemporaryWords reach the store and settings through the
  // context.
  InputContextPtr context(new InputContext);
  context->desktop = options.desktop;
  context->host = options.host;
  context->hostProfile = options.hostProfile;
  context->resources = std::move(resources);
  // This tests the optional, not the pointer inside it: a given null is still passed on and means
  // no guide library, while an absent value leaves the default in place.
  if (guide) UseGuideLibrary(*context, std::move(*guide));

  // Temporary words live until the computer restarts.
  if (context->resources->store.temp) {
    settings::ClearTemporaryWordsAfterReboot(WriteIme(*context), true, settings::CurrentBootStamp(),
                                             [&]() {
                                               ResetTemporaryWords(*context);
                                               return true;
                                             });
  }
  // Takes no context, so the toggles it resets lie outside the one being made.
  ResetPunctuationToggles();
  ResetComposition(*context);
  return context;
}

// Does nothing for a context without resources or without a temporary table, so callers need not
// test first.
void ResetTemporaryWords(InputContext& context) {
  if (context.resources == nullptr || !context.resources->store.temp) return;
  store::ResetTempTable(*context.resources->store.temp);
}

}  // namespace kal::engine
