/*
 * Copies the category data and word rules out of a bound settings container into plain structs,
 * taking them from the given file or, if that fails, from a default container built in memory.
 */
#include "tabletools/settings_inputs.h"

#include "settings/default_settings.h"
#include "settings/settings_container.h"

namespace kal::tabletools {

CategoryInfo CategoryInfoFrom(const settings::SoftGroup& soft) {
  CategoryInfo info;
  for (size_t c = 0; c < info.names.size(); ++c) {
    info.names[c] = soft.CategoryName(c);
    info.flags[c] = soft.CategoryFlags(c);
  }
  return info;
}

WordRules WordRulesFrom(const settings::KmeGroup& kme) {
  WordRules rules;
  for (size_t n = 0; n < rules.byLength.size(); ++n) rules.byLength[n] = kme.WordRule(n);
  return rules;
}

TableSettings LoadTableSettings(const platform::Path& configFile) {
  TableSettings out;
  auto bytes = platform::ReadFileBytes(configFile);
  std::optional<settings::Settings> bound;
  if (bytes) bound = settings::BindSettings(*bytes);
  if (!bound) {
    bytes = settings::BuildDefaultContainer();
    // The default replaces the file's bytes in the same variable, so the buffer behind bound lives
    // until the function returns.
    bound = settings::BindSettings(*bytes);
    out.usedShipped = true;
  }
  // If the default does not bind either, categories and rules stay default-constructed while
  // usedShipped is true.
  if (bound) {
    out.categories = CategoryInfoFrom(bound->Soft());
    out.rules = WordRulesFrom(bound->Kme());
  }
  return out;
}

}  // namespace kal::tabletools
