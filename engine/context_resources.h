// The tables and settings views one context uses. Owned by the context; everything in it stays
// valid for the context's whole life (the tables are refreshed only between searches).
#pragma once

#include "engine/input_context.h"
#include "engine/lookup/favoured_index.h"
#include "engine/lookup/prefix_ranges.h"
#include "engine/lookup/search_result_cache.h"
#include "settings/install_locations.h"
#include "settings/settings_container.h"
#include "store/code_table.h"

namespace kal::engine {

struct ContextResources {
  ContextResources() = default;
  ~ContextResources() { store::CloseStore(store); }
  ContextResources(const ContextResources&) = delete;
  ContextResources& operator=(const ContextResources&) = delete;

  store::Store store;
  settings::Settings settings;
  settings::InstallLocations locations;
  FavouredIndex favoured;     // over store.main
  SearchResultCache results;  // one- and two-letter results over store.main and store.temp
  PrefixRanges prefixRanges;  // three-byte prefix ranges of store.main
  std::u16string guidText;    // the input method's GUID string, "{...}", as the programs take it
};

inline const settings::Settings& SettingsOf(const InputContext& context) {
  return context.resources->settings;
}
inline settings::ImeGroup Ime(const InputContext& context) { return SettingsOf(context).Ime(); }
inline settings::KmeGroup Kme(const InputContext& context) { return SettingsOf(context).Kme(); }
inline settings::SoftGroup Soft(const InputContext& context) { return SettingsOf(context).Soft(); }
inline settings::ImeGroupWriter WriteIme(const InputContext& context) {
  return SettingsOf(context).WriteIme();
}
inline settings::KmeGroupWriter WriteKme(const InputContext& context) {
  return SettingsOf(context).WriteKme();
}
inline const store::CodeTable* MainTable(const InputContext& context) {
  return context.resources->store.main.get();
}
inline const store::CodeTable* TempTable(const InputContext& context) {
  return context.resources->store.temp.get();
}

}  // namespace kal::engine
