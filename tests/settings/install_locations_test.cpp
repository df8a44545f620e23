/*
 * Checks how an input method's folders are found from its GUID: the text is accepted or refused,
 * turned into a registry key, and the values under that key become the folders from which file
 * paths are built. The registry tests run against a temporary folder named by an environment
 * variable, so each starts without values and writes those it needs. Writing and reading are then
 * checked against each other, as is the copy of soft group values into the same key.
 */
#include "settings/install_locations.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/registry.h"
#include "settings/default_settings.h"
#include "settings/guid_text.h"
#include "settings/settings_container.h"
#include "tests/support/temp_dir.h"

namespace kal::settings {
namespace {

constexpr std::u16string_view kGuid = u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}";
// The subkey ends in a backslash, and ImeRegistryKey must return it in that form.
constexpr std::u16string_view kKey =
    u"Software\\KalidoIME3\\{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}\\";

class RegistryTest : public ::testing::Test {
 protected:
  // The variable must be set before the test body makes its first registry call. It is
  // process-wide, so TearDown removes it to keep it from later tests.
  void SetUp() override { setenv("KALIME_REGISTRY_DIR", dir.Path().c_str(), 1); }
  void TearDown() override { unsetenv("KALIME_REGISTRY_DIR"); }
  // Stores the value without a trailing zero, so the readers must cope with unterminated text. A
  // failed ASSERT leaves only this helper, not the calling test.
  void Write(std::u16string_view name, std::u16string_view value) {
    ASSERT_TRUE(platform::RegWriteString(platform::RegistryRoot::LocalMachine, kKey, name, value,
                                         /*withTerminator=*/false));
  }
  test::TempDir dir;
};

// The text becomes part of a registry path, so braces, hyphen positions, length and hex digits
// must all match; a path tail after the closing brace or a full-width digit is refused.
TEST(GuidTextTest, OnlyTheRegistryFormIsAccepted) {
  const std::u16string_view refused[] = {
      u"",
      u"3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3",
      u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3",
      u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}\\..",
      u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E}",
      u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7EG}",
      u"{3C7A1F52_9B64-4E0D-A815-62F0C4D9B7E3}",
      u"{3C7A1F5-29B64-4E0D-A815-62F0C4D9B7E3}",
      u"{..\\..\\..\\Windows\\System32\\drivers}",
      u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}x",
      u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B７E3}",
  };
  for (auto text : refused) {
    EXPECT_FALSE(NormalizeGuidText(text)) << std::string(text.begin(), text.end());
    EXPECT_FALSE(ImeRegistryKey(text));
  }
  // Lower-case digits are accepted, but the result is in upper case, so one GUID leads to one key
  // text.
  EXPECT_EQ(NormalizeGuidText(u"{3c7a1f52-9b64-4e0d-a815-62f0c4d9b7e3}"), std::u16string(kGuid));
  const auto guid = ParseGuidText(kGuid);
  ASSERT_TRUE(guid);
  EXPECT_EQ((*guid)[0], 0x52);
  EXPECT_EQ((*guid)[3], 0x3C);
  EXPECT_EQ((*guid)[4], 0x64);
  EXPECT_EQ((*guid)[7], 0x4E);
  // From index 8 on the bytes follow the written order; before that each group is reversed, which
  // puts 0x52 first and 0x3C at index 3.
  EXPECT_EQ((*guid)[8], 0xA8);
  EXPECT_EQ((*guid)[15], 0xE3);
  EXPECT_EQ(FormatGuidText(*guid), kGuid);
  EXPECT_EQ(ImeRegistryKey(kGuid), std::u16string(kKey));
}

TEST_F(RegistryTest, InstallLocationWithoutTrailingBackslash) {
  Write(u"IMEName", u"kalIME");
  Write(u"InstallLocation", u"C:\\Program Files\\竹影输入法");
  Write(u"DataLocation", u"C:\\ProgramData\\KalidoIME3\\220.154\\");
  const auto locations = ReadInstallLocations(kGuid);
  ASSERT_TRUE(locations);
  EXPECT_EQ(locations->installLocation, u"C:\\Program Files\\竹影输入法\\");
  EXPECT_EQ(platform::PathToUtf16(locations->ConfigProgram()),
            u"C:\\Program Files\\竹影输入法\\config.exe");
  EXPECT_EQ(platform::PathToUtf16(locations->HelpFile()),
            u"C:\\Program Files\\竹影输入法\\main.chm");
  EXPECT_EQ(platform::PathToUtf16(locations->ModuleFile()),
            u"C:\\Program Files\\竹影输入法\\kalIME.ime");
  EXPECT_EQ(platform::PathToUtf16(locations->LexHookPlugin()),
            u"C:\\Program Files\\竹影输入法\\itf\\lexhook.dll");
  // Of the paths checked here, this one alone comes from the data folder; the others are built on
  // the install folder.
  EXPECT_EQ(platform::PathToUtf16(locations->ConfigFile()),
            u"C:\\ProgramData\\KalidoIME3\\220.154\\config.ksc");

  // With the backslash already there nothing is doubled; a POSIX folder keeps its own separator.
  Write(u"InstallLocation", u"C:\\Kalido\\");
  EXPECT_EQ(ReadInstallLocations(kGuid)->installLocation, u"C:\\Kalido\\");
  Write(u"InstallLocation", u"/opt/kalido");
  EXPECT_EQ(platform::PathToUtf16(ReadInstallLocations(kGuid)->ConfigProgram()),
            u"/opt/kalido/config.exe");
}

TEST_F(RegistryTest, MissingOrTooLongValuesMeanNoInstallation) {
  EXPECT_FALSE(ReadInstallLocations(kGuid));
  Write(u"IMEName", u"kalIME");
  Write(u"InstallLocation", u"C:\\Kalido");
  EXPECT_FALSE(ReadInstallLocations(kGuid));  // no DataLocation
  Write(u"DataLocation", u"C:\\Data\\");
  EXPECT_TRUE(ReadInstallLocations(kGuid));
  // The key holds a complete set of values by now, so this can fail only because of the GUID text.
  EXPECT_FALSE(ReadInstallLocations(u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}\\..\\x"));

  // IMEName is read into 57 characters: 56 fit with the terminator, 57 fill the buffer.
  Write(u"IMEName", std::u16string(56, u'n'));
  EXPECT_TRUE(ReadInstallLocations(kGuid));
  Write(u"IMEName", std::u16string(57, u'n'));
  EXPECT_FALSE(ReadInstallLocations(kGuid));
  // The size passed in counts the terminator, so the 57 stored units need 58.
  EXPECT_FALSE(ReadImeValue(kGuid, u"IMEName", 57));
  EXPECT_TRUE(ReadImeValue(kGuid, u"IMEName", 58));
}

TEST_F(RegistryTest, WrittenValuesAreFoundTheSameWay) {
  InstallLocations written;
  written.imeName = u"kalIME";
  written.installLocation = u"/opt/kalido/";
  written.dataLocation = u"/var/lib/kalido/";
  ASSERT_TRUE(WriteInstallLocations(kGuid, written));
  const auto read = ReadInstallLocations(kGuid);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->imeName, written.imeName);
  EXPECT_EQ(read->dataLocation, written.dataLocation);

  std::vector<uint8_t> shipped = BuildDefaultContainer();
  const auto settings = BindSettings(shipped);
  ASSERT_TRUE(settings);
  // The write lands in shipped, which Soft() then reads, so that vector must stay alive and keep
  // its storage. The 300 units put in here come back from the registry as 260.
  settings->WriteSoft().SetText(soft_field::kUpdateInfoAddress, std::u16string(300, u'u'));
  ASSERT_TRUE(WriteSoftGroupValues(kGuid, settings->Soft()));
  constexpr auto root = platform::RegistryRoot::LocalMachine;
  EXPECT_EQ(platform::RegReadString(root, kKey, u"DisplayName"),
            settings->Soft().Text(soft_field::kDisplayName));
  EXPECT_EQ(platform::RegReadString(root, kKey, u"URLUpdateInfo")->size(), 260u);
  EXPECT_EQ(platform::RegReadDword(root, kKey, u"LANGID"), 2052u);
  EXPECT_TRUE(platform::RegReadString(root, kKey, u"UnstallCommand"));
}

}  // namespace
}  // namespace kal::settings
