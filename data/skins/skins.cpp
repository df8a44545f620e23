// The skins we ship: the built-in one (resource "COL" 1 of the module) and those installed in
// "davurivir". Each is a theme (colours, fonts, decoration) over one set of layouts.
#include <string>

#include "data/skins/skinmaker.h"
#include "platform/text.h"

namespace kal::skinmaker {

namespace {

// Collects what one skin varies in. The surface colours are 0xRRGGBB numbers used for drawing,
// while the skin.ini values are finished text that SkinIni pastes in unchanged, so a colour there
// must already carry its "#".
struct Theme {
  std::string fileName;
  std::string name;
  std::string description;
  // Also decides the bar: the built-in set gets a 115 pixel bar without a place for the
  // simplified/traditional switch, the others a 135 pixel bar with it.
  bool builtIn = false;  // the built-in set of images and values
  // Surfaces.
  uint32_t surface = 0xFFFFFF;
  uint32_t border = 0xD5D9E0;
  uint32_t separator = 0xE6E9EE;
  uint32_t grip = 0x4D90E3;
  IconInk ink;
  // skin.ini values (COLORREF decimal text, fonts).
  std::string codeFont, candidateFont, fontSize, fontWeight;
  std::string codeColor, candidateColor, indexColor, hintColor, firstColor, firstBackground,
      tempColor, userColor, hoverColor, hoverBackground;
  bool orchid = false;  // a leaf stroke on the left of the bar and windows
};

// COLORREF text of an RGB colour: red in the lowest byte.
std::string ColorRef(uint32_t rgb) {
  // Red and blue swap ends: 0x5E8C4A splits into 94, 140 and 74, and 94 + 140 * 256 + 74 * 65536
  // gives "#4885598".
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return "#" + std::to_string(r | (g << 8) | (b << 16));
}

// An orchid sprig for the bar's left end: a slender leaf on a quadratic curve that thins towards
// its tip, and a small bloom.
void DrawOrchid(Canvas& c, float height, const Rgba& leaf, const Rgba& bloom) {
  // Base and bloom are measured from the bottom edge, control point and tip from the top, so a
  // taller bar lengthens the leaf. At height 26 the base is at y 22.
  const float bx = 3.5f, by = height - 4.0f;  // base
  const float qx = 3.5f, qy = 8.0f;           // control
  const float tx = 9.5f, ty = 4.0f;           // tip
  float px = bx, py = by;
  const int steps = 32;
  // Starts at 1 because px, py already hold the base, the curve's point at t = 0. Each pass joins
  // the previous point to the next.
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    const float u = 1 - t;
    const float x = u * u * bx + 2 * u * t * qx + t * t * tx;
    const float y = u * u * by + 2 * u * t * qy + t * t * ty;
    // The width falls with t, from about 1.47 on the first piece to 0.4 at the tip.
    c.Line(px, py, x, y, 1.5f - 1.1f * t, leaf);
    px = x;
    py = y;
  }
  c.FillCircle(8.0f, height - 9.0f, 1.7f, bloom);
  c.FillCircle(6.6f, height - 7.6f, 1.2f, bloom);
}

ui::SkinImage Background(const Theme& t, int width, int height, bool separatorLine) {
  Canvas c(width, height);
  const float radius = height >= 30 ? 7.0f : 6.0f;
  // The border is the rim left by two fills: the whole shape in the border colour, then the
  // surface one pixel further in. The order matters, and the inner radius is one smaller so that
  // the rim keeps its width round the corners.
  c.FillRoundRect(0, 0, static_cast<float>(width), static_cast<float>(height), radius,
                  Hex(t.border));
  c.FillRoundRect(1, 1, width - 1.0f, height - 1.0f, radius - 1, Hex(t.surface));
  // The line lies above the vertical stretch band that starts at 30, so growing the window
  // downwards does not repeat it. It does cross the horizontal band 20 to 29 and so lengthens with
  // the window.
  if (separatorLine) c.Line(8, 24.5f, width - 8.0f, 24.5f, 1.0f, Hex(t.separator));
  // A coloured edge left of the stretch band: it repeats cleanly when the window grows.
  if (t.orchid) c.FillRoundRect(1, 4, 3.5f, height - 4.0f, 1.2f, t.ink.accent);
  return c.Image();
}

ui::SkinImage Bar(const Theme& t, int width, int height) {
  Canvas c(width, height);
  const float h = static_cast<float>(height);
  // A pill, or a card with small corners when the left end carries the orchid.
  const float r = t.orchid ? 6.0f : h / 2;
  // The same two fills as in Background make the one pixel border. The orchid or the grip must
  // come after them, or the surface would cover it.
  c.FillRoundRect(0, 0, static_cast<float>(width), h, r, Hex(t.border));
  c.FillRoundRect(1, 1, width - 1.0f, h - 1, r - 1, Hex(t.surface));
  if (t.orchid) {
    DrawOrchid(c, h, Hex(t.grip), t.ink.accent);
  } else {
    // A grip of three dots: the bar is dragged from anywhere, this says so.
    for (int i = -1; i <= 1; ++i) c.FillCircle(5.5f, h / 2 + i * 4.0f, 1.1f, Hex(t.grip, 0.7f));
  }
  return c.Image();
}

ui::ZipEntry Entry(std::string name, std::vector<uint8_t> bytes) {
  ui::ZipEntry entry;
  entry.name = std::move(name);
  entry.bytes = std::move(bytes);
  return entry;
}

// One row of the button table in Build; width and height are the size of each single state image,
// not of a strip holding them all.
struct ButtonSpec {
  ui::SkinButton button;
  Icon icon;
  int width;
  int height;
  bool disabledState;  // the set has a "_3" image
};

void AddButton(std::vector<ui::ZipEntry>& entries, const Theme& t, Glyphs& glyphs,
               const ButtonSpec& spec) {
  // The last state is included in the loop, which counts through the enum values. It therefore
  // relies on the states being numbered in a row, with disabled after pressed.
  const int last = spec.disabledState ? ui::kImageDisabled : ui::kImagePressed;
  for (int s = ui::kImageNormal; s <= last; ++s) {
    const auto state = static_cast<ui::SkinImageState>(s);
    const ui::SkinImage image = IconState(spec.icon, spec.width, spec.height, t.ink, glyphs, state);
    entries.push_back(Entry(ui::ButtonFileName(spec.button, state), ui::EncodePng(image)));
  }
}

// Writes one candidate window section. The positions are "x,y" texts copied as they are; what the
// four layouts do not vary is fixed here. The blank line at the end separates it from the next
// section.
std::string Layout(const char* section, const char* code, const char* candidate,
                   const char* stretchY, const char* up, const char* down, const char* bottom) {
  std::string s = std::string(section) + "\r\n";
  s += std::string("前翻页按钮位置=") + up + "\r\n";
  s += std::string("后翻页按钮位置=") + down + "\r\n";
  s += "中英文标点按钮位置=-1,-1\r\n全角半角按钮位置=-1,-1\r\n";
  s += "扩展按钮1位置=-1,-1\r\n扩展按钮2位置=-1,-1\r\n";
  s += std::string("编码起始位置=") + code + "\r\n";
  s += std::string("候选起始位置=") + candidate + "\r\n";
  s += "序号-字词间距=2\r\n字词-提示间距=3\r\n";
  s += ";下列一项竖排时无效\r\n候选间距=14\r\n";
  s += ";下列一项横排时无效\r\n行间距=5\r\n";
  // This band fits the 50 pixel wide backgrounds from Build. It stays clear of the rounded corners
  // (radius 7 at most) and of the orchid edge at x 1 to 3.5, so neither is stretched. A change to
  // that width or radius must be checked against it.
  s += "横向拉伸区域=20,29\r\n";
  // Must match the height of the section's background: 30,39 goes with the 50 pixel images and
  // 10,13 with the 24 pixel ones.
  s += std::string("纵向拉伸区域=") + stretchY + "\r\n";
  s += "右边距=20\r\n";
  s += std::string("下边距=") + bottom + "\r\n";
  s += "最小宽度=0\r\n最小高度=0\r\n嵌入窗口偏移=0,0\r\n序号后缀=.\r\n";
  s += ";左右上下边框宽度\r\n文字背景边框=3,3,1,1\r\n\r\n";
  return s;
}

// Assembles the whole skin.ini as UTF-8 with CRLF line ends. Values go in without escaping, so a
// theme text must not contain a line break.
std::string SkinIni(const Theme& t) {
  std::string s = platform::Utf16ToUtf8(ui::kSkinVersionLine) + "\r\n";
  s += "[-皮肤信息-]\r\n名称=" + t.name + "\r\n描述=" + t.description +
       "\r\n版本=1.0\r\n所有者名称=竹影输入法\r\n所有者联系方式=\r\n\r\n";
  s += "[-文字显示-]\r\n";
  s += "编码字体名称=" + t.codeFont + "\r\n编码字体大小=" + t.fontSize +
       "\r\n编码字体颜色=" + t.codeColor + "\r\n编码字体粗细=" + t.fontWeight + "\r\n";
  s += "候选字体名称=" + t.candidateFont + "\r\n候选字体大小=" + t.fontSize +
       "\r\n候选字体颜色=" + t.candidateColor + "\r\n候选字体粗细=" + t.fontWeight + "\r\n";
  s += "序号字体颜色=" + t.indexColor + "\r\n提示字体颜色=" + t.hintColor + "\r\n";
  s += "第一候选颜色=" + t.firstColor + "\r\n第一候选背景色=" + t.firstBackground + "\r\n";
  s += "临时词候选颜色=" + t.tempColor + "\r\n用户词候选颜色=" + t.userColor + "\r\n";
  // The cursor has no colour of its own in Theme; it follows the code text.
  s += "光标颜色=" + t.codeColor + "\r\n";
  s += "鼠标处候选颜色=" + t.hoverColor + "\r\n鼠标处候选背景色=" + t.hoverBackground + "\r\n";
  s += "编码最多显示个数=60\r\n候选最多显示个数=16\r\n从右向左的文字=0\r\n\r\n";
  s += "[-状态栏窗口-]\r\n";
  s += "中英文状态按钮位置=10,3\r\n全角半角按钮位置=30,3\r\n中英文标点按钮位置=50,3\r\n";
  s += "软键盘按钮位置=70,3\r\n";
  // Buttons are 20 wide and start at x 10, so the last one ends at 110 in the built-in bar and at
  // 130 in the others. That leaves 5 pixels in the widths 115 and 135 that Build chooses; the two
  // places must change together.
  if (t.builtIn) {
    s += "菜单按钮位置=90,3\r\n简繁切换按钮位置=-1,-1\r\n";
  } else {
    s += "简繁切换按钮位置=90,3\r\n菜单按钮位置=110,3\r\n";
  }
  s += "输入法标志位置=-1,-1\r\n扩展按钮1位置=-1,-1\r\n扩展按钮2位置=-1,-1\r\n";
  s += ";左上=1  中上=2  右上=3  左下=4  中下=5  右下=6\r\n状态栏默认位置=6\r\n\r\n";
  // Code at y 5 and candidates at y 29 fall on either side of the separator that Background draws
  // at 24.5.
  s += Layout("[-候选窗口-合并-]", "10,5", "10,29", "30,39", "54,6", "54,30", "4");
  s += Layout("[-候选窗口-合并-竖排-]", "10,5", "10,29", "30,39", "54,6", "54,40", "4");
  s += Layout("[-候选窗口-嵌入-]", "10,3", "8,3", "10,13", "54,1", "54,12", "2");
  s += Layout("[-候选窗口-嵌入-竖排-]", "10,4", "8,4", "10,13", "54,2", "54,14", "3");
  // The byte order mark is put on last so that it stands before the version line, as the first
  // bytes of the file.
  return "\xEF\xBB\xBF" + s;
}

// Turns one theme into one archive: skin.ini first, then the bar, the candidate backgrounds and
// the button images, all drawn from the same Theme so that text and pictures agree.
BuiltSkin Build(const Theme& t, Glyphs& glyphs) {
  std::vector<ui::ZipEntry> entries;
  const std::string ini = SkinIni(t);
  entries.push_back(Entry("skin.ini", std::vector<uint8_t>(ini.begin(), ini.end())));
  const int barWidth = t.builtIn ? 115 : 135;
  entries.push_back(Entry("bar.png", ui::EncodePng(Bar(t, barWidth, 26))));
  // Both names get the same picture, because the drawing does not depend on the direction of the
  // candidates; only the layout sections differ.
  entries.push_back(Entry("candHB.png", ui::EncodePng(Background(t, 50, 50, true))));
  entries.push_back(Entry("candHB_shu.png", ui::EncodePng(Background(t, 50, 50, true))));
  // No separator here: at y 24.5 it would fall below an image 24 pixels high.
  entries.push_back(Entry("candQR.png", ui::EncodePng(Background(t, 50, 24, false))));
  entries.push_back(Entry("candQR_shu.png", ui::EncodePng(Background(t, 50, 24, false))));
  // The built-in set: state images "_1" and "_2" for the bar buttons, and "_3" as well for
  // the page buttons and the first extension; shipped skins add "_3" everywhere.
  const bool all = !t.builtIn;
  const ButtonSpec bar[] = {
      {ui::kChineseButton, Icon::Chinese, 20, 20, all},
      {ui::kEnglishButton, Icon::English, 20, 20, all},
      {ui::kCapsLockButton, Icon::CapsLock, 20, 20, all},
      {ui::kChinesePunctButton, Icon::ChinesePunct, 20, 20, all},
      {ui::kEnglishPunctButton, Icon::EnglishPunct, 20, 20, all},
      {ui::kFullWidthButton, Icon::FullWidth, 20, 20, all},
      {ui::kHalfWidthButton, Icon::HalfWidth, 20, 20, all},
      {ui::kKeyboardOffButton, Icon::KeyboardOff, 20, 20, all},
      {ui::kKeyboardOnButton, Icon::KeyboardOn, 20, 20, all},
      {ui::kMenuButton, Icon::Menu, 20, 20, all},
      {ui::kSimplifiedButton, Icon::Simplified, 20, 20, all},
      {ui::kTraditionalButton, Icon::Traditional, 20, 20, all},
      {ui::kPreviousPageButton, Icon::PageUp, 12, 11, true},
      {ui::kNextPageButton, Icon::PageDown, 12, 11, true},
      {ui::kExtension1Button, Icon::Extension, 20, 20, true},
  };
  for (const auto& spec : bar) AddButton(entries, t, glyphs, spec);
  return {t.fileName, ui::WriteZip(entries)};
}

// Surface, border, separator and grip stay at the defaults of Theme. Changing those defaults
// changes this skin only, since the other two themes set all four.
Theme BuiltInTheme() {
  Theme t;
  t.fileName = "builtin.col";
  t.name = "青禾默认";
  t.description = "内置皮肤";
  t.builtIn = true;
  t.ink = {Hex(0x4A5060), Hex(0x2F7BE0), Hex(0x2F7BE0, 0.12f), Hex(0x2F7BE0, 0.24f)};
  t.codeFont = "Fixedsys";
  t.candidateFont = "宋体";
  t.fontSize = "-16";
  t.fontWeight = "400";
  t.codeColor = t.candidateColor = "#0";
  // Negative values have to be written as literals: ColorRef formats an unsigned number and can
  // never produce one.
  t.indexColor = "#-2147483143";
  t.hintColor = "#-2147483648";
  t.firstColor = "#16777215";
  t.firstBackground = "#14913869";
  t.tempColor = "#15859967";
  t.userColor = "#14883343";
  t.hoverColor = "#0";
  t.hoverBackground = "#15445370";
  return t;
}

Theme OrchidTheme() {
  Theme t;
  // The file name and the display name differ here on purpose of use: the first names the built
  // file, the second is what SkinIni writes.
  t.fileName = "四君子-兰2.col";
  t.name = "四君子-兰";
  t.description = "素雅兰草，浅色";
  t.surface = 0xFAFAF5;
  t.border = 0xC9D3BC;
  t.separator = 0xE4E9DC;
  t.grip = 0x5E8C4A;
  t.orchid = true;
  t.ink = {Hex(0x55604E), Hex(0x7A5AA6), Hex(0x7A5AA6, 0.12f), Hex(0x7A5AA6, 0.24f)};
  t.codeFont = t.candidateFont = "微软雅黑";
  t.fontSize = "-15";
  t.fontWeight = "400";
  t.codeColor = ColorRef(0x5E8C4A);
  t.candidateColor = ColorRef(0x2E3529);
  t.indexColor = ColorRef(0x8E9A86);
  t.hintColor = ColorRef(0x9AA592);
  t.firstColor = ColorRef(0xFFFFFF);
  // The same colour as in the icon ink above, just as the code text repeats the grip colour.
  // Change such pairs together to keep text and images matched.
  t.firstBackground = ColorRef(0x7A5AA6);
  t.tempColor = ColorRef(0xB0487A);
  t.userColor = ColorRef(0x3E7A2E);
  t.hoverColor = ColorRef(0x4B2F73);
  t.hoverBackground = ColorRef(0xECE5F4);
  return t;
}

// The dark surface needs light text throughout. Every text colour must be set, because those
// fields have no default and a forgotten one would reach skin.ini as an empty value.
Theme NightTheme() {
  Theme t;
  t.fileName = "夜色.col";
  t.name = "夜色";
  t.description = "深色皮肤";
  t.surface = 0x22262D;
  t.border = 0x3C424C;
  t.separator = 0x353B44;
  t.grip = 0x6EA8FF;
  t.ink = {Hex(0xC9CED6), Hex(0x6EA8FF), Hex(0xFFFFFF, 0.10f), Hex(0xFFFFFF, 0.18f)};
  t.codeFont = t.candidateFont = "微软雅黑";
  t.fontSize = "-15";
  t.fontWeight = "400";
  t.codeColor = ColorRef(0x8FBBFF);
  t.candidateColor = ColorRef(0xE3E6EB);
  t.indexColor = ColorRef(0x8A919C);
  t.hintColor = ColorRef(0x7D8590);
  t.firstColor = ColorRef(0xFFFFFF);
  t.firstBackground = ColorRef(0x3B73D9);
  t.tempColor = ColorRef(0xF08FC0);
  t.userColor = ColorRef(0x7FD4A0);
  t.hoverColor = ColorRef(0xFFFFFF);
  t.hoverBackground = ColorRef(0x353C47);
  return t;
}

}  // namespace

// The result keeps the order of the list, with the built-in skin first. One Glyphs object serves
// all the builds.
std::vector<BuiltSkin> BuildAllSkins(Glyphs& glyphs) {
  std::vector<BuiltSkin> skins;
  for (const Theme& t : {BuiltInTheme(), OrchidTheme(), NightTheme()}) {
    skins.push_back(Build(t, glyphs));
  }
  return skins;
}

}  // namespace kal::skinmaker
