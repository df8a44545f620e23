// kal_skinmaker OUT FONT: writes OUT/builtin.col (embedded in the module) and the shipped skins
// into OUT/davurivir/; FONT is the font file the glyphs come from.
#include <cstdio>
#include <filesystem>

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
  for (const auto& skin : kal::skinmaker::BuildAllSkins(glyphs)) {
    const std::filesystem::path file =
        skin.fileName == "builtin.col" ? out / skin.fileName
                                       : out / "davurivir" / std::filesystem::u8path(skin.fileName);
    if (skin.package.empty() || !kal::platform::WriteFileBytes(file, skin.package)) {
      std::fprintf(stderr, "kal_skinmaker: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
