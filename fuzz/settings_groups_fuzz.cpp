// Any bytes laid over the groups of the shipped settings that have a text form (IME, KME, skin):
// the text writer must cope with whatever the groups hold, written through small buffers too,
// and the reader applying that text must stay inside the groups.
//
// Input: pieces of a group byte, an offset into the group (past its section header, which the
// container's binding checks) and a length byte, then that many bytes laid over the group from
// there. The rest of the groups keeps the shipped values, so that an input is as short as the
// fields it changes.
// Any container that binds has such groups: how a container is framed is the other target's job.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/default_settings.h"
#include "settings/settings_container.h"
#include "settings/text_settings.h"
#include "settings/text_settings_groups.h"

// The text grows with the fields an input sets (a key bound to every action is a line of some
// 300 characters): longer inputs set nothing the pieces of shorter ones cannot, and cost their
// length in time.
constexpr size_t kMaxInput = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  namespace L = kal::settings::layout;
  static const std::vector<uint8_t> shipped = kal::settings::BuildDefaultContainer();
  // Bound once over a buffer that gets the shipped bytes back for every input.
  static std::vector<uint8_t> container = shipped;
  static const auto settings = kal::settings::BindSettings(container);
  if (!settings) std::abort();
  std::memcpy(container.data(), shipped.data(), shipped.size());

  for (size_t at = 0; at + 4 <= size;) {
    const uint8_t which = data[at] % 3;
    uint8_t* group = which == 0   ? settings->WriteIme().Data()
                     : which == 1 ? settings->WriteKme().Data()
                                  : settings->WriteSkin().Data();
    const size_t groupSize = which == 0   ? L::ime::kSize
                             : which == 1 ? L::kme::kSize
                                          : L::skin::kSize;
    const size_t body = groupSize - L::kSectionHeaderSize;
    const size_t offset = (data[at + 1] | size_t{data[at + 2]} << 8) % body;
    const size_t length = std::min<size_t>(data[at + 3] + size_t{1}, size - at - 4);
    std::memcpy(group + L::kSectionHeaderSize + offset, data + at + 4,
                std::min(length, body - offset));
    at += 4 + length;
  }

  const auto* service = kal::settings::ModuleGroupTextService();
  size_t sum = 0;
  for (int capacity : {1, 7, 300}) {
    std::u16string buffer(static_cast<size_t>(capacity), u'\0');
    sum += kal::settings::FormatGroup(settings->WriteSkin().Data(), buffer.data(), capacity,
                                      kal::settings::kGroupKindSkin);
  }
  const std::u16string text = kal::settings::WriteSettingsText(*settings, service);
  kal::settings::ReadSettingsText(*settings, service, text);
  sum += text.size();
  return sum == 0xFFFFFFFF ? 1 : 0;
}
