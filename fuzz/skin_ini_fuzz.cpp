// Any bytes as skin.ini, with and without the version line in front: the parser must stay inside
// the text, and every parsed field must describe itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/text.h"
#include "ui/skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kal::ui::SkinDescription description;
  const int raw = kal::ui::ParseSkinIni(std::span<const uint8_t>(data, size), &description);
  if (raw != 0 && raw != 1 && raw != 2 && raw != 4) __builtin_trap();

  // The same bytes behind the version line reach the section and key parsing.
  static const std::string version = kal::platform::Utf16ToUtf8(kal::ui::kSkinVersionLine) + "\r\n";
  std::vector<uint8_t> text(version.begin(), version.end());
  text.insert(text.end(), data, data + size);
  const int status = kal::ui::ParseSkinIni(text, &description);
  if (status == kal::ui::kSkinIniWrongVersion || status == kal::ui::kSkinIniNoText) {
    // Valid UTF-8 keeps the line; other bytes go through the byte-per-character fallback, which
    // keeps it too.
    __builtin_trap();
  }
  if (description.info.name.size() > kal::ui::kSkinNameChars) __builtin_trap();
  (void)kal::ui::DescribeSkin(description);
  return 0;
}
