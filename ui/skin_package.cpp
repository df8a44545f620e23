// A package from its bytes: the recognised members, the description, and the decoded images.
#include "ui/skin.h"
#include "ui/skin_parts.h"

namespace kal::ui {

namespace {

// Member ids: the description, then the backgrounds, then every button state.
constexpr int kIniId = 0;
// Ids are positions in the MemberNames list, so its fill order, these constants and SlotOf must
// change together.
constexpr int kFirstBackgroundId = 1;
constexpr int kFirstButtonId = kFirstBackgroundId + kSkinBackgroundCount;

// Lower-case names of every member we read, indexed by member id.
const std::vector<std::string>& MemberNames() {
  // Built once, on first use; the language makes the first call wait-protected if several threads
  // arrive together.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = {"skin.ini"};
    for (int b = 0; b < kSkinBackgroundCount; ++b) {
      all.push_back(parts::LowerAscii(BackgroundFileName(static_cast<SkinBackground>(b))));
    }
    for (int b = 0; b < kSkinButtonCount; ++b) {
      for (int s = 0; s < kSkinImageStateCount; ++s) {
        all.push_back(ButtonFileName(static_cast<SkinButton>(b), static_cast<SkinImageState>(s)));
      }
    }
    return all;
  }();
  return names;
}

// Only names at the root of the archive count, so "skin/bar.png" is passed over. ASCII case is
// ignored. The id also selects the byte limit that ReadZipMembers enforces for the member.
parts::MemberRule Recognise(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    return {};
  }
  const std::string lower = parts::LowerAscii(name);
  const std::vector<std::string>& names = MemberNames();
  for (size_t id = 0; id < names.size(); ++id) {
    if (names[id] == lower) {
      return {static_cast<int>(id), id == kIniId ? kMaxSkinIniBytes : kMaxImageFileBytes};
    }
  }
  return {};
}

SkinImage* SlotOf(SkinImageSet& images, int id) {
  if (id >= kFirstBackgroundId && id < kFirstButtonId) {
    return &images.backgrounds[static_cast<size_t>(id - kFirstBackgroundId)];
  }
  // Undoes the layout of MemberNames, where the states of one button are adjacent. With four
  // states, index 11 is button 2, state 3. The description's id gives a negative index and so
  // null.
  const int index = id - kFirstButtonId;
  if (index < 0 || index >= kSkinButtonCount * kSkinImageStateCount) return nullptr;
  return &images.buttons[static_cast<size_t>(index / kSkinImageStateCount)]
                        [static_cast<size_t>(index % kSkinImageStateCount)];
}

SkinLoadResult Fail(int status, std::string reason) { return {status, std::move(reason)}; }

// Reads everything; on a refusal what was read so far stays in `out` for the caller to drop or
// show.
SkinLoadResult Read(std::span<const uint8_t> bytes, SkinPackage* out, settings::AnsiDecoder ansi) {
  *out = SkinPackage{};
  if (bytes.size() > kMaxPackageFileBytes) {
    return Fail(kSkinTooLarge, "package larger than the limit");
  }
  std::vector<parts::ZipMember> members;
  const parts::ZipStatus zip =
      parts::ReadZipMembers(bytes, &Recognise, kMaxPackageFileBytes, &members);
  if (zip == parts::ZipStatus::Bad) return Fail(kSkinBadArchive, "not a readable ZIP archive");
  if (zip == parts::ZipStatus::TooLarge) {
    return Fail(kSkinTooLarge, "a member is larger than the limit");
  }

  // Points into members, which must not grow from here on. A missing description is parsed as
  // empty bytes, and the reason text tells the two cases apart.
  const parts::ZipMember* ini = nullptr;
  for (const auto& m : members) {
    if (m.id == kIniId) ini = &m;
  }
  const int iniStatus =
      ParseSkinIni(ini ? std::span<const uint8_t>(ini->bytes) : std::span<const uint8_t>(),
                   &out->description, ansi);
  if (iniStatus != kSkinIniValid) {
    return Fail(iniStatus, ini ? "skin.ini does not parse" : "no skin.ini at the root");
  }

  size_t decodedBytes = 0;
  for (auto& m : members) {
    SkinImage* slot = SlotOf(out->images, m.id);
    if (slot == nullptr) continue;
    const PngStatus png = DecodePng(m.bytes, slot);
    m.bytes = {};
    // The description was skipped above, so ids below kFirstButtonId are backgrounds. A button
    // image that does not decode is tolerated, since ButtonImage can fall back to the normal
    // state, but one reported as too large refuses the package.
    const bool required = m.id < kFirstButtonId;
    if (png == PngStatus::TooLarge) return Fail(kSkinTooLarge, PngStatusText(png));
    if (png != PngStatus::Ok && required) {
      return Fail(
          kSkinBadImage,
          std::string(BackgroundFileName(static_cast<SkinBackground>(m.id - kFirstBackgroundId))) +
              ": " + PngStatusText(png));
    }
    // Added up after each decode, so loading stops at the first image that takes the total over
    // the limit.
    decodedBytes += slot->pixels.size();
    if (decodedBytes > kMaxPackageImageBytes) {
      return Fail(kSkinTooLarge, "decoded images larger than the limit");
    }
  }
  // An absent background has no member that could fail in the loop above, so it is found here by
  // its empty slot. Absent button images are allowed.
  for (int b = 0; b < kSkinBackgroundCount; ++b) {
    if (out->images.backgrounds[static_cast<size_t>(b)].Empty()) {
      return Fail(kSkinMissingBackground,
                  std::string(BackgroundFileName(static_cast<SkinBackground>(b))) + " is missing");
    }
  }
  return {};
}

}  // namespace

// A refused package comes out empty. The path is set only on success, and an empty one becomes
// kBuiltInSkinPath.
SkinLoadResult ReadSkinPackage(std::span<const uint8_t> bytes, std::u16string_view path,
                               SkinPackage* out, settings::AnsiDecoder ansi) {
  const SkinLoadResult result = Read(bytes, out, ansi);
  if (result.status != kSkinLoaded) {
    *out = SkinPackage{};
    return result;
  }
  out->path = std::u16string(path.substr(0, kMaxSkinPathChars));
  if (out->path.empty()) out->path = kBuiltInSkinPath;
  return result;
}

// Keeps what was read before a refusal, which ReadSkinPackage would clear, and does not fill in
// the path.
SkinLoadResult InspectSkinPackage(std::span<const uint8_t> bytes, SkinPackage* out,
                                  settings::AnsiDecoder ansi) {
  return Read(bytes, out, ansi);
}

}  // namespace kal::ui
