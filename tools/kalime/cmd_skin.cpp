// kalime skin info|list: what a skin package holds, and which skin the choice order takes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "settings/settings_layout.h"
#include "tabletools/gbk.h"
#include "tools/kalime/commands.h"
#include "tools/kalime/json_out.h"
#include "ui/skin.h"

namespace {

using kal::platform::Path;
namespace ui = kal::ui;

// A single number is written bare, anything else as an array: {7} gives 7, {1,2} gives [1,2] and
// an empty list gives [].
std::string NumbersJson(const std::vector<int>& numbers) {
  if (numbers.size() == 1) return std::to_string(numbers[0]);
  std::string out = "[";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += ",";
    out += std::to_string(numbers[i]);
  }
  return out + "]";
}

// Collects fields until the section changes, then writes them as one object. This relies on
// DescribeSkin giving the fields of a section in a row; a section that came back later would
// appear as a second key of the same name.
std::string FieldsJson(const ui::SkinDescription& description) {
  std::string out = "{";
  std::u16string_view section;
  kal::tools::JsonObject keys;
  // Stays false until the first field, so the flush caused by the first section name writes
  // nothing, and a description without fields gives {}.
  bool any = false;
  const auto flush = [&] {
    if (!any) return;
    // A length above 1 means that a section already follows the opening brace.
    if (out.size() > 1) out += ",";
    out += kal::tools::JsonQuote(section) + ":" + keys.Finish();
    keys = kal::tools::JsonObject();
  };
  for (const ui::SkinField& f : ui::DescribeSkin(description)) {
    if (f.section != section) {
      flush();
      section = f.section;
    }
    any = true;
    const std::string key = kal::platform::Utf16ToUtf8(f.key);
    if (f.isText) {
      keys.String(key, f.text);
    } else {
      keys.Raw(key, NumbersJson(f.numbers));
    }
  }
  // No change of section follows the last one, so it is written here.
  flush();
  return out + "}";
}

// Maps each image's file name to [width,height]. Empty images are left out, so a missing key means
// the package has no such image.
std::string ImagesJson(const ui::SkinImageSet& images) {
  kal::tools::JsonObject out;
  const auto add = [&](std::string_view name, const ui::SkinImage& image) {
    if (image.Empty()) return;
    out.Raw(name, "[" + std::to_string(image.width) + "," + std::to_string(image.height) + "]");
  };
  for (int b = 0; b < ui::kSkinBackgroundCount; ++b) {
    add(ui::BackgroundFileName(static_cast<ui::SkinBackground>(b)), images.backgrounds[b]);
  }
  for (int b = 0; b < ui::kSkinButtonCount; ++b) {
    for (int s = 0; s < ui::kSkinImageStateCount; ++s) {
      const auto button = static_cast<ui::SkinButton>(b);
      add(ui::ButtonFileName(button, static_cast<ui::SkinImageState>(s)), images.buttons[b][s]);
    }
  }
  return out.Finish();
}

int RunInfo(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kalime skin info FILE.col\n");
    return 2;
  }
  const Path file = kal::platform::PathFromUtf16(kal::platform::Utf8ToUtf16(argv[1]));
  const auto size = kal::platform::FileSize(file);
  std::optional<std::vector<uint8_t>> bytes;
  // The size is checked first, so that an oversized file is never loaded into memory.
  if (size && *size <= ui::kMaxPackageFileBytes) bytes = kal::platform::ReadFileBytes(file);
  kal::tools::JsonObject out;
  if (!bytes) {
    out.Number("status", size ? ui::kSkinTooLarge : ui::kSkinBadArchive);
    out.String("reason", size ? "package larger than the limit" : "cannot read the file");
    std::printf("%s\n", out.Finish().c_str());
    return 1;
  }
  ui::SkinPackage package;
  const ui::SkinLoadResult r =
      ui::InspectSkinPackage(*bytes, &package, &kal::tabletools::DecodeGbk);
  out.Number("status", r.status);
  if (!r.reason.empty()) out.String("reason", std::string_view(r.reason));
  // Fields and images are printed whatever the status is, so a package that was refused still
  // shows what was taken from it.
  out.Raw("fields", FieldsJson(package.description));
  out.Raw("images", ImagesJson(package.images));
  std::printf("%s\n", out.Finish().c_str());
  return r.status == ui::kSkinLoaded ? 0 : 1;
}

// The listing the choice sees, with what each entry would give.
std::vector<std::u16string> g_entries;
// Handed to LoadSkin as a plain function pointer, so the entries reach it through g_entries rather
// than a capture. The path is ignored: the choice sees the same listing that was printed.
std::vector<std::u16string> Entries(const Path&) { return g_entries; }

int RunList(int argc, char** argv) {
  std::u16string chosen;
  std::u16string current;
  const char* dir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--chosen") == 0 && i + 1 < argc) {
      chosen = kal::platform::Utf8ToUtf16(argv[++i]);
    } else if (std::strcmp(argv[i], "--current") == 0 && i + 1 < argc) {
      current = kal::platform::Utf8ToUtf16(argv[++i]);
    } else if (dir == nullptr && argv[i][0] != '-') {
      dir = argv[i];
    } else {
      // Clearing dir marks an unknown option, a missing value or a second folder as wrong usage,
      // even if a folder was already accepted.
      dir = nullptr;
      break;
    }
  }
  if (dir == nullptr) {
    std::fprintf(stderr, "usage: kalime skin list DIR [--chosen NAME] [--current NAME]\n");
    return 2;
  }
  // DIR is a program folder holding davurivir/, or the skin folder itself.
  Path install = kal::platform::PathFromUtf16(kal::platform::Utf8ToUtf16(dir));
  // If DIR has no davurivir inside, it is taken as the skin folder and its parent becomes the
  // program folder: app/davurivir gives app/davurivir/.. here.
  if (!std::filesystem::is_directory(install / "davurivir")) install = install / "..";
  const Path folder = install / "davurivir";

  // A zeroed skin group in memory takes the place of a config.ksc, so the choice can be tried
  // without one. settings points into it, so group must stay alive and unresized.
  std::vector<uint8_t> group(kal::settings::layout::skin::kSize, 0);
  const kal::settings::SkinGroupWriter settings(group.data());
  // Both names are cut to kSkinNameChars units before they go into the group.
  settings.SetText(kal::settings::skin_field::kSkinName, chosen.substr(0, ui::kSkinNameChars));
  settings.SetText(kal::settings::skin_field::kCurrentSkinName,
                   current.substr(0, ui::kSkinNameChars));

  g_entries = ui::ListSkinFolder(folder);
  ui::SkinSources sources;
  sources.installFolder = kal::platform::PathToUtf16(install) + u"/";
  sources.settings = settings;
  sources.ansi = &kal::tabletools::DecodeGbk;
  sources.listFolder = &Entries;

  std::string listing = "[";
  // Every filtered entry is read here whatever the choice will be; one that fails is listed with
  // its status and reason and does not end the command.
  for (const auto& name : ui::FilterSkinNames(g_entries)) {
    const auto bytes = kal::platform::ReadFileBytes(folder / kal::platform::PathFromUtf16(name));
    ui::SkinPackage package;
    const ui::SkinLoadResult r =
        bytes ? ui::ReadSkinPackage(*bytes, name, &package, sources.ansi)
              : ui::SkinLoadResult{ui::kSkinBadArchive, "cannot read the file"};
    kal::tools::JsonObject entry;
    entry.String("file", name).Number("status", r.status);
    // The name comes from the package's own description, so it is given only when the package
    // loaded.
    if (r.status == ui::kSkinLoaded) entry.String("name", package.description.info.name);
    if (!r.reason.empty()) entry.String("reason", std::string_view(r.reason));
    if (listing.size() > 1) listing += ",";
    listing += entry.Finish();
  }
  listing += "]";

  ui::SkinPackage loaded;
  const bool ok = ui::LoadSkin(sources, &loaded);
  // Read back from the same group after LoadSkin, so the output shows the names as the choice
  // leaves them, not just as they were given.
  const ui::SkinNames after = ui::ReadSkinNames(settings.View());
  kal::tools::JsonObject out;
  out.Raw("listing", listing);
  out.String("loaded", ok ? std::u16string(ui::SkinFileName(loaded.path)) : std::u16string());
  out.String("name", loaded.description.info.name);
  out.String("使用皮肤名称", after.chosen);
  out.String("current", after.current);
  std::printf("%s\n", out.Finish().c_str());
  // The status reflects the choice alone; broken packages in the listing do not affect it.
  return ok ? 0 : 1;
}

}  // namespace

KAL_COMMAND("skin info", "skin info FILE.col            print what a skin package holds as JSON",
            RunInfo);
KAL_COMMAND("skin list",
            "skin list DIR [--chosen NAME] [--current NAME]   the skin the choice takes over DIR",
            RunList);
