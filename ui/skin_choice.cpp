// Choosing the skin: the named file, the folder listing, "skin.col", the built-in package.
#include "settings/install_locations.h"
#include "settings/text_settings_values.h"
#include "ui/skin.h"

namespace kal::ui {

namespace {

using settings::SameText;

std::vector<std::u16string> ListFolder(const SkinSources& sources, const platform::Path& folder) {
  return sources.listFolder ? sources.listFolder(folder) : ListSkinFolder(folder);
}

std::span<const uint8_t> BuiltIn(const SkinSources& sources) {
  return sources.builtIn ? sources.builtIn() : BuiltInSkinPackage();
}

settings::InstallLocations Locations(const SkinSources& sources) {
  settings::InstallLocations locations;
  locations.installLocation = sources.installFolder;
  return locations;
}

// The size test comes before the read so that an oversized file is not brought into memory. A
// failure in either step leaves package untouched, while ReadSkinPackage clears it when it refuses
// the contents.
bool LoadFile(const SkinSources& sources, const platform::Path& file, SkinPackage* package) {
  const auto size = platform::FileSize(file);
  if (!size || *size > kMaxPackageFileBytes) return false;
  const auto bytes = platform::ReadFileBytes(file);
  if (!bytes) return false;
  return ReadSkinPackage(*bytes, platform::PathToUtf16(file), package, sources.ansi).status ==
         kSkinLoaded;
}

bool EndsWith(std::u16string_view name, std::u16string_view suffix) {
  return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

// Picks an index into a non-empty list. Only the rotate choice moves on from the current skin:
// with three names and the current one at index 2, (2 + 1) % 3 gives 0. A current name that is no
// longer listed also gives 0.
size_t ChosenEntry(const std::vector<std::u16string>& names, const SkinNames& settingNames) {
  if (settingNames.chosen != kRotateSkinName) return 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameText(names[i], settingNames.current)) return (i + 1) % names.size();
  }
  return 0;
}

// Tries the named file, then one entry of the folder, then the root file if that is the choice.
// When the picked entry fails, the other listed skins are not tried; LoadSkin goes on to the
// built-in package.
bool LoadFromFiles(const SkinSources& sources, const SkinNames& names, SkinPackage* package) {
  const settings::InstallLocations locations = Locations(sources);
  if (!names.chosen.empty() && IsBareSkinFileName(names.chosen)) {
    const platform::Path named = locations.SkinFile(names.chosen);
    if (platform::FileExists(named) && LoadFile(sources, named, package)) return true;
  }
  const platform::Path folder = locations.SkinFile(u"");
  const std::vector<std::u16string> entries = ListFolder(sources, folder.parent_path());
  const std::vector<std::u16string> listed = FilterSkinNames(entries);
  if (!listed.empty()) {
    const std::u16string& pick = listed[ChosenEntry(listed, names)];
    if (LoadFile(sources, locations.SkinFile(pick), package)) return true;
  }
  if (names.chosen == kRootSkinName) {
    if (LoadFile(sources, locations.RootSkinFile(), package)) return true;
  }
  return false;
}

}  // namespace

// Accepts only names that form a single path component. Separators, the colon and control
// characters are refused, and so is a double dot anywhere, which means that "a..col" fails as
// well.
bool IsBareSkinFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (const char16_t c : name) {
    if (c == u'\\' || c == u'/' || c == u':' || c < 0x20) return false;
  }
  return name.find(u"..") == std::u16string_view::npos;
}

// Keeps the order of entries, which rotation relies on for its next index. The suffix match is
// case-sensitive, so "A.COL" is left out. The limit counts accepted names, so rejected entries do
// not use it up.
std::vector<std::u16string> FilterSkinNames(std::span<const std::u16string> entries) {
  std::vector<std::u16string> names;
  for (const auto& name : entries) {
    if (names.size() >= kMaxListedSkins) break;
    if (name.empty() || name[0] == u'.' || name.size() > kMaxListedSkinNameChars) continue;
    if (!EndsWith(name, u".col") && !EndsWith(name, u".icc")) continue;
    if (!IsBareSkinFileName(name)) continue;
    names.push_back(name);
  }
  return names;
}

std::u16string_view SkinFileName(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// An empty choice matches no package, so ReloadSkinIfChanged loads again on each call while
// nothing is chosen.
bool IsChosenSkin(std::u16string_view packagePath, std::u16string_view chosenName) {
  return !chosenName.empty() && SameText(SkinFileName(packagePath), chosenName);
}

// Writes the names back only when a file was loaded; falling back to the built-in package leaves
// the stored names alone. False means that even the built-in package was refused, and package is
// then empty.
bool LoadSkin(const SkinSources& sources, SkinPackage* package) {
  *package = SkinPackage{};
  const SkinNames names = ReadSkinNames(sources.settings.View());
  if (LoadFromFiles(sources, names, package)) {
    WriteSkinNames(sources.settings, SkinFileName(package->path));
    return true;
  }
  const SkinLoadResult builtIn =
      ReadSkinPackage(BuiltIn(sources), kBuiltInSkinPath, package, sources.ansi);
  return builtIn.status == kSkinLoaded;
}

bool ReloadSkinIfChanged(const SkinSources& sources, SkinPackage* package) {
  const SkinNames names = ReadSkinNames(sources.settings.View());
  // Compared before LoadSkin runs, because that call clears package and with it the old path.
  if (IsChosenSkin(package->path, names.chosen)) return false;
  LoadSkin(sources, package);
  // A position saved for the old skin's status bar need not fit the new one: place it afresh.
  sources.settings.Set(settings::skin_field::kStatusBarX, 0xFFFFFFFFu);
  sources.settings.Set(settings::skin_field::kStatusBarY, 0xFFFFFFFFu);
  return true;
}

// Each file is read and decoded in full, so one that fails to load is not offered. The built-in
// package appears only when no file in the folder loaded.
std::vector<SkinPackage> ListSkins(const SkinSources& sources) {
  std::vector<SkinPackage> skins;
  const settings::InstallLocations locations = Locations(sources);
  const platform::Path folder = locations.SkinFile(u"").parent_path();
  for (const auto& name : FilterSkinNames(ListFolder(sources, folder))) {
    SkinPackage package;
    if (!LoadFile(sources, locations.SkinFile(name), &package)) continue;
    // The menu needs names and paths only; the images of 64 skins would weigh on every process.
    package.images = SkinImageSet{};
    skins.push_back(std::move(package));
  }
  if (skins.empty()) {
    SkinPackage builtIn;
    if (ReadSkinPackage(BuiltIn(sources), kBuiltInSkinPath, &builtIn, sources.ansi).status ==
        kSkinLoaded) {
      builtIn.images = SkinImageSet{};
      skins.push_back(std::move(builtIn));
    }
  }
  return skins;
}

}  // namespace kal::ui
