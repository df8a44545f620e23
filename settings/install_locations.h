// Where an installed input method lives: the registry key named by its GUID, the values the
// installer writes there, and the files of its data and program folders.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "settings/settings_groups.h"

namespace kal::settings {

// Registry value names.
inline constexpr std::u16string_view kRegDataLocation = u"DataLocation";
inline constexpr std::u16string_view kRegInstallLocation = u"InstallLocation";
inline constexpr std::u16string_view kRegImeName = u"IMEName";
inline constexpr std::u16string_view kRegDisplayName = u"DisplayName";
inline constexpr std::u16string_view kRegDisplayVersion = u"DisplayVersion";
inline constexpr std::u16string_view kRegUrlUpdateInfo = u"URLUpdateInfo";
inline constexpr std::u16string_view kRegLanguageName = u"LanguageName";
inline constexpr std::u16string_view kRegUninstallCommand = u"UnstallCommand";  // spelled so
inline constexpr std::u16string_view kRegLangId = u"LANGID";

// Buffer sizes (characters, terminator included) the readers use.
inline constexpr size_t kImeNameReadChars = 57;  // at most 56 characters
inline constexpr size_t kLocationReadChars = 260;

// Data-folder files, in the order the store opens them.
inline constexpr std::u16string_view kConfigFile = u"config.ksc";
inline constexpr std::u16string_view kMainTableFile = u"main.kmg";
inline constexpr std::u16string_view kEnglishTableFile = u"engl.kmg";
inline constexpr std::u16string_view kTemporaryTableFile = u"temp.kmg";
inline constexpr std::u16string_view kSingleCharTableFile = u"danzi.kmi";
inline constexpr std::u16string_view kAssociationTableFile = u"sysl.kmg";
inline constexpr std::u16string_view kTraditionalMapFile = u"traditional.kms";
inline constexpr std::u16string_view kSimplifiedMapFile = u"simplified.kms";
inline constexpr std::u16string_view kDictionaryMapFile = u"dict.kms";
inline constexpr std::u16string_view kGuideTableFile = u"yindaoku.kmg";

// "Software\KalidoIME3\{GUID}\" under HKEY_LOCAL_MACHINE; nothing unless `guidText` is in
// registry form (guid_text.h).
std::optional<std::u16string> ImeRegistryKey(std::u16string_view guidText);

// Reads one string value of the input method's key into a buffer of `bufferChars` characters
// (terminator included): nothing when the key or value is missing or the value does not fit with
// its terminator.
std::optional<std::u16string> ReadImeValue(std::u16string_view guidText, std::u16string_view name,
                                           size_t bufferChars = kLocationReadChars);

// Folder text ending in a separator: kept when it already ends in '\' or '/', else the separator
// the text already uses is appended ('\' when it has a backslash, '/' when it has a slash, else
// the platform's own).
std::u16string WithTrailingSeparator(std::u16string_view folder);

// What an engine instance, config and the tools need from the registry.
struct InstallLocations {
  std::u16string imeName;          // base name of the installed module file
  std::u16string installLocation;  // program folder, ending in a separator
  std::u16string dataLocation;     // data folder as stored (it ends in a separator)

  platform::Path DataFile(std::u16string_view name) const;  // data folder + name
  platform::Path ConfigFile() const { return DataFile(kConfigFile); }
  platform::Path ModuleFile() const;        // IMEName + ".ime" in the program folder
  platform::Path ConfigProgram() const;     // "config.exe"
  platform::Path InstallerProgram() const;  // "installer.exe"
  platform::Path HelpFile() const;          // "main.chm"
  platform::Path LexHookPlugin() const;     // "itf\lexhook.dll"
  platform::Path SkinFile(std::u16string_view skinName) const;  // "davurivir\" + name
  platform::Path RootSkinFile() const;                          // "skin.col"
};

// Reads "IMEName" (at most 56 characters), "InstallLocation" and "DataLocation"; nothing when
// the GUID text is not in registry form or any value is missing or too long.
std::optional<InstallLocations> ReadInstallLocations(std::u16string_view guidText);

// Writes the values the installer owns (strings without the terminator, as the system's readers
// expect to terminate them). Used by the installer and by tests and tools on every platform.
bool WriteInstallLocations(std::u16string_view guidText, const InstallLocations& locations);

// Writes the values taken from SoftGroup: "IMEName", "DisplayName", "DisplayVersion",
// "URLUpdateInfo" (at most 260 characters), "LanguageName", "UnstallCommand" and "LANGID"
// (2052 when the group holds none).
bool WriteSoftGroupValues(std::u16string_view guidText, const SoftGroup& soft);

}  // namespace kal::settings
