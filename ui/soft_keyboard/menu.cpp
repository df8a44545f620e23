/*
 * Supplies the menu caption of each soft keyboard layout from a fixed table.
 */
#include "ui/soft_keyboard/soft_keyboard.h"

namespace kal::ui {

std::u16string_view SoftKeyboardMenuText(int layout) {
  static constexpr std::u16string_view kTexts[engine::kSoftKeyboardLayouts] = {
      u"&1   PC 键盘",    u"&2   希腊字母",   u"&3   俄文字母", u"&4   注音符号", u"&5   拼音符号",
      u"&6   日文平假名", u"&7   日文片假名", u"&8   标点符号", u"&9   数字序号", u"&10  数学符号",
      u"&11  制表符号",   u"&12  单位符号",   u"&13  特殊符号",
  };
  // Layouts count from 1, so layout 1 reads element 0; others out of range give an empty view.
  if (layout < 1 || layout > engine::kSoftKeyboardLayouts) return {};
  return kTexts[layout - 1];
}

}  // namespace kal::ui
