// The settings the skin choice reads and writes, kept in one place so that a change of their
// home in the settings group touches only this file.
#include "engine/commands/clipboard_file_decoders.h"
#include "engine/context_resources.h"
#include "ui/skin.h"

namespace kal::ui {

SkinNames ReadSkinNames(const settings::SkinGroup& skin) {
  if (!skin.IsBound()) return {};
  return {skin.Text(settings::skin_field::kSkinName),
          skin.Text(settings::skin_field::kCurrentSkinName)};
}

void WriteSkinNames(const settings::SkinGroupWriter& skin, std::u16string_view fileName) {
  if (!skin.IsBound()) return;
  const std::u16string_view name = fileName.substr(0, kSkinNameChars);
  skin.SetText(settings::skin_field::kSkinName, name);
  skin.SetText(settings::skin_field::kCurrentSkinName, name);
}

SkinSources ContextSkinSources(const engine::InputContext& context) {
  SkinSources sources;
  if (context.resources == nullptr) return sources;
  sources.installFolder = context.resources->locations.installLocation;
  sources.settings = context.resources->settings.WriteSkin();
  sources.ansi = engine::InstalledAnsiDecoder();
  if (sources.ansi == nullptr) sources.ansi = SystemAnsiDecoder();
  return sources;
}

bool LoadSkin(const engine::InputContext& context, SkinPackage* package) {
  return LoadSkin(ContextSkinSources(context), package);
}

}  // namespace kal::ui
