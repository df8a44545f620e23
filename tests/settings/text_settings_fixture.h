// A shipped config.ksc in memory, bound, for the text-form tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "settings/default_settings.h"
#include "settings/text_settings.h"

namespace kal::settings::test {

inline std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

class TextSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = BuildDefaultContainer();
    auto bound = BindSettings(bytes);
    ASSERT_TRUE(bound.has_value());
    settings = *bound;
  }

  // Applies one line of a section through the module's own conversion.
  bool Apply(SettingsSection section, std::u16string_view key, std::u16string_view value) {
    return ApplySettingLine(settings, ModuleGroupTextService(), section, key, value);
  }
  bool Ime(std::u16string_view key, std::u16string_view value) {
    return Apply(SettingsSection::kIme, key, value);
  }
  bool Kme(std::u16string_view key, std::u16string_view value) {
    return Apply(SettingsSection::kKme, key, value);
  }
  bool Skin(std::u16string_view key, std::u16string_view value) {
    return Apply(SettingsSection::kSkin, key, value);
  }

  std::vector<uint8_t> bytes;
  Settings settings;
};

}  // namespace kal::settings::test
