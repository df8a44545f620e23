#include "engine/modes/soft_keyboard_layouts.h"

#include <array>
#include <string_view>

namespace kal::engine {

namespace {

// The picture's keys, row by row, as the virtual keys a click sends.
// clang-format off
constexpr std::array<uint8_t, kSoftKeyCount> kVirtualKeys = {
    0xC0, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 0xBD, 0xBB, 0x08,  // ` .. Backspace
    0x09, 'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 0xDB, 0xDD, 0xDC,  // Tab .. backslash
    0x14, 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0xBA, 0xDE, 0x0D,       // Caps Lock .. Enter
    0xA0, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', 0xBC, 0xBE, 0xBF,                 // left Shift .. /
    0xA2, 0x1B, 0xA4, 0x20, 0xA5, 0x2D, 0x2E, 0xA3,                            // Ctrl .. right Ctrl
};
// clang-format on

// Keys that carry characters come in four runs, one per row: 0-12, 15-27, 29-39 and 42-51.
constexpr int kRunFirst[4] = {0, 15, 29, 42};
constexpr int kRunSize[4] = {13, 13, 11, 10};

constexpr bool IsCharacterKey(int key) {
  for (int run = 0; run < 4; ++run) {
    if (key >= kRunFirst[run] && key < kRunFirst[run] + kRunSize[run]) return true;
  }
  return false;
}

// One row of a layout written as four strings, one per run, with ∅ for a key without a
// character; an empty string is a run without any.
using Row = std::array<std::u16string_view, 4>;

constexpr char16_t kNone = u'∅';

consteval SoftKeyboardLayout Layout(const Row& normal, const Row& shifted) {
  SoftKeyboardLayout layout;
  for (int run = 0; run < 4; ++run) {
    for (int shift = 0; shift < 2; ++shift) {
      const std::u16string_view text = shift ? shifted[run] : normal[run];
      if (text.empty()) continue;
      // A run of the wrong length would put every later character on the wrong key.
      if (static_cast<int>(text.size()) != kRunSize[run]) throw "a run has the wrong length";
      for (int i = 0; i < kRunSize[run]; ++i) {
        const char16_t c = text[i] == kNone ? 0 : text[i];
        SoftKeyPair& pair = layout.keys[kRunFirst[run] + i];
        (shift ? pair.shifted : pair.normal) = c;
      }
    }
  }
  return layout;
}

constexpr SoftKeyboardLayout kLayouts[kSoftKeyboardLayouts] = {
    // 1 PC 键盘
    Layout({u"`1234567890-=", u"qwertyuiop[]\\", u"asdfghjkl;'", u"zxcvbnm,./"},
           {u"~!@#$%^&*()_+", u"QWERTYUIOP{}|", u"ASDFGHJKL:\"", u"ZXCVBNM<>?"}),
    // 2 希腊字母
    Layout({u"", u"αβγδεζηθι∅∅∅∅", u"κλμνξοπρ∅∅∅", u"στυφχψω∅∅∅"},
           {u"", u"ΑΒΓΔΕΖΗΘΙ∅∅∅∅", u"ΚΛΜΝΞΟΠΡ∅∅∅", u"ΣΤΥΦΧΨΩ∅∅∅"}),
    // 3 俄文字母
    Layout({u"", u"абвгдеёжзийк∅", u"лмнопрстуфх", u"цчшщъыьэюя"},
           {u"", u"АБВГДЕЁЖЗИЙК∅", u"ЛМНОПРСТУФХ", u"ЦЧШЩЪЫЬЭЮЯ"}),
    // 4 注音符号
    Layout({u"∅ㄅㄉˇˋㄓˊ˙ㄚㄞㄢㄦ∅", u"ㄆㄊㄍㄐㄔㄗㄧㄛㄟㄣ∅∅∅", u"ㄇㄋㄎㄑㄕㄘㄨㄜㄠㄤ∅",
            u"ㄈㄌㄏㄒㄖㄙㄩㄝㄡㄥ"},
           {u"", u"", u"", u""}),
    // 5 拼音符号
    Layout({u"", u"āáǎà∅ōóǒò∅ê∅∅", u"ēéěè∅īíǐì∅∅", u"ūúǔù∅ǖǘǚǜü"}, {u"", u"", u"", u""}),
    // 6 日文平假名
    Layout({u"ぁぃぅぇぉかきくけこ∅ん∅", u"さしすせそたちつってとゐ∅", u"なにぬぺのはひふへほゑ",
            u"まみむめもゃゅょゎを"},
           {u"あいうえおがぎぐげご∅∅∅", u"ざじずぜぞだぢづ∅でど∅∅", u"ぱぴぷぺぽばびぶべぼ∅",
            u"らりるれろやゆよわ∅"}),
    // 7 日文片假名
    Layout({u"ァィゥヴェカヵヵキクケヶコ", u"サシスセソタチツッテトヰン", u"ナニヌネノハヒフヘホヱ",
            u"マミムメモャュョヮヲ"},
           {u"アイウ∅オガ∅∅ギグゲ∅ゴ", u"ザジズゼゾダヂヅ∅デド∅∅", u"パピプペポバビブベボ∅",
            u"ラリルレロヤユヨワ∅"}),
    // 8 标点符号
    Layout({u"。，、；：？！…—·ˉˇ¨", u"‘’“”々～‖∶＂＇｀｜〃", u"〔〕〈〉《》「」『』．",
            u"〖〗【】（）［］｛｝"},
           {u"", u"", u"", u""}),
    // 9 数字序号
    Layout({u"ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫ∅", u"⒈⒉⒊⒋⒌⒍⒎⒏⒐⒑∅∅∅", u"㈠㈡㈢㈣㈤㈥㈦㈧㈨㈩∅", u"⑴⑵⑶⑷⑸⑹⑺⑻⑼⑽"},
           {u"", u"⒒⒓⒔⒕⒖⒗⒘⒙⒚⒛∅∅∅", u"①②③④⑤⑥⑦⑧⑨⑩∅", u"⑾⑿⒀⒁⒂⒃⒄⒅⒆⒇"}),
    // 10 数学符号
    Layout({u"≈≡≠＝≤≥＜＞≮≯∅∷∅", u"±＋－×÷／∅∫∮∝∞∅∅", u"∧∨∑∏∪∩∈∅∵∴∅", u"⊥∥∠⌒⊙≌∽∅√∅"},
           {u"", u"", u"", u""}),
    // 11 制表符号
    Layout({u"┌┍┎┏┐┑┒┓∅─┄┈∅", u"├┝┞┟┠┡┢┣∅│┆┊∅", u"┬┭┮┯┰┱┲┳∅∅∅", u"┼┽┾┿╀╁╂∅∅∅"},
           {u"└┕┖┗┘┙┚┛∅━┅┉∅", u"┤┥┦┧┨┩┪┫∅┃┇┋∅", u"┴┵┶┷┸┹┺┻∅∅∅", u"╄╅╆╇╈╉╊╋∅∅"}),
    // 12 单位符号
    Layout(
        {u"∅一二三四五六七八九〇∅∅", u"千万∅∅太亿∅∅∅拍∅∅∅", u"艾十∅分∅毫吉∅厘∅∅", u"兆∅∅∅百纳∅∅∅∅"},
        {u"∅壹贰叁肆伍陆柒捌玖零∅∅", u"仟微∅∅∅∅∅∅∅皮∅∅∅", u"阿拾∅飞∅∅∅∅∅∅∅", u"∅∅∅∅佰∅∅∅∅∅"}),
    // 13 特殊符号
    Layout({u"", u"§№☆★○●◎◇◆□℃‰€", u"■△▲※→←↑↓〓¤°", u"＃＆＠＼︿＿￣―♂♀"}, {u"", u"", u"", u""}),
};

}  // namespace

const SoftKeyboardLayout* FindSoftKeyboardLayout(int layout) {
  if (layout < 1 || layout > kSoftKeyboardLayouts) return nullptr;
  return &kLayouts[layout - 1];
}

uint8_t SoftKeyVirtualKey(int key) {
  if (key < 0 || key >= kSoftKeyCount) return 0;
  return kVirtualKeys[key];
}

int SoftKeyForVirtualKey(uint8_t virtualKey) {
  for (int key = 0; key < kSoftKeyPairCount; ++key) {
    if (kVirtualKeys[key] == virtualKey && IsCharacterKey(key)) return key;
  }
  return -1;
}

char16_t SoftKeyCharacter(int layout, uint8_t virtualKey, bool shift) {
  const SoftKeyboardLayout* keys = FindSoftKeyboardLayout(layout);
  const int key = SoftKeyForVirtualKey(virtualKey);
  if (!keys || key < 0) return 0;
  const char16_t c = shift ? keys->keys[key].shifted : keys->keys[key].normal;
  return c == u' ' ? 0 : c;
}

}  // namespace kal::engine
