/*
 * Resets the key bindings of a kme group to a built-in scheme. The scheme is a table of text rows,
 * parsed anew on each call into a key code and an action code. The old bindings are cleared first,
 * then SetBinding takes the rows in order and chooses by key code between a key slot and the list
 * of combinations. New combinations are appended, so row order becomes list order: "1+键Ctrl" gets
 * index 0 and "1+键Alt+键Ctrl" index 10.
 */
#include "settings/key_defaults.h"

#include <string_view>

#include "settings/key_actions.h"
#include "settings/key_names.h"
#include "settings/key_table.h"

namespace kal::settings {

namespace {

struct DefaultBinding {
  // The base key must come first, as ParseKeyName reads it from the start: "=+键Ctrl" is the key
  // "=" with Ctrl added by the suffix.
  std::u16string_view key;
  // May hold several actions separated by a comma, as in the row for "键Esc".
  std::u16string_view actions;
};

// In the order the shipped file holds them; the combinations keep this order, which fixes
// their hot-key identifiers.
constexpr DefaultBinding kShippedScheme[] = {
    {u"键Backspace", u"编码前删"},
    {u"键Tab", u"首选顶屏"},
    {u"键Enter", u"清除输入"},
    {u"键CapsLock", u"清除输入"},
    {u"键Esc", u"清除输入,撤销输入"},
    {u" ", u"首选上屏"},
    {u"键PageUp", u"前翻页"},
    {u"-", u"前翻页"},
    {u"[", u"前翻页"},
    {u"键PageDown", u"后翻页"},
    {u"=", u"后翻页"},
    {u"]", u"后翻页"},
    {u"键End", u"光标至尾"},
    {u"键Home", u"光标至头"},
    {u"键左箭头", u"光标左移"},
    {u"键右箭头", u"光标右移"},
    {u"键上箭头", u"首选前移"},
    {u"键下箭头", u"首选后移"},
    {u"键Delete", u"编码后删"},
    {u"1", u"第1候选上屏"},
    {u"2", u"第2候选上屏"},
    {u"3", u"第3候选上屏"},
    {u"4", u"第4候选上屏"},
    {u"5", u"第5候选上屏"},
    {u"6", u"第6候选上屏"},
    {u"7", u"第7候选上屏"},
    {u"8", u"第8候选上屏"},
    {u"9", u"第9候选上屏"},
    {u"0", u"第10候选上屏"},
    {u";", u"第2候选上屏"},
    {u"'", u"第3候选上屏"},
    {u"键右Shift", u"输入法打开/关闭"},
    {u"1+键Ctrl", u"第1候选调频"},
    {u"2+键Ctrl", u"第2候选调频"},
    {u"3+键Ctrl", u"第3候选调频"},
    {u"4+键Ctrl", u"第4候选调频"},
    {u"5+键Ctrl", u"第5候选调频"},
    {u"6+键Ctrl", u"第6候选调频"},
    {u"7+键Ctrl", u"第7候选调频"},
    {u"8+键Ctrl", u"第8候选调频"},
    {u"9+键Ctrl", u"第9候选调频"},
    {u"0+键Ctrl", u"第10候选调频"},
    {u"1+键Alt+键Ctrl", u"第1候选删除"},
    {u"2+键Alt+键Ctrl", u"第2候选删除"},
    {u"3+键Alt+键Ctrl", u"第3候选删除"},
    {u"4+键Alt+键Ctrl", u"第4候选删除"},
    {u"5+键Alt+键Ctrl", u"第5候选删除"},
    {u"6+键Alt+键Ctrl", u"第6候选删除"},
    {u"7+键Alt+键Ctrl", u"第7候选删除"},
    {u"8+键Alt+键Ctrl", u"第8候选删除"},
    {u"9+键Alt+键Ctrl", u"第9候选删除"},
    {u"0+键Alt+键Ctrl", u"第10候选删除"},
    {u"1+键Shift+键Ctrl", u"第1候选定制"},
    {u"2+键Shift+键Ctrl", u"第2候选定制"},
    {u"3+键Shift+键Ctrl", u"第3候选定制"},
    {u"4+键Shift+键Ctrl", u"第4候选定制"},
    {u"5+键Shift+键Ctrl", u"第5候选定制"},
    {u"6+键Shift+键Ctrl", u"第6候选定制"},
    {u"7+键Shift+键Ctrl", u"第7候选定制"},
    {u"8+键Shift+键Ctrl", u"第8候选定制"},
    {u"9+键Shift+键Ctrl", u"第9候选定制"},
    {u"0+键Shift+键Ctrl", u"第10候选定制"},
    {u"=+键Ctrl", u"在线加词"},
    {u"-+键Ctrl", u"在线删词"},
    {u"键右箭头+键Ctrl", u"显示|关闭界面"},
    {u"键左箭头+键Ctrl", u"显示|关闭候选窗口"},
    {u"j+键Ctrl", u"上屏转换 - 繁体"},
    {u"键Esc+键Shift", u"软键盘切换"},
    {u"\\+键Ctrl", u"输入方案主/混切换"},
    {u";+键Ctrl", u"输入方案主/辅切换"},
    {u"m+键Ctrl", u"检索范围主/混切换"},
    {u"/+键Ctrl", u"配置 - 剪贴板反查"},
    {u"=+键Alt+键Ctrl", u"定制1"},
    {u"-+键Alt+键Ctrl", u"定制2"},
};

}  // namespace

void FillDefaultKeyTable(uint8_t* kmeGroup, size_t size) {
  // The writer below is given only the pointer, so the length has to be checked here.
  if (kmeGroup == nullptr || size < layout::kme::kReserved3) return;
  const KmeGroupWriter kme(kmeGroup);
  ClearKeyBindings(kme);
  for (const auto& b : kShippedScheme) {
    // "键Esc" has an unshifted name and fills a slot; "键Esc+键Shift" has no shifted name and becomes
    // a combination. The result can be ignored for the limit of 64, since the list starts empty.
    SetBinding(kme, ParseKeyName(b.key), ParseActions(b.actions));
  }
}

}  // namespace kal::settings
