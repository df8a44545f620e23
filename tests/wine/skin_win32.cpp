// The Windows side of the skin code under Wine: the built-in package as resource "COL" 1 of the
// module, the folder listing, and window regions from alpha runs (in batches of 4,000).
//   skin_win32 MODULE
#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/files.h"
#include "tests/wine/check.h"
#include "ui/skin.h"
#include "ui/win32/skin_region.h"

namespace kal::ui {
namespace {

void CheckBuiltInResource(const wchar_t* module) {
  HMODULE image = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  KAL_CHECK(image != nullptr);
  if (image == nullptr) return;
  HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), L"COL");
  KAL_CHECK(resource != nullptr);
  if (resource != nullptr) {
    // LockResource gives a pointer into the mapped module, not a copy, so the package is read,
    // checked and destroyed before FreeLibrary unmaps those bytes.
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(image, resource)));
    const DWORD size = SizeofResource(image, resource);
    SkinPackage package;
    const SkinLoadResult r = ReadSkinPackage({data, size}, kBuiltInSkinPath, &package);
    KAL_CHECK_EQ(r.status, kSkinLoaded);
    KAL_CHECK(package.description.info.name == u"青禾默认");
    KAL_CHECK_EQ(package.images.backgrounds[kBarBackground].width, 115);
  }
  FreeLibrary(image);
  // This program carries no such resource: nothing, and no crash.
  KAL_CHECK(BuiltInSkinPackage().empty());
}

// The decoder can be null, so that is checked before it is called. ASCII must come through
// unchanged and empty input must give an empty string.
void CheckAnsiDecoder() {
  const settings::AnsiDecoder decode = SystemAnsiDecoder();
  KAL_CHECK(decode != nullptr);
  if (decode == nullptr) return;
  KAL_CHECK(decode("skin") == u"skin");
  KAL_CHECK(decode("").empty());
}

// Needs `dir` to start out empty, because the count is exact: three entries are made and two names
// must come back. A missing folder gives an empty list.
void CheckListing(const platform::Path& dir) {
  platform::CreateDirectories(dir / L"folder.col");
  platform::WriteFileBytes(dir / L"\u591c\u8272.col", std::vector<uint8_t>{1});
  platform::WriteFileBytes(dir / L"a.icc", std::vector<uint8_t>{1});
  const std::vector<std::u16string> names = ListSkinFolder(dir);
  KAL_CHECK_EQ(names.size(), 2);
  bool night = false;
  // Searches the whole list, so the test does not depend on the order of the names.
  for (const auto& n : names) night = night || n == u"夜色.col";
  KAL_CHECK(night);
  KAL_CHECK(ListSkinFolder(dir / L"missing").empty());
}

void CheckRegion() {
  // A checkerboard of 100 x 100 has 5,000 runs: two batches.
  SkinImage image;
  image.width = 100;
  image.height = 100;
  image.pixels.assign(100 * 100 * 4, 0);
  for (int y = 0; y < 100; ++y) {
    // Sets only the alpha byte, the fourth of each pixel, where x + y is even: pixel (1, 1) has
    // its alpha at (100 + 1) * 4 + 3 = 407.
    for (int x = (y & 1); x < 100; x += 2) image.pixels[(y * 100 + x) * 4 + 3] = 255;
  }
  win32::RegionHandle region = win32::MakeSkinRegion(image);
  KAL_CHECK(region.Get() != nullptr);
  if (region.Get() == nullptr) return;
  KAL_CHECK(PtInRegion(region.Get(), 0, 0));
  KAL_CHECK(!PtInRegion(region.Get(), 1, 0));
  // At 50 runs a row, the second batch starts at row 80, so this point is present only if that
  // batch was joined to the first.
  KAL_CHECK(PtInRegion(region.Get(), 99, 99));
  KAL_CHECK(PtInRegion(region.Get(), 1, 1));
  KAL_CHECK(!PtInRegion(region.Get(), 0, 99));
  RECT box{};
  KAL_CHECK(GetRgnBox(region.Get(), &box) == COMPLEXREGION);
  // Region boxes exclude their right and bottom edges, so opaque pixels in column 99 and row 99
  // give 100.
  KAL_CHECK_EQ(box.right, 100);
  KAL_CHECK_EQ(box.bottom, 100);
}

}  // namespace
}  // namespace kal::ui

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::printf("usage: skin_win32 MODULE\n");
    return 2;
  }
  kal::ui::CheckBuiltInResource(argv[1]);
  kal::ui::CheckAnsiDecoder();
  const auto temp = kal::platform::SpecialFolder(kal::platform::Folder::Temp);
  if (KAL_CHECK(temp.has_value())) {
    const kal::platform::Path dir = *temp / L"kal_skin_win32";
    std::error_code ec;
    // Clears what an interrupted run may have left, which would upset the count in CheckListing.
    // With `ec`, a folder that does not exist throws nothing.
    std::filesystem::remove_all(dir, ec);
    kal::ui::CheckListing(dir);
    std::filesystem::remove_all(dir, ec);
  }
  kal::ui::CheckRegion();
  return kal::wine_test::Finish();
}
