// Any bytes as config.ksc: binding and reading every group must stay inside the buffer, and so
// must the key lookups on the bound groups. The text form of whatever the groups hold is the
// settings_groups target's: it cost three times the rest, and it depends on the groups' bytes
// alone, not on how the container frames them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/key_table.h"
#include "settings/settings_container.h"
#include "settings/text_settings_groups.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so a read one byte past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  bytes.shrink_to_fit();
  namespace L = kal::settings::layout;
  const std::span<const uint8_t> view(bytes);
  for (const char* name :
       {L::kImeSectionName, L::kKmeSectionName, L::kSkinSectionName, L::kSoftSectionName}) {
    (void)kal::settings::FindGroup(view, name);
  }
  const kal::settings::SettingsContainer file{view};
  size_t sum = 0;
  for (size_t i = 0; i < L::kMaxSections; ++i) {
    if (const auto header = file.Section(i)) sum += header->size + header->name.size();
  }
  const auto settings = kal::settings::BindSettings(bytes);
  if (!settings) return sum == 0xFFFFFFFF ? 1 : 0;
  const auto ime = settings->Ime();
  const auto kme = settings->Kme();
  const auto skin = settings->Skin();
  const auto soft = settings->Soft();
  sum += ime.Get(kal::settings::ime_field::kDisplayCount) + ime.HistoryCount() + kme.ComboCount();
  for (size_t i = 0; i < ime.HistoryCount(); ++i) sum += ime.HistoryEntry(i)[329];
  for (size_t slot = 0; slot < 128; ++slot) {
    sum += ime.Punct(slot).text.size() + ime.Punct(slot).second.size() + ime.KeyRoot(slot).size();
  }
  for (size_t length = 0; length < 32; ++length) sum += kme.WordRule(length).size();
  for (size_t slot = 0; slot < 512; ++slot) sum += static_cast<size_t>(kme.KeyBinding(slot));
  for (size_t i = 0; i < kme.ComboCount(); ++i) sum += kme.Combo(i).keyCode;
  for (const auto& hotKey : kal::settings::ListHotKeys(kme, false)) {
    sum += kal::settings::HotKeyAction(kme, hotKey.id);
  }
  sum += kal::settings::LookupTap(kme, 0x10, 0x36, false);
  sum += skin.StartsWithVerticalPrefix(u"abcd") +
         skin.Text(kal::settings::skin_field::kSkinName).size();
  for (size_t c = 0; c < 32; ++c) sum += soft.CategoryName(c).size() + soft.CategoryFlags(c);
  sum += soft.Text(kal::settings::soft_field::kUpdateInfoAddress).size() +
         soft.Text(kal::settings::soft_field::kUninstallCommand).size();

  return sum == 0xFFFFFFFF ? 1 : 0;
}
