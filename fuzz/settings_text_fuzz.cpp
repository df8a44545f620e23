// Any bytes as a settings text, applied to the shipped settings: the reader must stay inside
// the groups whatever the text holds, and the writer must cope with whatever the reader stored.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "settings/default_settings.h"
#include "settings/text_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> shipped = kal::settings::BuildDefaultContainer();
  std::vector<uint8_t> container = shipped;
  const auto settings = kal::settings::BindSettings(container);
  if (!settings) return 0;
  const auto* service = kal::settings::ModuleGroupTextService();
  const std::span<const uint8_t> bytes(data, size);
  kal::settings::ReadSettingsFile(*settings, service, bytes);
  const std::u16string text = kal::settings::WriteSettingsText(*settings, service);
  // The same bytes as one "[-...-]key=value" line, as the phrase command passes them on.
  const std::u16string line = kal::settings::DecodeSettingsText(bytes);
  (void)kal::settings::ApplySectionedSettingLine(*settings, service, line);
  kal::settings::ReadSettingsText(*settings, service, text);
  return 0;
}
