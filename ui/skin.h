// Skin packages: a ZIP archive holding "skin.ini" and PNG images that give the candidate window
// and the status bar their look. This header is the whole public face of the skin code: the
// parsed description, the decoded images, choosing and loading a package, and the background
// stretching and window-shape helpers the windows use.
//
// Packages come from user folders and may be hostile: every reader here works on bounded memory
// images, caps what it accepts, and reports a status instead of crashing or throwing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "settings/settings_groups.h"
#include "settings/text_settings_encoding.h"

namespace kal::engine {
struct InputContext;
struct DecodedPicture;
}  // namespace kal::engine

namespace kal::ui {

// ---- Images ----------------------------------------------------------------------------------

// 32-bit pixels in rows from the top, each pixel blue, green, red, alpha (one byte each). An
// image without an alpha channel has alpha 0 everywhere.
struct SkinImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes

  bool Empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

// Caps that keep a hostile package from exhausting the memory of the process it is loaded in.
inline constexpr size_t kMaxSkinIniBytes = 256 * 1024;              // "skin.ini", uncompressed
inline constexpr size_t kMaxImageFileBytes = 1024 * 1024;           // one PNG member, uncompressed
inline constexpr int kMaxImageSide = 2048;                          // width and height of one image
inline constexpr size_t kMaxImagePixels = 1024 * 1024;              // width * height of one image
inline constexpr size_t kMaxPackageImageBytes = 32u * 1024 * 1024;  // all decoded images
inline constexpr size_t kMaxPackageFileBytes = 16u * 1024 * 1024;   // the archive itself
inline constexpr size_t kMaxMemberNameBytes = 63;                   // longer names are unknown
inline constexpr int kMaxStretchSide = 4096;  // largest window side StretchImage makes
inline constexpr size_t kMaxStretchPixels = 4u * 1024 * 1024;  // and its largest area

enum class PngStatus : int {
  Ok = 0,
  NotPng,      // no PNG signature or a corrupt stream
  SixteenBit,  // 16 bits per channel: not supported
  TooLarge,    // dimensions beyond kMaxImageSide / kMaxImagePixels
};
const char* PngStatusText(PngStatus status);

// Decodes a PNG from memory: palette, grey and transparency are expanded to 8 bits per
// channel; images without alpha get alpha 0.
PngStatus DecodePng(std::span<const uint8_t> bytes, SkinImage* out);

// The same decoder for pictures put on the clipboard (engine::SetPngDecoder): 0xAARRGGBB
// pixels, and an image without any alpha made opaque.
bool DecodeClipboardPicture(std::span<const uint8_t> bytes, engine::DecodedPicture* out);

// Encodes BGRA pixels as an 8-bit RGBA PNG; empty on failure. Used by tools and tests.
std::vector<uint8_t> EncodePng(const SkinImage& image);

// ---- Description (skin.ini) ------------------------------------------------------------------

// Signed decimal COLORREF: low 24 bits 0x00BBGGRR; a negative value means "no colour".
using SkinColor = int32_t;
inline constexpr bool HasColor(SkinColor color) { return color >= 0; }

struct SkinPoint {
  int x = 0;
  int y = 0;
  bool operator==(const SkinPoint&) const = default;
};

// Text fields hold at most this many UTF-16 units; longer values are cut.
inline constexpr size_t kSkinNameChars = 39;
inline constexpr size_t kSkinInfoChars = 39;
inline constexpr size_t kSkinContactChars = 127;
inline constexpr size_t kSkinFontFaceChars = 31;

struct SkinInfo {
  std::u16string name;          // "名称", required
  std::u16string description;   // "描述"
  std::u16string version;       // "版本"
  std::u16string ownerName;     // "所有者名称"
  std::u16string ownerContact;  // "所有者联系方式"
};

struct SkinFont {
  SkinColor color = 0;
  std::u16string face;  // at most 31 units
  int size = 0;         // a font height value: negative = character height in pixels
  int weight = 0;       // 400 normal, 700 bold
};

struct SkinTextStyle {
  SkinFont codeFont;                 // "编码字体…"
  SkinFont candidateFont;            // "候选字体…"
  SkinColor indexColor = 0;          // "序号字体颜色"
  SkinColor hintColor = 0;           // "提示字体颜色" / "提示编码颜色"
  SkinColor temporaryWordColor = 0;  // "临时词候选颜色"
  SkinColor userWordColor = 0;       // "用户词候选颜色"
  SkinColor firstColor = 0;          // "第一候选颜色"
  SkinColor firstBackground = 0;     // "第一候选背景色"
  SkinColor hoverColor = 0;          // "鼠标处候选颜色"; values of 0 or below are not set
  SkinColor hoverBackground = 0;     // "鼠标处候选背景色"
  SkinColor cursorColor = 0;         // "光标颜色", kept without effect
  int codeLimit = 0;                 // "编码最多显示个数"
  int candidateLimit = 0;            // "候选最多显示个数"; below 1 = no limit
  int rightToLeft = 0;               // "从右向左的文字", kept without effect
};

struct StatusBarLayout {
  int defaultPosition = 0;          // "状态栏默认位置": 1..6, see the status bar
  SkinPoint chineseEnglish;         // "中英文状态按钮位置"
  SkinPoint punctuation;            // "中英文标点按钮位置"
  SkinPoint fullHalf;               // "全角半角按钮位置"
  SkinPoint softKeyboard;           // "软键盘按钮位置"
  SkinPoint menu;                   // "菜单按钮位置"
  SkinPoint logo;                   // "输入法标志位置"
  SkinPoint extension1;             // "扩展按钮1位置"
  SkinPoint extension2;             // "扩展按钮2位置"
  SkinPoint simplifiedTraditional;  // "简繁切换按钮位置"
};

struct CandidateLayout {
  SkinPoint nextPage;        // "后翻页按钮位置"
  SkinPoint previousPage;    // "前翻页按钮位置"
  SkinPoint punctuation;     // "中英文标点按钮位置"
  SkinPoint fullHalf;        // "全角半角按钮位置"
  SkinPoint extension1;      // "扩展按钮1位置"
  SkinPoint extension2;      // "扩展按钮2位置"
  SkinPoint codeStart;       // "编码起始位置"
  SkinPoint candidateStart;  // "候选起始位置"
  int indexGap = 0;          // "序号-字词间距"
  int hintGap = 0;           // "字词-提示间距"
  int candidateGap = 0;      // "候选间距"
  int lineGap = 0;           // "行间距"
  int stretchX1 = 0;         // "横向拉伸区域" x1,x2
  int stretchX2 = 0;
  int stretchY1 = 0;  // "纵向拉伸区域" y1,y2
  int stretchY2 = 0;
  int rightMargin = 0;       // "右边距" / "右边据"
  int bottomMargin = 0;      // "下边距" / "下边据"
  int minWidth = 0;          // "最小宽度"
  int minHeight = 0;         // "最小高度"
  SkinPoint embeddedOffset;  // "嵌入窗口偏移"
  char16_t indexSuffix = 0;  // "序号后缀": first unit of the value, 0 = none
  int borderLeft = 0;        // "文字背景边框" left,right,top,bottom
  int borderRight = 0;
  int borderTop = 0;
  int borderBottom = 0;
};

// The four candidate layouts, indexing SkinDescription::candidate.
enum CandidateLayoutKind : int {
  kMergedHorizontal = 0,    // "[-候选窗口-合并-]", "candHB.png"
  kMergedVertical = 1,      // "[-候选窗口-合并-竖排-]", "candHB_shu.png"
  kEmbeddedHorizontal = 2,  // "[-候选窗口-嵌入-]", "candQR.png"
  kEmbeddedVertical = 3,    // "[-候选窗口-嵌入-竖排-]", "candQR_shu.png"
};
inline constexpr int kCandidateLayoutCount = 4;

struct SkinDescription {
  SkinInfo info;
  SkinTextStyle text;
  StatusBarLayout statusBar;
  std::array<CandidateLayout, kCandidateLayoutCount> candidate;
};

// ParseSkinIni statuses.
enum SkinIniStatus : int {
  kSkinIniValid = 0,
  kSkinIniNoText = 1,
  kSkinIniNoName = 2,
  kSkinIniWrongVersion = 4,
};

// The line every description must begin with (60 characters).
inline constexpr std::u16string_view kSkinVersionLine =
    u";------------------------for version 3.3+-------------------";

// Parses a description into `out` (reset first). Bytes without a byte-order mark that are not
// valid UTF-8 are decoded by `ansi` (the system code page; each byte as itself when null).
int ParseSkinIni(std::span<const uint8_t> bytes, SkinDescription* out,
                 settings::AnsiDecoder ansi = nullptr);

// Every key of a description with its parsed value, section by section in file order (aliases
// included): for tools that show what a package holds.
struct SkinField {
  std::u16string_view section;  // the section line without "[-" and "-]", as "候选窗口-合并"
  std::u16string_view key;
  bool isText = false;
  std::vector<int> numbers;  // one integer or colour; [x, y] for positions and ranges; a border
  std::u16string text;       // texts and the index suffix
};
std::vector<SkinField> DescribeSkin(const SkinDescription& description);

// ---- Image set -------------------------------------------------------------------------------

// The required backgrounds, in this order in SkinImageSet::backgrounds.
enum SkinBackground : int {
  kBarBackground = 0,             // "bar.png"
  kMergedHorizontalBackground,    // "candHB.png"
  kMergedVerticalBackground,      // "candHB_shu.png"
  kEmbeddedHorizontalBackground,  // "candQR.png"
  kEmbeddedVerticalBackground,    // "candQR_shu.png"
};
inline constexpr int kSkinBackgroundCount = 5;

// Buttons with four state images each, in this order in SkinImageSet::buttons.
enum SkinButton : int {
  kFlagButton = 0,      // "flag"
  kChineseButton,       // "cn"
  kEnglishButton,       // "en"
  kCapsLockButton,      // "capslock"
  kChinesePunctButton,  // "cn_biaodian"
  kEnglishPunctButton,  // "en_biaodian"
  kFullWidthButton,     // "quan"
  kHalfWidthButton,     // "ban"
  kKeyboardOffButton,   // "key1"
  kKeyboardOnButton,    // "key2"
  kMenuButton,          // "menu"
  kPreviousPageButton,  // "up"
  kNextPageButton,      // "down"
  kExtension1Button,    // "extern1"
  kExtension2Button,    // "extern2"
  kSimplifiedButton,    // "jian"
  kTraditionalButton,   // "fan"
  kSkinButtonCount,
};

// Image states by file suffix: base, "_1" mouse over, "_2" pressed, "_3" disabled.
enum SkinImageState : int {
  kImageNormal = 0,
  kImageHover = 1,
  kImagePressed = 2,
  kImageDisabled = 3,
};
inline constexpr int kSkinImageStateCount = 4;

std::string_view BackgroundFileName(SkinBackground background);  // "bar.png" ...
std::string_view ButtonBaseName(SkinButton button);              // "cn", "up" ...
// "cn.png", "cn_1.png" ...
std::string ButtonFileName(SkinButton button, SkinImageState state);

struct SkinImageSet {
  std::array<SkinImage, kSkinBackgroundCount> backgrounds;
  // As found in the package: a missing file leaves its slot empty.
  std::array<std::array<SkinImage, kSkinImageStateCount>, kSkinButtonCount> buttons;
};

// The image of a button in a state, falling back to the base image when that state's file is
// missing; null when the package has no base image either.
const SkinImage* ButtonImage(const SkinImageSet& images, SkinButton button, SkinImageState state);

// The same for a window item's state (0 normal, 1 disabled, 2 mouse over, 3 pressed, 5 hidden):
// 1 takes "_3", 2 "_1", 3 "_2", any other the base.
const SkinImage* ButtonImageForItemState(const SkinImageSet& images, SkinButton button,
                                         int itemState);

// ---- Package ---------------------------------------------------------------------------------

inline constexpr std::u16string_view kBuiltInSkinPath = u"fromResource";
inline constexpr size_t kMaxSkinPathChars = 259;

struct SkinPackage {
  SkinDescription description;
  SkinImageSet images;
  std::u16string path;  // full path of the package file, or "fromResource"

  bool Loaded() const { return !path.empty(); }
};

// Why a package was not taken: the ParseSkinIni statuses, or one of these.
enum SkinLoadStatus : int {
  kSkinLoaded = 0,
  kSkinBadArchive = 8,          // not a readable ZIP archive
  kSkinMissingBackground = 16,  // a required background is absent
  kSkinBadImage = 32,           // a required background does not decode
  kSkinTooLarge = 64,           // a member, an image or the package exceeds its cap
};

struct SkinLoadResult {
  int status = kSkinLoaded;  // SkinIniStatus or SkinLoadStatus
  std::string reason;        // empty when loaded; plain words otherwise
};

// Reads a package from its bytes. On success `out` holds the description and images and
// `path` becomes its path; on failure `out` is reset.
SkinLoadResult ReadSkinPackage(std::span<const uint8_t> bytes, std::u16string_view path,
                               SkinPackage* out, settings::AnsiDecoder ansi = nullptr);
// The same for tools, keeping on failure whatever was read before the package was refused (the
// description, the images decoded so far); the path stays empty then.
SkinLoadResult InspectSkinPackage(std::span<const uint8_t> bytes, SkinPackage* out,
                                  settings::AnsiDecoder ansi = nullptr);

// ---- Choosing the skin -----------------------------------------------------------------------

inline constexpr std::u16string_view kSkinFolderName = u"davurivir";
inline constexpr std::u16string_view kRotateSkinName = u"切换";
inline constexpr std::u16string_view kRootSkinName = u"skin.col";
inline constexpr size_t kMaxListedSkins = 64;
inline constexpr size_t kMaxListedSkinNameChars = 31;

// "使用皮肤名称" is joined to the skin folder: only a bare file name (no "\", "/", ":" and not
// "." or "..") may be, else the setting counts as empty.
bool IsBareSkinFileName(std::u16string_view name);

// The names in the skin folder a choice may take, in the order given: not starting with ".",
// ending exactly in ".col" or ".icc", at most 31 units, at most 64 of them.
std::vector<std::u16string> FilterSkinNames(std::span<const std::u16string> entries);

// The two settings the choice reads and writes ("使用皮肤名称" and the current-skin name).
struct SkinNames {
  std::u16string chosen;
  std::u16string current;
};
SkinNames ReadSkinNames(const settings::SkinGroup& skin);
void WriteSkinNames(const settings::SkinGroupWriter& skin, std::u16string_view fileName);

// What LoadSkin needs from outside: the program folder (ending in a separator), the settings it
// reads and updates, and the platform parts (directory listing and the built-in package) that
// tests and tools may replace.
struct SkinSources {
  std::u16string installFolder;
  settings::SkinGroupWriter settings;
  settings::AnsiDecoder ansi = nullptr;
  // Names of the entries of a folder that are not folders, in the file system's order.
  std::vector<std::u16string> (*listFolder)(const platform::Path& folder) = nullptr;
  // The built-in package bytes.
  std::span<const uint8_t> (*builtIn)() = nullptr;
};

// The sources for an engine context: its install folder, its settings, and the platform's
// listing and built-in package.
SkinSources ContextSkinSources(const engine::InputContext& context);

// Chooses and loads the skin: the named file in "davurivir\", else the folder listing (with the
// "切换" rotation), else "skin.col" in the install folder, else the built-in package. After a
// load from a file both settings names hold the file's name. Returns false only when even the
// built-in package fails (the package is then empty).
bool LoadSkin(const SkinSources& sources, SkinPackage* package);
bool LoadSkin(const engine::InputContext& context, SkinPackage* package);

// True when "使用皮肤名称" differs (letter case ignored) from the loaded package's file name; the
// skin is then loaded again. The caller resets the status-bar position and asks the windows to
// lay themselves out again.
bool ReloadSkinIfChanged(const SkinSources& sources, SkinPackage* package);

// Every skin of the folder that loads, in directory order, at most 64; only the built-in skin
// when none does.
std::vector<SkinPackage> ListSkins(const SkinSources& sources);

// Whether the skin menu checks a listed package: its file name equals "使用皮肤名称" (letter case
// ignored). A plain "path contains the name" test would also check "ba.col" for "a.col".
bool IsChosenSkin(std::u16string_view packagePath, std::u16string_view chosenName);

// File name of a package path (the part after the last "\" or "/").
std::u16string_view SkinFileName(std::u16string_view path);

// ---- Platform parts (ui/posix, ui/win32) -----------------------------------------------------

// Entries of a folder that are not folders, in the file system's order; empty when unreadable.
std::vector<std::u16string> ListSkinFolder(const platform::Path& folder);
// The package built into the module (resource "COL" 1 on Windows).
std::span<const uint8_t> BuiltInSkinPackage();
// The system's ANSI code page for descriptions that are neither marked nor UTF-8, used when the
// host installed no decoder of its own; null where there is none (each byte reads as itself).
settings::AnsiDecoder SystemAnsiDecoder();

// ---- Writing packages (generator, tools, tests) ----------------------------------------------

struct ZipEntry {
  std::string name;
  std::vector<uint8_t> bytes;
  bool deflate = true;
  // Written as the uncompressed size in both headers instead of the real one (tests of hostile
  // archives).
  std::optional<uint32_t> claimedSize;
};

// A ZIP archive of the entries, stored or raw-deflated, in the order given.
std::vector<uint8_t> WriteZip(std::span<const ZipEntry> entries);

// Little-endian fields of the files the skin tools write (ZIP, icons).
void PutLittleEndian16(std::vector<uint8_t>& out, uint32_t v);
void PutLittleEndian32(std::vector<uint8_t>& out, uint32_t v);

// ---- Drawing helpers -------------------------------------------------------------------------

// Sizes a background to width × height by repeating the columns x1..x2 and the rows y1..y2.
// A range outside 0 <= x1 <= x2 < w (or the rows) is replaced by the image's middle column (row);
// every source index is clamped into the image. Sizes are clamped to 1..kMaxStretchSide, and
// the height is lowered when the area would pass kMaxStretchPixels (a skin's minimum sizes must
// not make every redraw allocate hundreds of megabytes).
SkinImage StretchImage(const SkinImage& image, int width, int height, int x1, int x2, int y1,
                       int y2);

struct SkinRect {
  int left = 0;
  int top = 0;
  int right = 0;  // exclusive
  int bottom = 0;
  bool operator==(const SkinRect&) const = default;
};

// A point moved so that a width x height window at it stays inside the area: raised to its left
// and top, then moved left and up so that the right and bottom edges fit.
SkinPoint KeepInsideArea(SkinPoint point, int width, int height, const SkinRect& area);

// The window shape: one rectangle per horizontal run of pixels whose alpha is not 0, row by row.
// An image whose alpha is 0 everywhere (no alpha channel) gives its whole rectangle.
std::vector<SkinRect> ShapeRuns(const SkinImage& image);

}  // namespace kal::ui
