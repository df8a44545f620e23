/*
 * Turns the bound setting groups into one sectioned text and applies such a text, or a single line
 * of it, back to them. Ime settings, punctuation, key roots, key bindings and word rules go
 * through direct format and apply functions, while the kme and skin settings pass through the
 * function pointers of a GroupTextService. A whole read clears the rebuilt tables, applies table
 * lines as they come, then applies the queued ime, kme and skin lines and rewrites those three
 * section headers. The byte forms only add encoding or decoding around the text forms.
 */
#include "settings/text_settings.h"

#include <cstring>

#include "settings/field_access.h"
#include "settings/key_table.h"
#include "settings/text_settings_groups.h"
#include "settings/text_settings_ime.h"
#include "settings/text_settings_tables.h"
#include "settings/text_settings_values.h"

namespace kal::settings {

namespace {

// Its address matters as well as its contents: ParseThroughService compares against it to decide
// whether a result code can be trusted to report an unknown key.
constexpr GroupTextService kModuleService{&ParseGroupLine, &FormatGroup};

// The title is for people only and sits behind "//" between two dashed rules. The section itself
// is named by SectionLineText, so a title can be reworded without touching how the section is
// named.
void Banner(std::u16string& out, std::u16string_view title, SettingsSection section) {
  const std::u16string dashes = u"//" + std::u16string(54, u'-') + u"\r\n";
  out += dashes;
  out += u"//  ";
  out += std::u16string(7, u'\u3000');
  out += u' ';
  out += title;
  out += u"\r\n";
  out += dashes;
  out += SectionLineText(section);
  out += u"\r\n";
}

// An absent service, an unbound group or a count of zero or less gives an empty string, so the
// caller's banner then stands with nothing under it.
std::u16string FormatThroughService(const GroupTextService* service, uint8_t* group, int kind) {
  if (service == nullptr || service->formatGroup == nullptr || group == nullptr) return {};
  std::u16string buffer(kGroupTextCapacity, u'\0');
  const int written = service->formatGroup(group, buffer.data(), kGroupTextCapacity, kind);
  if (written <= 0) return {};
  // The returned count is capped at the buffer size: 5000 would become 4096, so the resize can
  // shorten the text but never lengthen it.
  buffer.resize(std::min<size_t>(static_cast<size_t>(written), buffer.size()));
  // A foreign formatter may stop short of its count; the text ends at its terminator.
  buffer.resize(std::u16string_view(buffer.c_str()).size());
  return buffer;
}

bool ParseThroughService(const GroupTextService* service, uint8_t* group, std::u16string_view key,
                         std::u16string_view value, int kind) {
  if (service == nullptr || service->parseGroupLine == nullptr || group == nullptr) return false;
  // A string_view need not end in NUL, and the service takes bare pointers, so both parts are
  // copied into terminated strings that live through the call.
  const std::u16string k(key);
  const std::u16string v(value);
  const int result = service->parseGroupLine(group, k.c_str(), v.c_str(), kind);
  // Only the module's own conversion reports unknown keys; another one just applies.
  return service == &kModuleService ? result == 0 : true;
}

// Sets name, type and size to the fixed values of the group, whatever the header held before.
void RewriteHeader(uint8_t* section, const char* name, layout::GroupType type, size_t size) {
  WriteSectionHeader(section,
                     {static_cast<uint32_t>(size), static_cast<uint8_t>(type), std::string(name)});
}

// Views into the text being read, which outlives them.
struct PendingLine {
  std::u16string_view key;
  std::u16string_view value;
};

}  // namespace

const GroupTextService* ModuleGroupTextService() { return &kModuleService; }

std::u16string WriteSettingsText(const Settings& settings, const GroupTextService* service) {
  std::u16string out;
  if (!settings.IsBound()) return out;
  // The shipped settings come to some 6 000 units: room for them at once, not by doubling.
  out.reserve(1 << 13);
  Banner(out, u"IME设置", SettingsSection::kIme);
  out += FormatImeSettings(settings.Ime());
  Banner(out, u"KME设置", SettingsSection::kKme);
  // The writer is used only to get a non-const pointer, which formatGroup's signature demands.
  out += FormatThroughService(service, settings.WriteKme().Data(), kGroupKindKme);
  Banner(out, u"SKIN设置", SettingsSection::kSkin);
  out += FormatThroughService(service, settings.WriteSkin().Data(), kGroupKindSkin);
  Banner(out, u"中文符号定义", SettingsSection::kPunctuation);
  out += FormatPunctuation(settings.Ime());
  Banner(out, u"键位字根表", SettingsSection::kKeyRoots);
  out += FormatKeyRoots(settings.Ime());
  Banner(out, u"按键功能", SettingsSection::kKeyBindings);
  out += FormatKeyBindings(settings.Kme());
  Banner(out, u"构词规则定义", SettingsSection::kWordRules);
  out += FormatWordRules(settings.Kme());
  return out;
}

// Changes just what the line names: unlike ReadSettingsText it clears no table and rewrites no
// header. Lines under kNone end in the default case and are refused.
bool ApplySettingLine(const Settings& settings, const GroupTextService* service,
                      SettingsSection section, std::u16string_view key, std::u16string_view value) {
  if (!settings.IsBound()) return false;
  switch (section) {
    case SettingsSection::kKeyBindings:
      return ApplyKeyBindingLine(settings.WriteKme(), key, value);
    case SettingsSection::kIme:
      return ApplyImeSetting(settings.WriteIme(), key, value);
    case SettingsSection::kKme:
      return ParseThroughService(service, settings.WriteKme().Data(), key, value, kGroupKindKme);
    case SettingsSection::kSkin:
      return ParseThroughService(service, settings.WriteSkin().Data(), key, value, kGroupKindSkin);
    case SettingsSection::kWordRules:
      return ApplyWordRuleLine(settings.WriteKme(), key, value);
    case SettingsSection::kPunctuation:
      return ApplyPunctuationLine(settings.WriteIme(), key, value);
    case SettingsSection::kKeyRoots:
      return ApplyKeyRootLine(settings.WriteIme(), key, value);
    default:
      return false;
  }
}

void ReadSettingsText(const Settings& settings, const GroupTextService* service,
                      std::u16string_view text) {
  if (!settings.IsBound()) return;
  const ImeGroupWriter ime = settings.WriteIme();
  const KmeGroupWriter kme = settings.WriteKme();
  const SkinGroupWriter skin = settings.WriteSkin();

  // What the text rebuilds starts empty, so a text without "[-按键功能-]" leaves no bindings.
  ClearKeyBindings(kme);
  // An empty term list zeroes the whole rule, its ending 0 included.
  for (size_t length = 0; length < layout::kme::kWordRuleCount; ++length) {
    kme.SetWordRule(length, {});
  }
  // One loop serves both tables because each has 128 slots; if kPunctEntryCount and kKeyRootCount
  // ever differ, it must be split.
  for (size_t slot = 0; slot < layout::ime::kPunctEntryCount; ++slot) {
    ime.SetPunctText(slot, layout::ime::kPunctNone, u"");
    ime.SetKeyRoot(slot, u"");
  }

  std::vector<PendingLine> imeLines, kmeLines, skinLines;
  // Lines ahead of the first section line keep kNone, so ApplySettingLine drops them.
  SettingsSection section = SettingsSection::kNone;
  ForEachSettingLine(text, [&](std::u16string_view line) {
    if (IsSectionLine(line)) {
      section = SectionOfLine(line);
      // Anything after the section mark on the same line is not applied here;
      // ApplySectionedSettingLine handles that form.
      return;
    }
    std::u16string_view key, value;
    if (!SplitSettingLine(line, key, value)) return;
    // Queuing fixes the order of the three groups regardless of the text: a skin section placed
    // first is still applied after ime and kme, and after every table line.
    switch (section) {
      case SettingsSection::kIme:
        imeLines.push_back({key, value});
        break;
      case SettingsSection::kKme:
        kmeLines.push_back({key, value});
        break;
      case SettingsSection::kSkin:
        skinLines.push_back({key, value});
        break;
      default:
        // The result is ignored, so a refused line does not stop the rest of the text.
        ApplySettingLine(settings, service, section, key, value);
        break;
    }
  });

  for (const auto& l : imeLines) ApplyImeSetting(ime, l.key, l.value);
  RewriteHeader(ime.Data(), layout::kImeSectionName, layout::GroupType::Ime, layout::ime::kSize);
  for (const auto& l : kmeLines) {
    ParseThroughService(service, kme.Data(), l.key, l.value, kGroupKindKme);
  }
  RewriteHeader(kme.Data(), layout::kKmeSectionName, layout::GroupType::Kme, layout::kme::kSize);
  for (const auto& l : skinLines) {
    ParseThroughService(service, skin.Data(), l.key, l.value, kGroupKindSkin);
  }
  RewriteHeader(skin.Data(), layout::kSkinSectionName, layout::GroupType::Skin,
                layout::skin::kSize);
}

bool ApplySectionedSettingLine(const Settings& settings, const GroupTextService* service,
                               std::u16string_view line) {
  if (!IsSectionLine(line)) return false;
  // In "[-KME设置-]候选唯一自动上屏码长=4" the mark "-]" is found at 7; units 0 to 8 form the section line,
  // and the rest from 9 splits into the key and "4".
  const size_t close = line.find(u"-]");
  if (close == std::u16string_view::npos) return false;
  const SettingsSection section = SectionOfLine(line.substr(0, close + 2));
  std::u16string_view key, value;
  if (!SplitSettingLine(line.substr(close + 2), key, value)) return false;
  return ApplySettingLine(settings, service, section, key, value);
}

std::vector<uint8_t> WriteSettingsFile(const Settings& settings, const GroupTextService* service) {
  return EncodeSettingsText(WriteSettingsText(settings, service));
}

void ReadSettingsFile(const Settings& settings, const GroupTextService* service,
                      std::span<const uint8_t> bytes, AnsiDecoder ansi) {
  // The decoded text is a temporary that lasts until the call returns, which keeps the views
  // queued during the read valid.
  ReadSettingsText(settings, service, DecodeSettingsText(bytes, ansi));
}

}  // namespace kal::settings
