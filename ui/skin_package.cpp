// A package from its bytes: the recognised members, the description, and the decoded images.
#include "ui/skin.h"
#include "ui/skin_parts.h"

namespace kal::ui {

namespace {

// Member ids: the description, then the backgrounds, then every button state.
constexpr int kIniId = 0;
constexpr int kFirstBackgroundId = 1;
constexpr int kFirstButtonId = kFirstBackgroundId + kSkinBackgroundCount;

parts::MemberRule Recognise(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    return {};
  }
  const std::string lower = parts::LowerAscii(name);
  if (lower == "skin.ini") return {kIniId, kMaxSkinIniBytes};
  for (int b = 0; b < kSkinBackgroundCount; ++b) {
    if (lower == parts::LowerAscii(BackgroundFileName(static_cast<SkinBackground>(b)))) {
      return {kFirstBackgroundId + b, kMaxImageFileBytes};
    }
  }
  for (int b = 0; b < kSkinButtonCount; ++b) {
    for (int s = 0; s < kSkinImageStateCount; ++s) {
      const auto button = static_cast<SkinButton>(b);
      if (lower == ButtonFileName(button, static_cast<SkinImageState>(s))) {
        return {kFirstButtonId + b * kSkinImageStateCount + s, kMaxImageFileBytes};
      }
    }
  }
  return {};
}

SkinImage* SlotOf(SkinImageSet& images, int id) {
  if (id >= kFirstBackgroundId && id < kFirstButtonId) {
    return &images.backgrounds[static_cast<size_t>(id - kFirstBackgroundId)];
  }
  const int index = id - kFirstButtonId;
  if (index < 0 || index >= kSkinButtonCount * kSkinImageStateCount) return nullptr;
  return &images.buttons[static_cast<size_t>(index / kSkinImageStateCount)]
                        [static_cast<size_t>(index % kSkinImageStateCount)];
}

SkinLoadResult Fail(SkinPackage* out, int status, std::string reason) {
  *out = SkinPackage{};
  return {status, std::move(reason)};
}

}  // namespace

SkinLoadResult ReadSkinPackage(std::span<const uint8_t> bytes, std::u16string_view path,
                               SkinPackage* out, settings::AnsiDecoder ansi) {
  *out = SkinPackage{};
  if (bytes.size() > kMaxPackageFileBytes) {
    return Fail(out, kSkinTooLarge, "package larger than the limit");
  }
  std::vector<parts::ZipMember> members;
  const parts::ZipStatus zip =
      parts::ReadZipMembers(bytes, &Recognise, kMaxPackageFileBytes, &members);
  if (zip == parts::ZipStatus::Bad) return Fail(out, kSkinBadArchive, "not a readable ZIP archive");
  if (zip == parts::ZipStatus::TooLarge) {
    return Fail(out, kSkinTooLarge, "a member is larger than the limit");
  }

  const parts::ZipMember* ini = nullptr;
  for (const auto& m : members) {
    if (m.id == kIniId) ini = &m;
  }
  const int iniStatus =
      ParseSkinIni(ini ? std::span<const uint8_t>(ini->bytes) : std::span<const uint8_t>(),
                   &out->description, ansi);
  if (iniStatus != kSkinIniValid) {
    return Fail(out, iniStatus, ini ? "skin.ini does not parse" : "no skin.ini at the root");
  }

  size_t decodedBytes = 0;
  for (auto& m : members) {
    SkinImage* slot = SlotOf(out->images, m.id);
    if (slot == nullptr) continue;
    const PngStatus png = DecodePng(m.bytes, slot);
    m.bytes = {};
    const bool required = m.id < kFirstButtonId;
    if (png == PngStatus::TooLarge) return Fail(out, kSkinTooLarge, PngStatusText(png));
    if (png != PngStatus::Ok && required) {
      return Fail(
          out, kSkinBadImage,
          std::string(BackgroundFileName(static_cast<SkinBackground>(m.id - kFirstBackgroundId))) +
              ": " + PngStatusText(png));
    }
    decodedBytes += slot->pixels.size();
    if (decodedBytes > kMaxPackageImageBytes) {
      return Fail(out, kSkinTooLarge, "decoded images larger than the limit");
    }
  }
  for (int b = 0; b < kSkinBackgroundCount; ++b) {
    if (out->images.backgrounds[static_cast<size_t>(b)].Empty()) {
      return Fail(out, kSkinMissingBackground,
                  std::string(BackgroundFileName(static_cast<SkinBackground>(b))) + " is missing");
    }
  }
  out->path = std::u16string(path.substr(0, kMaxSkinPathChars));
  if (out->path.empty()) out->path = kBuiltInSkinPath;
  return {};
}

}  // namespace kal::ui
