// Any bytes as config.ksc: binding and reading every group must stay inside the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings/settings_container.h"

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
  const auto settings = kal::settings::BindSettings(bytes);
  if (!settings) return 0;
  const auto ime = settings->Ime();
  const auto kme = settings->Kme();
  const auto skin = settings->Skin();
  const auto soft = settings->Soft();
  size_t sum = ime.CandidateDisplayCount() + ime.HistoryCount() + kme.ComboCount();
  for (size_t i = 0; i < ime.HistoryCount(); ++i) sum += ime.HistoryEntry(i)[329];
  for (size_t slot = 0; slot < 128; ++slot) {
    sum += ime.Punct(slot).text.size() + ime.Punct(slot).second.size() + ime.KeyRoot(slot).size();
  }
  for (size_t length = 0; length < 32; ++length) sum += kme.WordRule(length).size();
  for (size_t slot = 0; slot < 512; ++slot) sum += static_cast<size_t>(kme.KeyBinding(slot));
  for (size_t i = 0; i < kme.ComboCount(); ++i) sum += kme.Combo(i).keyCode;
  sum += skin.StartsWithVerticalPrefix(u"abcd") + skin.SkinName().size();
  for (size_t c = 0; c < 32; ++c) sum += soft.CategoryName(c).size() + soft.CategoryFlags(c);
  sum += soft.UpdateInfoAddress().size() + soft.UninstallCommand().size();
  return sum == 0xFFFFFFFF ? 1 : 0;
}
