/*
 * Maps an input method's GUID text to its registry key, moves install values through that key and
 * builds paths from them. Readers and writers get the key from ImeRegistryKey, so malformed GUID
 * text ends the call before the registry is touched. Reading yields a result only when all three
 * values are present; the path methods then join file names to its two folders.
 */
#include "settings/install_locations.h"

#include <initializer_list>

#include "platform/registry.h"
#include "settings/guid_text.h"

namespace kal::settings {

namespace {

constexpr std::u16string_view kImeKeyBase = u"Software\\KalidoIME3\\";

#ifdef _WIN32
constexpr char16_t kNativeSeparator = u'\\';
#else
constexpr char16_t kNativeSeparator = u'/';
#endif

// Both forms count on every platform, so a folder written with either one is recognised.
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Program-folder file: folder (ending in a separator) + parts joined by that separator.
platform::Path InFolder(const std::u16string& folder,
                        std::initializer_list<std::u16string_view> parts) {
  // The result is never empty, so back() is valid, and its last character sets the style for the
  // parts: "C:/ime" with "itf" and "lexhook.dll" becomes "C:/ime/itf/lexhook.dll".
  std::u16string text = WithTrailingSeparator(folder);
  const char16_t separator = text.back();
  bool first = true;
  for (std::u16string_view part : parts) {
    if (!first) text.push_back(separator);
    text.append(part);
    first = false;
  }
  return platform::PathFromUtf16(text);
}

}  // namespace

// The key is built from the normalized text, so the same GUID in lower or upper case gives an
// identical key.
std::optional<std::u16string> ImeRegistryKey(std::u16string_view guidText) {
  const auto guid = NormalizeGuidText(guidText);
  if (!guid) return std::nullopt;
  std::u16string key(kImeKeyBase);
  key += *guid;
  key.push_back(u'\\');
  return key;
}

// A value that is too long is refused, not cut: with 57 buffer characters, 56 pass and 57 do not.
std::optional<std::u16string> ReadImeValue(std::u16string_view guidText, std::u16string_view name,
                                           size_t bufferChars) {
  const auto key = ImeRegistryKey(guidText);
  // The size test below would refuse a zero buffer as well; testing it here saves the registry
  // read.
  if (!key || bufferChars == 0) return std::nullopt;
  auto value = platform::RegReadString(platform::RegistryRoot::LocalMachine, *key, name);
  // The reader's buffer must hold the text and the terminator it adds.
  if (!value || value->size() >= bufferChars) return std::nullopt;
  return value;
}

// Empty text becomes just the platform's separator, so callers can rely on a non-empty result.
std::u16string WithTrailingSeparator(std::u16string_view folder) {
  std::u16string text(folder);
  if (!text.empty() && IsSeparator(text.back())) return text;
  char16_t separator = kNativeSeparator;
  // Backslash is looked for first, so it wins in mixed text: "C:\a/b" becomes "C:\a/b\".
  if (text.find(u'\\') != std::u16string::npos) {
    separator = u'\\';
  } else if (text.find(u'/') != std::u16string::npos) {
    separator = u'/';
  }
  text.push_back(separator);
  return text;
}

platform::Path InstallLocations::DataFile(std::u16string_view name) const {
  // Plain concatenation: dataLocation must already end in a separator, or the name would fuse with
  // the folder's last part.
  return platform::PathFromUtf16(dataLocation + std::u16string(name));
}

platform::Path InstallLocations::ModuleFile() const {
  // The joined name is a temporary that the list only views; it lives until the return expression
  // ends, after InFolder has copied it.
  return InFolder(installLocation, {imeName + u".ime"});
}
platform::Path InstallLocations::ConfigProgram() const {
  return InFolder(installLocation, {u"config.exe"});
}
platform::Path InstallLocations::InstallerProgram() const {
  return InFolder(installLocation, {u"installer.exe"});
}
platform::Path InstallLocations::HelpFile() const {
  return InFolder(installLocation, {u"main.chm"});
}
platform::Path InstallLocations::LexHookPlugin() const {
  return InFolder(installLocation, {u"itf", u"lexhook.dll"});
}
platform::Path InstallLocations::SkinFile(std::u16string_view skinName) const {
  return InFolder(installLocation, {u"davurivir", skinName});
}
platform::Path InstallLocations::RootSkinFile() const {
  return InFolder(installLocation, {u"skin.col"});
}

std::optional<InstallLocations> ReadInstallLocations(std::u16string_view guidText) {
  auto imeName = ReadImeValue(guidText, kRegImeName, kImeNameReadChars);
  auto install = ReadImeValue(guidText, kRegInstallLocation, kLocationReadChars);
  auto data = ReadImeValue(guidText, kRegDataLocation, kLocationReadChars);
  // One missing or overlong value discards the others, so a caller never gets a partly filled
  // result.
  if (!imeName || !install || !data) return std::nullopt;
  InstallLocations locations;
  locations.imeName = std::move(*imeName);
  // Only the program folder is completed here; the data folder keeps its stored text, which
  // DataFile uses unchanged.
  locations.installLocation = WithTrailingSeparator(*install);
  locations.dataLocation = std::move(*data);
  return locations;
}

bool WriteInstallLocations(std::u16string_view guidText, const InstallLocations& locations) {
  const auto key = ImeRegistryKey(guidText);
  if (!key) return false;
  constexpr auto root = platform::RegistryRoot::LocalMachine;
  // The chain stops at the first failed write and returns false; values written before it are not
  // rolled back.
  return platform::RegWriteString(root, *key, kRegImeName, locations.imeName, false) &&
         platform::RegWriteString(root, *key, kRegInstallLocation, locations.installLocation,
                                  false) &&
         platform::RegWriteString(root, *key, kRegDataLocation, locations.dataLocation, false);
}

bool WriteSoftGroupValues(std::u16string_view guidText, const SoftGroup& soft) {
  const auto key = ImeRegistryKey(guidText);
  // An unbound group is turned away before any of its fields are read.
  if (!key || !soft.IsBound()) return false;
  constexpr auto root = platform::RegistryRoot::LocalMachine;
  constexpr size_t kUpdateInfoMaxChars = 260;
  constexpr uint32_t kDefaultLangId = 2052;
  std::u16string updateInfo = soft.Text(soft_field::kUpdateInfoAddress);
  // The guard matters because resize would pad a shorter text with null characters; a
  // 300-character text loses its last 40.
  if (updateInfo.size() > kUpdateInfoMaxChars) updateInfo.resize(kUpdateInfoMaxChars);
  // Zero counts as no language set and selects the default.
  const uint32_t langId =
      soft.Get(soft_field::kLangId) ? soft.Get(soft_field::kLangId) : kDefaultLangId;
  // IMEName is also written by WriteInstallLocations, so for the same GUID the later call decides
  // its value.
  return platform::RegWriteString(root, *key, kRegImeName, soft.Text(soft_field::kImeName),
                                  false) &&
         platform::RegWriteString(root, *key, kRegDisplayName, soft.Text(soft_field::kDisplayName),
                                  false) &&
         platform::RegWriteString(root, *key, kRegDisplayVersion,
                                  soft.Text(soft_field::kDisplayVersion), false) &&
         platform::RegWriteString(root, *key, kRegUrlUpdateInfo, updateInfo, false) &&
         platform::RegWriteString(root, *key, kRegLanguageName,
                                  soft.Text(soft_field::kLanguageName), false) &&
         platform::RegWriteString(root, *key, kRegUninstallCommand,
                                  soft.Text(soft_field::kUninstallCommand), false) &&
         platform::RegWriteDword(root, *key, kRegLangId, langId);
}

}  // namespace kal::settings
