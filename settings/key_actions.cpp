#include "settings/key_actions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstddef>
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

// At most this many actions (an index of Actions() below it); kNoName for a name not among them.
constexpr size_t kMaxNames = 128;
constexpr size_t kNoName = kMaxNames - 1;
using NameSet = std::bitset<kMaxNames>;

// The actions in the order ParseActions tests them, as indexes into Actions(): the free ones,
// each exclusive group, the custom actions, then the custom candidates.
struct ParsePlan {
  std::vector<size_t> free;
  std::vector<std::vector<size_t>> groups;
  std::vector<size_t> custom;
  std::vector<size_t> customCandidates;
  // The same lists as sets, to pass over those of which the text names none.
  NameSet freeSet;
  std::vector<NameSet> groupSets;
  NameSet customSet;
  // The units that begin a name, each once, and for each the actions whose name it begins.
  std::u16string firstUnits;
  std::vector<std::vector<size_t>> byFirstUnit;
};

size_t IndexOf(std::u16string_view name) {
  const KeyAction* a = FindKeyAction(name);
  const size_t index = a ? static_cast<size_t>(a - Actions().data()) : kNoName;
  return index < kNoName ? index : kNoName;
}

const ParsePlan& Plan() {
  static const ParsePlan plan = [] {
    ParsePlan p;
    for (auto name : kFreeActions) p.free.push_back(IndexOf(name));
    for (const auto& group : ExclusiveGroups()) {
      std::vector<size_t>& indexes = p.groups.emplace_back();
      for (auto name : group) indexes.push_back(IndexOf(name));
    }
    for (auto name : {u"定制1", u"定制2", u"定制3"}) p.custom.push_back(IndexOf(name));
    const auto& all = Actions();
    for (size_t i = 0; i < all.size() && i < kNoName; ++i) {
      if (all[i].code & kActionCustomCandidate) p.customCandidates.push_back(i);
      if (all[i].name.empty()) continue;
      const size_t k = p.firstUnits.find(all[i].name[0]);
      if (k == std::u16string::npos) {
        p.firstUnits += all[i].name[0];
        p.byFirstUnit.push_back({i});
      } else {
        p.byFirstUnit[k].push_back(i);
      }
    }
    const auto setOf = [](const std::vector<size_t>& indexes) {
      NameSet set;
      for (const size_t index : indexes) {
        if (index != kNoName) set.set(index);
      }
      return set;
    };
    p.freeSet = setOf(p.free);
    for (const auto& group : p.groups) p.groupSets.push_back(setOf(group));
    p.customSet = setOf(p.custom) | setOf(p.customCandidates);
    return p;
  }();
  return plan;
}

// Which action names occur in text, in one pass over it: a line of bindings is read for every
// key of the table, and a search of the whole text for each of the ~80 names cost most of
// reading the settings.
NameSet NamesFound(std::u16string_view text) {
  const ParsePlan& plan = Plan();
  const auto& all = Actions();
  NameSet found;
  for (size_t at = text.find_first_of(plan.firstUnits); at != std::u16string_view::npos;
       at = text.find_first_of(plan.firstUnits, at + 1)) {
    const std::u16string_view rest = text.substr(at);
    for (const size_t index : plan.byFirstUnit[plan.firstUnits.find(text[at])]) {
      if (rest.starts_with(all[index].name)) found.set(index);
    }
  }
  return found;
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
  const ParsePlan& plan = Plan();
  const auto& all = Actions();
  const NameSet found = NamesFound(text);
  ActionCode result = 0;
  bool indexTaken = false;
  auto add = [&](size_t index) {
    const ActionCode code = index < all.size() ? all[index].code : 0;
    if (IsIndexedGroup(code)) {
      // One index field serves all indexed groups: a second indexed action would merge its
      // index into the first.
      if (indexTaken) return;
      indexTaken = true;
    }
    result |= code;
  };
  if (found.none()) return 0;
  if ((found & plan.freeSet).any()) {
    for (const size_t index : plan.free) {
      if (found[index]) add(index);
    }
  }
  for (size_t g = 0; g < plan.groups.size(); ++g) {
    if ((found & plan.groupSets[g]).none()) continue;
    for (const size_t index : plan.groups[g]) {
      if (found[index]) {
        add(index);
        break;
      }
    }
  }
  // Custom actions: the first one found is the only one taken.
  if ((found & plan.customSet).none()) return result;
  for (const size_t index : plan.custom) {
    if (found[index]) {
      add(index);
      return result;
    }
  }
  for (const size_t index : plan.customCandidates) {
    if (found[index]) {
      add(index);
      return result;
    }
  }
  return result;
}

std::u16string FormatActions(ActionCode code) {
  // Every action needs the lowest of its bits outside the index field, so only the actions
  // under the bits of `code` are looked at (a line of bindings is written for every bound key,
  // and a pass over all ~90 actions for each cost most of writing them).
  static const std::array<std::vector<size_t>, 64> byLowestBit = [] {
    std::array<std::vector<size_t>, 64> lists;
    const auto& all = Actions();
    for (size_t i = 0; i < all.size(); ++i) {
      const ActionCode bits = all[i].code & ~kActionIndexMask;
      if (bits != 0) lists[static_cast<size_t>(std::countr_zero(bits))].push_back(i);
    }
    return lists;
  }();
  const auto& all = Actions();
  std::array<size_t, 64> taken;
  size_t count = 0;
  for (ActionCode bits = code & ~kActionIndexMask; bits != 0; bits &= bits - 1) {
    for (const size_t index : byLowestBit[static_cast<size_t>(std::countr_zero(bits))]) {
      if (HasAction(code, all[index].code) && count < taken.size()) taken[count++] = index;
    }
  }
  std::sort(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(count));
  size_t length = 0;
  for (size_t k = 0; k < count; ++k) length += all[taken[k]].name.size() + 1;
  std::u16string out;
  out.reserve(length);
  for (size_t k = 0; k < count; ++k) {
    const KeyAction& a = all[taken[k]];
    out += a.name;
    if (a.code != kActionCustom1 && a.code != kActionCustom2 && a.code != kActionCustom3) {
      out += u',';
    }
  }
  return out;
}

}  // namespace kal::settings
