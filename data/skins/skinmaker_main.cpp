// kal_skinmaker OUT FONT: writes OUT/builtin.col (embedded in the module), the shipped skins
// into OUT/davurivir/ and the module's language-bar icons into OUT/icons/<id>.ico; FONT is the
// font file the glyphs come from.
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/skins/skinmaker.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kal_skinmaker OUT FONT\n");
    return 2;
  }
  kal::skinmaker::Glyphs glyphs(argv[2]);
  if (!glyphs.Ok()) {
    std::fprintf(stderr, "kal_skinmaker: cannot open the font %s\n", argv[2]);
    return 1;
  }
  const std::filesystem::path out = argv[1];
  kal::platform::CreateDirectories(out / "davurivir");
  kal::platform::CreateDirectories(out / "icons");
  for (const auto& skin : kal::skinmaker::BuildAllSkins(glyphs)) {
    const std::filesystem::path file =
        skin.fileName == "builtin.col" ? out / skin.fileName
                                       : out / "davurivir" / std::filesystem::u8path(skin.fileName);
    if (skin.package.empty() || !kal::platform::WriteFileBytes(file, skin.package)) {
      std::fprintf(stderr, "kal_skinmaker: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  for (const auto& icon : kal::skinmaker::BuildLangBarIcons(glyphs)) {
    const std::filesystem::path file = out / "icons" / (std::to_string(icon.id) + ".ico");
    if (!kal::platform::WriteFileBytes(file, icon.file)) {
      std::fprintf(stderr, "kal_skinmaker: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
