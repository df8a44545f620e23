// Small packages for the skin tests: a valid description and images built in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/skin.h"

namespace kal::test {

// A description with the version line, a name and the given extra lines (CR LF added).
std::string SkinIniText(const std::string& name, const std::string& extraLines = "");
std::vector<uint8_t> Bytes(const std::string& text);

// A w × h image filled with one BGRA value.
ui::SkinImage SolidImage(int width, int height, uint32_t bgra = 0xFF808080);

ui::ZipEntry Entry(const std::string& name, std::vector<uint8_t> bytes, bool deflate = true);

// The entries of a loadable package: skin.ini named `name` and the five backgrounds, each name
// prefixed by `folder`.
std::vector<ui::ZipEntry> MinimalSkinEntries(const std::string& name,
                                             const std::string& folder = "");
std::vector<uint8_t> MinimalSkin(const std::string& name);

// A PNG whose header claims these dimensions and bit depth (CRCs valid, image data cut short).
std::vector<uint8_t> PngWithHeader(uint32_t width, uint32_t height, uint8_t bitDepth,
                                   uint8_t colorType);

// A real PNG through libpng: `rows` holds the packed rows as libpng expects them for the colour
// type and depth; `palette` is RGB triples, `transparency` the tRNS bytes (both may be empty).
std::vector<uint8_t> WritePng(int width, int height, int colorType, int bitDepth,
                              const std::vector<uint8_t>& rows,
                              const std::vector<uint8_t>& palette = {},
                              const std::vector<uint8_t>& transparency = {});

}  // namespace kal::test
