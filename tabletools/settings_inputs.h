// What the table tools take from the settings: category names and flags, and the word rules.
#pragma once

#include <optional>
#include <vector>

#include "platform/files.h"
#include "settings/settings_groups.h"
#include "tabletools/text_writer.h"
#include "tabletools/word_rules.h"

namespace kal::tabletools {

CategoryInfo CategoryInfoFrom(const settings::SoftGroup& soft);
WordRules WordRulesFrom(const settings::KmeGroup& kme);

// The settings of a config.ksc file, or of the shipped container when the file is missing or
// unusable (usedShipped then tells).
struct TableSettings {
  CategoryInfo categories;
  WordRules rules;
  bool usedShipped = false;
};
TableSettings LoadTableSettings(const platform::Path& configFile);

}  // namespace kal::tabletools
