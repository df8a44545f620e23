/*
 * Joins the KME and SKIN groups to the field table code and offers the same conversions over plain
 * bytes. ParseGroupLine and FormatGroup check their pointers, wrap the bytes according to kind and
 * go through the functions that C++ callers use. The two vertical prefix functions have the
 * signatures of a field's parse and format functions and convert between a comma list and a
 * counted array.
 */
#include "settings/text_settings_groups.h"

#include <algorithm>
#include <vector>

#include "settings/text_settings_fields.h"

namespace kal::settings {

namespace {

// Whole lines of `text` that fit into capacity - 1 characters.
size_t FittingLength(std::u16string_view text, size_t room) {
  if (text.size() <= room) return text.size();
  size_t fit = 0;
  size_t pos = 0;
  while (true) {
    // A line counts only together with its CR LF. For "ab\r\ncd\r\n" and room 6, the first line
    // ends at 4 and fits, the second would end at 8, so the result is 4.
    const size_t end = text.find(u"\r\n", pos);
    if (end == std::u16string_view::npos || end + 2 > room) break;
    fit = end + 2;
    pos = fit;
  }
  return fit;
}

}  // namespace

namespace field_text {

bool ParseVerticalPrefixes(uint8_t* group, std::u16string_view value) {
  const SkinGroupWriter skin(group);
  // Blanking all entries first keeps old prefixes from staying behind a shorter new list.
  for (size_t i = 0; i < layout::skin::kVerticalPrefixMax; ++i) skin.SetVerticalPrefix(i, u"");
  size_t count = 0;
  size_t pos = 0;
  // An empty value gives one empty piece and so a count of 0. Prefixes beyond kVerticalPrefixMax
  // are dropped.
  while (pos <= value.size() && count < layout::skin::kVerticalPrefixMax) {
    size_t comma = value.find(u',', pos);
    if (comma == std::u16string_view::npos) comma = value.size();
    const std::u16string_view piece = value.substr(pos, comma - pos);
    // An empty prefix would match every code; "zx,,zy" and a trailing "," mean none.
    if (!piece.empty()) {
      skin.SetVerticalPrefix(count++, piece.substr(0, layout::skin::kVerticalPrefixChars - 1));
    }
    pos = comma + 1;
  }
  skin.SetVerticalPrefixCount(count);
  return true;
}

std::u16string FormatVerticalPrefixes(const uint8_t* group) {
  const SkinGroup skin(group);
  std::u16string prefixes;
  for (size_t i = 0; i < skin.VerticalPrefixCount(); ++i) {
    if (i > 0) prefixes += u',';
    prefixes += skin.VerticalPrefix(i);
  }
  return prefixes;
}

}  // namespace field_text

bool ApplyKmeSetting(const KmeGroupWriter& kme, std::u16string_view key,
                     std::u16string_view value) {
  return ApplyFieldLine<GroupId::Kme>(kKmeFields, kme.Data(), 0, key, value);
}

std::u16string FormatKmeSettings(const KmeGroup& kme) {
  return FormatFields<GroupId::Kme>(kKmeFields, kme.Data(), 0);
}

bool ApplySkinSetting(const SkinGroupWriter& skin, std::u16string_view key,
                      std::u16string_view value) {
  return ApplyFieldLine<GroupId::Skin>(kSkinFields, skin.Data(), 0, key, value);
}

std::u16string FormatSkinSettings(const SkinGroup& skin) {
  return FormatFields<GroupId::Skin>(kSkinFields, skin.Data(), 0);
}

int ParseGroupLine(void* group, const char16_t* key, const char16_t* value, int kind) {
  if (group == nullptr || key == nullptr || value == nullptr) return 1;
  uint8_t* bytes = static_cast<uint8_t*>(group);
  const std::u16string_view k(key);
  const std::u16string_view v(value);
  bool applied = false;
  if (kind == kGroupKindKme) applied = ApplyKmeSetting(KmeGroupWriter(bytes), k, v);
  if (kind == kGroupKindSkin) applied = ApplySkinSetting(SkinGroupWriter(bytes), k, v);
  return applied ? 0 : 1;
}

int FormatGroup(void* group, char16_t* buffer, int capacity, int kind) {
  if (buffer == nullptr || capacity <= 0) return 0;
  // Terminating before the group is tested means that a null group still leaves an empty string in
  // the buffer.
  buffer[0] = 0;
  if (group == nullptr) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(group);
  std::u16string text;
  if (kind == kGroupKindKme) text = FormatKmeSettings(KmeGroup(bytes));
  if (kind == kGroupKindSkin) text = FormatSkinSettings(SkinGroup(bytes));
  // One character is held back for the terminator. Capacity is at least 1 here, so the subtraction
  // cannot wrap; a capacity of 1 leaves room 0 and yields empty text.
  const size_t length = FittingLength(text, static_cast<size_t>(capacity) - 1);
  std::copy_n(text.data(), length, buffer);
  buffer[length] = 0;
  return static_cast<int>(length);
}

}  // namespace kal::settings
