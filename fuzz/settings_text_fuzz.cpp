// Any bytes as a settings text, applied to the shipped settings: the reader must stay inside
// the groups whatever the text holds, and the writer must cope with whatever the reader stored.
// What the writer produces must then be a fixed point: reading it back and writing again gives
// the same text and the same groups.
//
// That round trip depends on nothing but the groups the reader left, and it cost four times the
// reading of the input: it runs once for every set of groups, not again for an input that left
// groups already checked (most mutations change no value). An input run alone always checks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "settings/default_settings.h"
#include "settings/text_settings.h"

namespace {
constexpr size_t kCheckedSlots = size_t{1} << 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> shipped = kal::settings::BuildDefaultContainer();
  std::vector<uint8_t> container = shipped;
  const auto settings = kal::settings::BindSettings(container);
  if (!settings) return 0;
  const auto* service = kal::settings::ModuleGroupTextService();
  const std::span<const uint8_t> bytes(data, size);
  kal::settings::ReadSettingsFile(*settings, service, bytes);
  // The same bytes as one "[-...-]key=value" line, as the phrase command passes them on.
  const std::u16string line = kal::settings::DecodeSettingsText(bytes);
  (void)kal::settings::ApplySectionedSettingLine(*settings, service, line);

  // A direct-mapped memory of the states checked: a collision only checks a state again. It is
  // made once, so that no input allocates memory it keeps (the fuzzer would take it for a leak
  // and run the input again to look).
  static std::vector<size_t> checked(kCheckedSlots, 0);
  const std::string_view groups(reinterpret_cast<const char*>(container.data()), container.size());
  const size_t hash = std::hash<std::string_view>{}(groups) | 1;
  size_t& slot = checked[hash % kCheckedSlots];
  if (slot == hash) return 0;
  slot = hash;

  // A first write may still carry what only the reader's cuts settle (a stored text that begins
  // and ends with a double quote after being cut to its field); from the second on nothing may
  // change.
  const std::u16string first = kal::settings::WriteSettingsText(*settings, service);
  kal::settings::ReadSettingsText(*settings, service, first);
  const std::vector<uint8_t> afterFirst = container;
  const std::u16string second = kal::settings::WriteSettingsText(*settings, service);
  kal::settings::ReadSettingsText(*settings, service, second);
  // Reading the second text back changed nothing: the groups are those the second text was
  // written from, so a third write would give that text again. Only otherwise is it made.
  if (container == afterFirst) return 0;
  const std::vector<uint8_t> afterSecond = container;
  const std::u16string third = kal::settings::WriteSettingsText(*settings, service);
  kal::settings::ReadSettingsText(*settings, service, third);
  if (third != second || container != afterSecond) __builtin_trap();
  return 0;
}
