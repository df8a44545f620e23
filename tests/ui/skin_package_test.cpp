// Packages: what is read from the archive, the images, and hostile archives.
#include <gtest/gtest.h>

#include "engine/commands/clipboard_file_decoders.h"
#include "tests/ui/skin_fixtures.h"

namespace kal::ui {
namespace {

using test::Entry;
using test::MinimalSkinEntries;

// Zips the entries and reads them back at once. The path names no real file: the archive comes
// from memory, and the tests just expect the path to reappear in the package.
SkinLoadResult Read(const std::vector<ZipEntry>& entries, SkinPackage* out) {
  return ReadSkinPackage(WriteZip(entries), u"C:\\k\\davurivir\\a.col", out);
}

TEST(SkinPackageTest, MinimalPackageLoadsWithItsPath) {
  SkinPackage p;
  const SkinLoadResult r = Read(MinimalSkinEntries("最小"), &p);
  ASSERT_EQ(r.status, kSkinLoaded) << r.reason;
  EXPECT_EQ(p.path, u"C:\\k\\davurivir\\a.col");
  EXPECT_EQ(p.description.info.name, u"最小");
  // The five backgrounds are the same 4 × 3 image, so a width of 4 shows that each slot was
  // filled.
  for (const auto& b : p.images.backgrounds) EXPECT_EQ(b.width, 4);
  // Buttons are optional: without menu.png the package loads and the lookup gives null.
  EXPECT_EQ(ButtonImage(p.images, kMenuButton, kImageNormal), nullptr);
}

TEST(SkinPackageTest, NamesAtTheRootMatchInAnyCaseAndStoredMembersToo) {
  std::vector<ZipEntry> entries = MinimalSkinEntries("大写");
  for (auto& e : entries) {
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : e.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Stored without compression, which covers the second way a member can be packed.
    e.deflate = false;
  }
  SkinPackage p;
  EXPECT_EQ(Read(entries, &p).status, kSkinLoaded);
}

// Each row starts from a loadable package or its bytes and spoils one thing, or passes bytes that
// are no archive, and names the status expected. Entries are picked by their position in
// MinimalSkinEntries, so e[0] is skin.ini and e[1] to e[4] are backgrounds.
TEST(SkinPackageTest, RejectionTable) {
  const std::vector<uint8_t> png = EncodePng(test::SolidImage(2, 2));
  const std::vector<uint8_t> skin = WriteZip(MinimalSkinEntries("x"));
  struct Case {
    const char* what;
    std::vector<uint8_t> archive;
    int status;
  };
  std::vector<Case> cases;
  cases.push_back({"images in a sub-folder", WriteZip([&] {
                     auto e = MinimalSkinEntries("x", "skin/");
                     // Puts the description back at the root, so the read gets past it and fails
                     // on the images.
                     e[0].name = "skin.ini";
                     return e;
                   }()),
                   kSkinMissingBackground});
  // Here skin.ini is in the folder too. It is not looked for there, so the result is the same as
  // for an empty description.
  cases.push_back(
      {"everything in a sub-folder", WriteZip(MinimalSkinEntries("x", "a/")), kSkinIniNoText});
  cases.push_back({"backslash folder", WriteZip([&] {
                     auto e = MinimalSkinEntries("x");
                     // The backslash is not stripped to find bar.png behind it, so that background
                     // counts as missing.
                     e[1].name = "x\\bar.png";
                     return e;
                   }()),
                   kSkinMissingBackground});
  cases.push_back({"no version line", WriteZip([&] {
                     auto e = MinimalSkinEntries("x");
                     e[0].bytes = test::Bytes("[-皮肤信息-]\r\n名称=x\r\n");
                     return e;
                   }()),
                   kSkinIniWrongVersion});
  // The status of the description parser is passed on unchanged as the status of the load.
  cases.push_back({"no name", WriteZip(MinimalSkinEntries("")), kSkinIniNoName});
  cases.push_back({"background not a PNG", WriteZip([&] {
                     auto e = MinimalSkinEntries("x");
                     e[2].bytes = test::Bytes("not a png");
                     return e;
                   }()),
                   kSkinBadImage});
  cases.push_back({"16-bit background", WriteZip([&] {
                     auto e = MinimalSkinEntries("x");
                     // Colour type 6 is RGB with alpha, at 16 bits per channel.
                     e[3].bytes = test::PngWithHeader(4, 4, 16, 6);
                     return e;
                   }()),
                   kSkinBadImage});
  cases.push_back({"60000 x 60000 header", WriteZip([&] {
                     auto e = MinimalSkinEntries("x");
                     // At four bytes per pixel this would decode to 14.4 GB. The data behind the
                     // header is cut short, so the size status shows that the header is judged
                     // before the image data.
                     e[4].bytes = test::PngWithHeader(60000, 60000, 8, 6);
                     return e;
                   }()),
                   kSkinTooLarge});
  cases.push_back({"huge button image header", WriteZip([&] {
                     auto e = MinimalSkinEntries("x");
                     // A button image that cannot be decoded is skipped, but one with an oversized
                     // header rejects the whole package.
                     e.push_back(Entry("menu.png", test::PngWithHeader(60000, 60000, 8, 6)));
                     return e;
                   }()),
                   kSkinTooLarge});
  cases.push_back({"claimed size beyond the cap", WriteZip([&] {
                     auto e = MinimalSkinEntries("x");
                     // The real bytes are few; the size in the archive's records alone, close to 4
                     // GiB, has to cause the refusal.
                     e[1].claimedSize = 0xFFFFFFF0u;
                     return e;
                   }()),
                   kSkinTooLarge});
  cases.push_back({"claimed size below the real one", WriteZip([&] {
                     auto e = MinimalSkinEntries("x");
                     e[1].claimedSize = 3;
                     return e;
                   }()),
                   kSkinBadArchive});
  // minizip stops at the claimed size; the CRC then fails.
  cases.push_back({"skin.ini claiming less than it inflates to", WriteZip([&] {
                     auto e = MinimalSkinEntries("x");
                     // Padding makes the text one byte larger than the cap, while the claimed 100
                     // bytes lie below it. The size check on the claim therefore passes, and the
                     // mismatch surfaces as a damaged archive instead of a size error.
                     e[0].bytes.resize(kMaxSkinIniBytes + 1, ';');
                     e[0].claimedSize = 100;
                     return e;
                   }()),
                   kSkinBadArchive});
  // A zip keeps its central directory at the end, so half the file has lost it.
  cases.push_back({"truncated archive",
                   std::vector<uint8_t>(skin.begin(), skin.begin() + skin.size() / 2),
                   kSkinBadArchive});
  cases.push_back({"empty bytes", {}, kSkinBadArchive});
  // Begins with the signature of a local file header, but no directory follows.
  cases.push_back({"not an archive", test::Bytes("PK\x03\x04 nothing else"), kSkinBadArchive});
  std::vector<uint8_t> flipped = skin;
  // XOR with a nonzero value is sure to change the byte.
  flipped[flipped.size() / 3] ^= 0x5A;  // inside a member: CRC or inflate error
  cases.push_back({"damaged member", flipped, kSkinBadArchive});

  for (const auto& c : cases) {
    SkinPackage p;
    // The output is not blank beforehand, so the checks after the read also cover what a failed
    // load does with an old path.
    p.path = u"old";
    const SkinLoadResult r = ReadSkinPackage(c.archive, u"x.col", &p);
    if (std::string(c.what) == "damaged member") {
      // Where the flipped byte lands decides the failure; it must only fail cleanly.
      EXPECT_NE(r.status, kSkinLoaded) << c.what;
    } else {
      EXPECT_EQ(r.status, c.status) << c.what << ": " << r.reason;
    }
    EXPECT_FALSE(p.Loaded()) << c.what;
    EXPECT_TRUE(p.images.backgrounds[0].Empty()) << c.what;
  }
}

TEST(SkinPackageTest, LongNamesAndBadOptionalImagesAreSkipped) {
  std::vector<ZipEntry> entries = MinimalSkinEntries("x");
  // The name has 68 characters and ends in menu.png; it must not be taken for the menu button.
  entries.push_back(Entry(std::string(60, 'a') + "menu.png", EncodePng(test::SolidImage(1, 1))));
  entries.push_back(Entry("up.png", test::PngWithHeader(4, 4, 16, 6)));  // 16-bit: left empty
  // The same kind of bytes in a background gives kSkinBadImage; for a button the slot stays empty
  // and the load goes on.
  entries.push_back(Entry("down.png", test::Bytes("garbage")));
  entries.push_back(Entry("readme.txt", test::Bytes("ignored")));
  SkinPackage p;
  ASSERT_EQ(Read(entries, &p).status, kSkinLoaded);
  EXPECT_EQ(ButtonImage(p.images, kMenuButton, kImageNormal), nullptr);
  EXPECT_EQ(ButtonImage(p.images, kPreviousPageButton, kImageNormal), nullptr);
  EXPECT_EQ(ButtonImage(p.images, kNextPageButton, kImageNormal), nullptr);
}

TEST(SkinPackageTest, ButtonStatesFallBackToTheBase) {
  std::vector<ZipEntry> entries = MinimalSkinEntries("x");
  // The widths tell the images apart: 1 is the base, 3 the disabled state, 5 a hover image without
  // a base. The capitals in UP.png must not keep up_3.png from pairing with it.
  entries.push_back(Entry("UP.png", EncodePng(test::SolidImage(1, 1))));
  entries.push_back(Entry("up_3.png", EncodePng(test::SolidImage(3, 1))));
  entries.push_back(Entry("cn_1.png", EncodePng(test::SolidImage(5, 1))));
  SkinPackage p;
  ASSERT_EQ(Read(entries, &p).status, kSkinLoaded);
  // No hover image was packed for this button, so the base of width 1 stands in.
  EXPECT_EQ(ButtonImage(p.images, kPreviousPageButton, kImageHover)->width, 1);
  EXPECT_EQ(ButtonImage(p.images, kPreviousPageButton, kImageDisabled)->width, 3);
  EXPECT_EQ(ButtonImageForItemState(p.images, kPreviousPageButton, 1)->width, 3);  // disabled
  EXPECT_EQ(ButtonImageForItemState(p.images, kPreviousPageButton, 2)->width, 1);  // hover
  // A state without its base: the base is what is missing, so the state alone is used.
  EXPECT_EQ(ButtonImage(p.images, kChineseButton, kImageHover)->width, 5);
  // The fallback runs one way: a missing base is not replaced by the image of a state.
  EXPECT_EQ(ButtonImage(p.images, kChineseButton, kImageNormal), nullptr);
}

TEST(SkinPackageTest, TooManyDecodedPixelsAreRefused) {
  // Each image is within its own caps; together they pass the package's.
  std::vector<ZipEntry> entries = MinimalSkinEntries("x");
  // One image has 1,048,576 pixels, or 4 MiB decoded; the nine below come to 36 MiB. The solid
  // colour keeps the archive itself small.
  const std::vector<uint8_t> big = EncodePng(test::SolidImage(1024, 1024));
  for (const char* name : {"cn", "en", "quan", "ban", "key1", "key2", "menu", "jian", "fan"}) {
    entries.push_back(Entry(std::string(name) + ".png", big));
  }
  SkinPackage p;
  EXPECT_EQ(Read(entries, &p).status, kSkinTooLarge);
}

TEST(SkinPngTest, DecodingExpandsToBgraWithAlphaRules) {
  // Four different bytes, so a swapped channel shows, and an alpha of 0x80, so colours multiplied
  // by alpha would show too.
  SkinImage image = test::SolidImage(3, 2, 0x80112233);
  SkinImage decoded;
  ASSERT_EQ(DecodePng(EncodePng(image), &decoded), PngStatus::Ok);
  EXPECT_EQ(decoded.pixels, image.pixels);

  struct Case {
    const char* what;
    std::vector<uint8_t> png;
    std::vector<uint8_t> bgra;  // both pixels
  };
  // The expected bytes run blue, green, red, alpha. Without transparency data alpha is 0; with it,
  // pixels that do not match get 255. The RGB key (0, 40, 0) matches neither pixel, so both are
  // opaque, while the grey key 7 matches the first. In the packed rows the high bits come first:
  // 0x40 holds the 1-bit pixels 0 and 1, and 0x10 the 4-bit indices 1 and 0, whose alphas 99 and 0
  // come from the tRNS entries of the same index.
  const Case cases[] = {
      {"RGB without alpha gets alpha 0",
       test::WritePng(2, 1, 2, 8, {10, 20, 30, 40, 50, 60}),
       {30, 20, 10, 0, 60, 50, 40, 0}},
      {"RGB with tRNS",
       test::WritePng(2, 1, 2, 8, {10, 20, 30, 40, 50, 60}, {}, {0, 40, 0}),
       {30, 20, 10, 255, 60, 50, 40, 255}},
      {"grey", test::WritePng(2, 1, 0, 8, {7, 200}), {7, 7, 7, 0, 200, 200, 200, 0}},
      {"grey 1 bit", test::WritePng(2, 1, 0, 1, {0x40}), {0, 0, 0, 0, 255, 255, 255, 0}},
      {"grey with tRNS",
       test::WritePng(2, 1, 0, 8, {7, 200}, {}, {7}),
       {7, 7, 7, 0, 200, 200, 200, 255}},
      {"grey with alpha",
       test::WritePng(2, 1, 4, 8, {9, 128, 10, 255}),
       {9, 9, 9, 128, 10, 10, 10, 255}},
      {"palette", test::WritePng(2, 1, 3, 8, {1, 0}, {1, 2, 3, 4, 5, 6}), {6, 5, 4, 0, 3, 2, 1, 0}},
      {"palette 4 bit with tRNS",
       test::WritePng(2, 1, 3, 4, {0x10}, {1, 2, 3, 4, 5, 6}, {0, 99}),
       {6, 5, 4, 99, 3, 2, 1, 0}},
  };
  for (const auto& c : cases) {
    // WritePng gives an empty vector when libpng fails, so a fault in building the input is not
    // blamed on the decoder.
    ASSERT_FALSE(c.png.empty()) << c.what;
    ASSERT_EQ(DecodePng(c.png, &decoded), PngStatus::Ok) << c.what;
    EXPECT_EQ(decoded.width, 2) << c.what;
    EXPECT_EQ(decoded.pixels, c.bgra) << c.what;
  }
  EXPECT_EQ(DecodePng(test::PngWithHeader(1, 1, 16, 2), &decoded), PngStatus::SixteenBit);
  // Two separate limits: 4097 × 1 has few pixels but too long a side, and 1025 × 1025 has shorter
  // sides but 1,050,625 pixels, just above the 1024 × 1024 used in the package test.
  EXPECT_EQ(DecodePng(test::PngWithHeader(4097, 1, 8, 6), &decoded), PngStatus::TooLarge);
  EXPECT_EQ(DecodePng(test::PngWithHeader(1025, 1025, 8, 6), &decoded), PngStatus::TooLarge);
  // This header is acceptable, so decoding goes on to the image data and fails there.
  EXPECT_EQ(DecodePng(test::PngWithHeader(4, 4, 8, 6), &decoded), PngStatus::NotPng);  // no data
  // The table above left a decoded picture in this variable, so a failed decode has to clear its
  // output.
  EXPECT_TRUE(decoded.Empty());
}

TEST(SkinPngTest, ClipboardPicturesAreArgbAndOpaqueWithoutAlpha) {
  engine::DecodedPicture picture;
  ASSERT_TRUE(DecodeClipboardPicture(test::WritePng(1, 1, 2, 8, {10, 20, 30}), &picture));
  // 10, 20, 30 are 0A, 14, 1E in hex, packed as ARGB. Alpha is FF here, whereas DecodePng gives 0
  // for the same kind of image.
  EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0xFF0A141Eu}));
  ASSERT_TRUE(DecodeClipboardPicture(EncodePng(test::SolidImage(1, 1, 0x40302010)), &picture));
  // A picture with its own alpha keeps it: 0x40 is not raised to FF, and the colours are
  // unchanged.
  EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0x40302010u}));
  EXPECT_FALSE(DecodeClipboardPicture(test::Bytes("no"), &picture));
}

}  // namespace
}  // namespace kal::ui
