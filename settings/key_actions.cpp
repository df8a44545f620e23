#include "settings/key_actions.h"

#include <array>
#include <vector>

namespace kal::settings {

namespace {

constexpr ActionCode kIndexedGroups =
    kActionCommit | kActionPromote | kActionDeleteEntry | kActionCustomCandidate;

bool IsIndexedGroup(ActionCode code) { return (code & kIndexedGroups) != 0; }

std::vector<KeyAction> BuildActions() {
  static constexpr std::u16string_view kCommitNth[10] = {
      u"第1候选上屏", u"第2候选上屏", u"第3候选上屏", u"第4候选上屏", u"第5候选上屏",
      u"第6候选上屏", u"第7候选上屏", u"第8候选上屏", u"第9候选上屏", u"第10候选上屏"};
  static constexpr std::u16string_view kPromoteNth[10] = {
      u"第1候选调频", u"第2候选调频", u"第3候选调频", u"第4候选调频", u"第5候选调频",
      u"第6候选调频", u"第7候选调频", u"第8候选调频", u"第9候选调频", u"第10候选调频"};
  static constexpr std::u16string_view kDeleteNth[10] = {
      u"第1候选删除", u"第2候选删除", u"第3候选删除", u"第4候选删除", u"第5候选删除",
      u"第6候选删除", u"第7候选删除", u"第8候选删除", u"第9候选删除", u"第10候选删除"};
  static constexpr std::u16string_view kCustomNth[10] = {
      u"第1候选定制", u"第2候选定制", u"第3候选定制", u"第4候选定制", u"第5候选定制",
      u"第6候选定制", u"第7候选定制", u"第8候选定制", u"第9候选定制", u"第10候选定制"};

  std::vector<KeyAction> a;
  a.push_back({u"输入法打开/关闭", kActionImeToggle});
  a.push_back({u"英文输入开关", kActionEnglishToggle});
  a.push_back({u"清除输入", kActionClearInput});
  a.push_back({u"重复输入", kActionRepeatInput});
  a.push_back({u"撤销输入", kActionUndoInput});
  a.push_back({u"前翻页", kActionPageUp});
  a.push_back({u"后翻页", kActionPageDown});
  a.push_back({u"首选上屏", WithActionIndex(kActionCommit, kCommitFirst)});
  for (unsigned i = 0; i < 10; ++i)
    a.push_back({kCommitNth[i], WithActionIndex(kActionCommit, i + 1)});
  a.push_back({u"英文上屏", WithActionIndex(kActionCommit, kCommitEnglish)});
  a.push_back({u"倒数第1候选上屏", WithActionIndex(kActionCommit, kCommitLast)});
  a.push_back({u"首选顶屏", WithActionIndex(kActionCommit, kCommitTopFirst)});
  a.push_back({u"光标左移", kActionCaretLeft});
  a.push_back({u"光标右移", kActionCaretRight});
  a.push_back({u"光标至头", kActionCaretHome});
  a.push_back({u"光标至尾", kActionCaretEnd});
  a.push_back({u"编码前删", kActionDeleteBefore});
  a.push_back({u"编码后删", kActionDeleteAfter});
  a.push_back({u"首选前移", kActionFirstForward});
  a.push_back({u"首选后移", kActionFirstBackward});
  for (unsigned i = 0; i < 10; ++i)
    a.push_back({kPromoteNth[i], WithActionIndex(kActionPromote, i + 1)});
  for (unsigned i = 0; i < 10; ++i)
    a.push_back({kDeleteNth[i], WithActionIndex(kActionDeleteEntry, i + 1)});
  a.push_back({u"输入方案主/混切换", kActionSchemeMainMixed});
  a.push_back({u"输入方案主/辅切换", kActionSchemeMainAux});
  a.push_back({u"检索范围主/混切换", kActionScopeMainMixed});
  a.push_back({u"检索范围主/次切换", kActionScopeMainSecond});
  a.push_back({u"配置 - 主页", kActionConfigHome});
  a.push_back({u"配置 - 帮助", kActionConfigHelp});
  a.push_back({u"配置 - 关于", kActionConfigAbout});
  a.push_back({u"配置 - 按键设置", kActionConfigKeys});
  a.push_back({u"配置 - 输出反查", kActionOutputLookup});
  a.push_back({u"在线加词", kActionAddWordOnline});
  a.push_back({u"配置 - 剪贴板反查", kActionClipboardLookup});
  a.push_back({u"显示|关闭界面", kActionToggleUi});
  a.push_back({u"显示|关闭候选窗口", kActionToggleCandidates});
  a.push_back({u"上屏转换 - 简体", kActionOutputSimplified});
  a.push_back({u"上屏转换 - 繁体", kActionOutputTraditional});
  a.push_back({u"在线删词", kActionDeleteWordOnline});
  a.push_back({u"软键盘切换", kActionSoftKeyboard});
  a.push_back({u"配置 - 词典查询", kActionDictionary});
  a.push_back({u"定制1", kActionCustom1});
  a.push_back({u"定制2", kActionCustom2});
  a.push_back({u"定制3", kActionCustom3});
  for (unsigned i = 0; i < 10; ++i) {
    a.push_back({kCustomNth[i], WithActionIndex(kActionCustomCandidate, i + 1)});
  }
  return a;
}

const std::vector<KeyAction>& Actions() {
  static const std::vector<KeyAction> actions = BuildActions();
  return actions;
}

ActionCode CodeOf(std::u16string_view name) {
  const KeyAction* a = FindKeyAction(name);
  return a ? a->code : 0;
}

// Groups in which only the first name found counts, in the order they are tested. A name that
// contains a shorter action name comes before it ("倒数第1候选上屏" before "第1候选上屏").
using NameGroup = std::vector<std::u16string_view>;

const std::vector<NameGroup>& ExclusiveGroups() {
  static const std::vector<NameGroup> groups = [] {
    std::vector<NameGroup> g;
    NameGroup commit{u"倒数第1候选上屏"};
    for (const auto& a : Actions()) {
      if ((a.code & kActionCommit) && ActionIndex(a.code) >= 1 && ActionIndex(a.code) <= 10) {
        commit.push_back(a.name);
      }
    }
    commit.insert(commit.end(), {u"首选上屏", u"首选顶屏", u"英文上屏"});
    g.push_back(commit);
    NameGroup promote, remove;
    for (const auto& a : Actions()) {
      if (a.code & kActionPromote) promote.push_back(a.name);
      if (a.code & kActionDeleteEntry) remove.push_back(a.name);
    }
    g.push_back(promote);
    g.push_back(remove);
    g.push_back({u"光标左移", u"光标右移", u"光标至头", u"光标至尾", u"编码前删", u"编码后删"});
    g.push_back({u"显示|关闭界面", u"显示|关闭候选窗口"});
    g.push_back({u"上屏转换 - 简体", u"上屏转换 - 繁体"});
    g.push_back({u"在线加词", u"在线删词"});
    g.push_back({u"配置 - 主页", u"配置 - 按键设置", u"配置 - 帮助", u"配置 - 关于",
                 u"配置 - 输出反查", u"配置 - 剪贴板反查", u"配置 - 词典查询"});
    return g;
  }();
  return groups;
}

// Actions that combine freely with everything else.
constexpr std::u16string_view kFreeActions[] = {
    u"输入法打开/关闭",
    u"英文输入开关",
    u"清除输入",
    u"重复输入",
    u"撤销输入",
    u"前翻页",
    u"后翻页",
    u"首选前移",
    u"首选后移",
    u"输入方案主/混切换",
    u"输入方案主/辅切换",
    u"检索范围主/混切换",
    u"检索范围主/次切换",
    u"软键盘切换",
};

bool Contains(std::u16string_view text, std::u16string_view name) {
  return text.find(name) != std::u16string_view::npos;
}

}  // namespace

std::span<const KeyAction> AllKeyActions() { return Actions(); }

const KeyAction* FindKeyAction(std::u16string_view name) {
  for (const auto& a : Actions()) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

bool HasAction(ActionCode code, ActionCode action) {
  if (IsIndexedGroup(action)) {
    const ActionCode group = action & kIndexedGroups;
    return (code & group) == group && ActionIndex(code) == ActionIndex(action);
  }
  return action != 0 && (code & action) == action;
}

ActionCode ParseActions(std::u16string_view text) {
  ActionCode result = 0;
  bool indexTaken = false;
  auto add = [&](ActionCode code) {
    if (IsIndexedGroup(code)) {
      // One index field serves all indexed groups: a second indexed action would merge its
      // index into the first.
      if (indexTaken) return false;
      indexTaken = true;
    }
    result |= code;
    return true;
  };
  for (auto name : kFreeActions) {
    if (Contains(text, name)) add(CodeOf(name));
  }
  for (const auto& group : ExclusiveGroups()) {
    for (auto name : group) {
      if (Contains(text, name)) {
        add(CodeOf(name));
        break;
      }
    }
  }
  // Custom actions: the first one found is the only one taken.
  static constexpr std::u16string_view kCustom[] = {u"定制1", u"定制2", u"定制3"};
  for (auto name : kCustom) {
    if (Contains(text, name)) {
      add(CodeOf(name));
      return result;
    }
  }
  for (const auto& a : Actions()) {
    if ((a.code & kActionCustomCandidate) && Contains(text, a.name)) {
      add(a.code);
      return result;
    }
  }
  return result;
}

std::u16string FormatActions(ActionCode code) {
  std::u16string out;
  for (const auto& a : Actions()) {
    if (!HasAction(code, a.code)) continue;
    out += a.name;
    if (a.code != kActionCustom1 && a.code != kActionCustom2 && a.code != kActionCustom3) {
      out += u',';
    }
  }
  return out;
}

}  // namespace kal::settings
