// The templates of the four popup menus and the rules that give each entry its state at the
// moment the menu is built.
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/learning/learning.h"
#include "engine/lookup/output_conversion.h"
#include "settings/settings_layout.h"
#include "store/table_layout.h"
#include "ui/menu/popup_menu.h"

namespace kal::ui {

namespace {

namespace lo = settings::layout;
namespace cmd = engine::ui_command;

// Which fact decides the entry's text, check, grey state or presence.
enum class Rule : uint8_t {
  Plain,
  UserTable,            // left out without a user-table name
  SchemeMenu,           // left out without an auxiliary scheme name
  SchemeEntry,          // text from the scheme names; checked for the current scheme
  SearchMenu,           // left out without a secondary table name
  SearchEntry,          // text with the secondary table's name; checked for the current search
  FullWidth,            // checked in full width
  HalfWidth,            // checked in half width
  ChinesePunctuation,   // checked with Chinese punctuation
  EnglishPunctuation,   // checked with English punctuation
  ConversionSeparator,  // left out without both conversion tables
  Traditional,          // left out without traditional.kms; checked while converting to it
  Simplified,           // left out without simplified.kms; checked while converting to it
  SoftLayout,           // checked for the active layout
  UpdateCheck,          // left out without the information address
  SkinMenu,             // the skins of the situation
  Embedding,            // TSF only; text follows the embedding setting
  StatusWindow,         // text follows the status window; greyed without one
  CandidateEntry,       // greyed for a candidate not from main.kmg
  CandidatePinned,      // as CandidateEntry, checked when the entry is pinned
  CandidateSecondary,   // with the secondary table's name (see Facts)
  OpenClose,            // text follows the closed state
};

enum TemplateFlags : uint8_t { kSeparator = 1, kSubmenu = 2 };

struct Template {
  std::u16string_view text;
  int command = 0;
  int a = 0;
  Rule rule = Rule::Plain;
  uint8_t flags = 0;
  std::span<const Template> submenu = {};
};

constexpr Template kSeparatorEntry{u"", 0, 0, Rule::Plain, kSeparator};
constexpr Template kCancelEntry{u"取消(&C)"};

constexpr Template kSchemeMenu[] = {
    {u"主+辅", cmd::kInputScheme, 0, Rule::SchemeEntry},
    {u"主", cmd::kInputScheme, 1, Rule::SchemeEntry},
    {u"辅", cmd::kInputScheme, 2, Rule::SchemeEntry},
};

constexpr Template kSearchMenu[] = {
    {u"检索 %s", cmd::kSecondarySearch, 0, Rule::SearchEntry},
    {u"不检索 %s", cmd::kSecondarySearch, 1, Rule::SearchEntry},
    {u"候选为空时检索 %s", cmd::kSecondarySearch, 2, Rule::SearchEntry},
};

constexpr Template kOutputMenu[] = {
    {u"全角", cmd::kFullWidthOn, 0, Rule::FullWidth},
    {u"半角", cmd::kFullWidthOff, 0, Rule::HalfWidth},
    kSeparatorEntry,
    {u"中文标点(&Z)", cmd::kChinesePunctuation, 0, Rule::ChinesePunctuation},
    {u"英文标点(&Y)", cmd::kEnglishPunctuation, 0, Rule::EnglishPunctuation},
    {u"", 0, 0, Rule::ConversionSeparator, kSeparator},
    {u"繁体输出(&F)", cmd::kTraditionalOutput, 0, Rule::Traditional},
    {u"简体输出(&J)", cmd::kSimplifiedOutput, 0, Rule::Simplified},
};

constexpr std::u16string_view kLayoutTexts[] = {
    u"&1   PC 键盘",    u"&2   希腊字母",   u"&3   俄文字母", u"&4   注音符号", u"&5   拼音符号",
    u"&6   日文平假名", u"&7   日文片假名", u"&8   标点符号", u"&9   数字序号", u"&10  数学符号",
    u"&11  制表符号",   u"&12  单位符号",   u"&13  特殊符号",
};

#define KAL_LAYOUT(n) \
  { kLayoutTexts[n - 1], cmd::kSoftKeyboard, n, Rule::SoftLayout }
constexpr Template kSoftKeyboardMenu[] = {
    KAL_LAYOUT(1),  KAL_LAYOUT(2),   KAL_LAYOUT(3),
    KAL_LAYOUT(4),  KAL_LAYOUT(5),   KAL_LAYOUT(6),
    KAL_LAYOUT(7),  KAL_LAYOUT(8),   KAL_LAYOUT(9),
    KAL_LAYOUT(10), KAL_LAYOUT(11),  KAL_LAYOUT(12),
    KAL_LAYOUT(13), kSeparatorEntry, {u"&C 关闭软键盘", cmd::kSoftKeyboard, 0},
};
#undef KAL_LAYOUT

constexpr Template kHelpMenu[] = {
    {u"首页(&I)\t...", cmd::kHelp},
    {u"键位图(&T)\t...", cmd::kKeyboardMap},
    {u"检查更新(&U)\t...", cmd::kCheckUpdate, 0, Rule::UpdateCheck},
    kSeparatorEntry,
    {u"关于本程序(&A)\t...", cmd::kAbout},
};

constexpr Template kMainMenu[] = {
    {u"属性设置(&S)\t...", cmd::kConfigMain},
    {u"添加用户词(&M)\t...", cmd::kAddUserWord, 0, Rule::UserTable},
    kSeparatorEntry,
    {u"输入方案(&P)", 0, 0, Rule::SchemeMenu, kSubmenu, kSchemeMenu},
    {u"码表检索(&R)", 0, 0, Rule::SearchMenu, kSubmenu, kSearchMenu},
    {u"上屏选项(&O)", 0, 0, Rule::Plain, kSubmenu, kOutputMenu},
    {u"软键盘(&K)", 0, 0, Rule::Plain, kSubmenu, kSoftKeyboardMenu},
    kSeparatorEntry,
    {u"帮助(&H)", 0, 0, Rule::Plain, kSubmenu, kHelpMenu},
    {u"皮肤(&F)", 0, 0, Rule::SkinMenu, kSubmenu},
    kSeparatorEntry,
    {u"嵌入状态栏(&R)", cmd::kToggleStatusEmbedding, 0, Rule::Embedding},
    {u"显示状态栏窗口(&X)", 0, 0, Rule::StatusWindow},
    kSeparatorEntry,
    kCancelEntry,
};

constexpr Template kCandidateMenu[] = {
    {u"前移一位(&U)", cmd::kCandidateMenu, 1, Rule::CandidateEntry},
    {u"移至首位(&P)", cmd::kCandidateMenu, 3, Rule::CandidateEntry},
    {u"后移一位(&D)", cmd::kCandidateMenu, 2, Rule::CandidateEntry},
    {u"移至末尾(&E)", cmd::kCandidateMenu, 4, Rule::CandidateEntry},
    kSeparatorEntry,
    {u"固顶词条(&F)", cmd::kCandidateMenu, 5, Rule::CandidatePinned},
    {u"归入%s(&S)", cmd::kCandidateMenu, 6, Rule::CandidateSecondary},
    kSeparatorEntry,
    {u"删除词条(&R)", cmd::kCandidateMenu, 7, Rule::CandidateEntry},
    kSeparatorEntry,
    kCancelEntry,
};

constexpr Template kInputMenu[] = {
    {u"中文输入", cmd::kChineseInput},
    {u"英文输入", cmd::kEnglishInput},
    kSeparatorEntry,
    {u"中文标点", cmd::kChinesePunctuation},
    {u"英文标点", cmd::kEnglishPunctuation},
    kSeparatorEntry,
    {u"全角符号", cmd::kFullWidthOn},
    {u"半角符号", cmd::kFullWidthOff},
    kSeparatorEntry,
    {u"打开键盘输入", cmd::kToggleOpen, 0, Rule::OpenClose},
    kSeparatorEntry,
    kCancelEntry,
};

// Everything the rules look at, read once from the context.
struct Facts {
  std::u16string mainName, auxName, secondaryName;
  bool userTable = false;
  int scheme = 1;  // 0 主+辅, 1 主, 2 辅
  int search = 1;  // 0 search, 1 do not, 2 when there are no candidates
  bool fullWidth = false, englishPunctuation = false, closed = false;
  bool hasTraditional = false, hasSimplified = false;
  bool traditionalOn = false, simplifiedOn = false;
  int softLayout = 0;  // 0: soft keyboard off
  bool updateCheck = false;
  bool embedded = false;
  std::u16string chosenSkin;  // "使用皮肤名称"
  // Candidate menu.
  int slot = 1;
  std::optional<uint32_t> entryFlags;  // the main.kmg entry of the slot
};

Facts ReadFacts(MenuKind kind, engine::InputContext& context, const MenuSituation& situation) {
  Facts f;
  const settings::SoftGroup soft = engine::Soft(context);
  const uint32_t options = engine::Ime(context).Get(settings::ime_field::kOptions);
  f.mainName = soft.CategoryName(store::kCategoryNone);
  if (f.mainName.empty()) f.mainName = u"主";
  f.auxName = soft.CategoryName(store::kCategoryAuxiliary);
  f.secondaryName = soft.CategoryName(store::kCategorySecondary);
  f.userTable = !soft.CategoryName(store::kCategoryUser).empty();
  // The same reading as the search: both bits 主+辅, the auxiliary bit alone 辅, else 主.
  const uint32_t scheme = options & lo::options::kSchemeMask;
  f.scheme = scheme == lo::options::kSchemeMask ? 0 : scheme == lo::options::kSchemeAux ? 2 : 1;
  f.search = (options & lo::options::kSearchSecondary)    ? 0
             : (options & lo::options::kSecondaryOnEmpty) ? 2
                                                          : 1;
  f.fullWidth = (context.modes & engine::kModeFullWidth) != 0;
  f.englishPunctuation = (context.modes & engine::kModeEnglishPunctuation) != 0;
  f.closed = (context.modes & engine::kModeClosed) != 0;
  const store::Store& store = context.resources->store;
  f.hasTraditional = store.traditional != nullptr;
  f.hasSimplified = store.simplified != nullptr;
  f.traditionalOn = engine::OutputConversionOn(context, true);
  f.simplifiedOn = engine::OutputConversionOn(context, false);
  if (context.modes & engine::kModeSoftKeyboard) f.softLayout = context.softKeyboardLayout;
  f.updateCheck = !soft.Text(settings::soft_field::kInfoAddress).empty();
  f.embedded = (options & lo::options::kEmbedStatusWindow) != 0;
  f.chosenSkin = ReadSkinNames(engine::SettingsOf(context).Skin()).chosen;
  if (kind == MenuKind::Candidate) {
    f.slot = situation.candidateSlot;
    f.entryFlags = engine::MainEntryFlags(context, f.slot);
  }
  return f;
}

std::u16string Format(std::u16string_view text, std::u16string_view value) {
  std::u16string out(text);
  const size_t at = out.find(u"%s");
  if (at != std::u16string::npos) out.replace(at, 2, value);
  return out;
}

class Builder {
 public:
  Builder(const Facts& facts, const MenuSituation& situation) : f_(facts), situation_(situation) {}

  std::vector<MenuEntry> Build(std::span<const Template> templates) {
    std::vector<MenuEntry> out;
    for (const Template& t : templates) {
      MenuEntry entry;
      if (!Apply(t, &entry)) {
        // Identifiers belong to the template: an entry left out keeps its own and its
        // submenu's, so that the others do not move.
        SkipIds(t.submenu);
        continue;
      }
      out.push_back(std::move(entry));
    }
    return out;
  }

 private:
  void SkipIds(std::span<const Template> templates) {
    for (const Template& t : templates) {
      if (!(t.flags & (kSeparator | kSubmenu))) ++nextId_;
      SkipIds(t.submenu);
    }
  }

  // Fills the entry from its template; false when the entry is left out.
  bool Apply(const Template& t, MenuEntry* e) {
    e->text = std::u16string(t.text);
    e->separator = (t.flags & kSeparator) != 0;
    e->submenu = (t.flags & kSubmenu) != 0;
    if (!e->separator && !e->submenu) e->id = ++nextId_;
    if (t.command != 0) {
      e->action = MenuAction::Command;
      e->command = engine::UiCommand{t.command, t.a, 0};
      // Menu entries switch the soft keyboard explicitly; 0 then always switches it off.
      if (t.command == cmd::kSoftKeyboard) e->command.b = 1;
      if (t.command == cmd::kCandidateMenu) e->command.b = f_.slot;
    }
    const bool fromMain = f_.entryFlags.has_value();
    const uint32_t category = fromMain ? store::CategoryOf(*f_.entryFlags) : 0;
    switch (t.rule) {
      case Rule::Plain:
        break;
      case Rule::UserTable:
        if (!f_.userTable) return false;
        break;
      case Rule::SchemeMenu:
        if (f_.auxName.empty()) return false;
        break;
      case Rule::SchemeEntry:
        e->text = t.a == 0 ? f_.mainName + u"+" + f_.auxName : t.a == 1 ? f_.mainName : f_.auxName;
        e->checked = f_.scheme == t.a;
        break;
      case Rule::SearchMenu:
        if (f_.secondaryName.empty()) return false;
        break;
      case Rule::SearchEntry:
        e->text = Format(t.text, f_.secondaryName);
        e->checked = f_.search == t.a;
        break;
      case Rule::FullWidth:
        e->checked = f_.fullWidth;
        break;
      case Rule::HalfWidth:
        e->checked = !f_.fullWidth;
        break;
      case Rule::ChinesePunctuation:
        e->checked = !f_.englishPunctuation;
        break;
      case Rule::EnglishPunctuation:
        e->checked = f_.englishPunctuation;
        break;
      case Rule::ConversionSeparator:
        if (!f_.hasTraditional && !f_.hasSimplified) return false;
        break;
      case Rule::Traditional:
        if (!f_.hasTraditional) return false;
        e->checked = f_.traditionalOn;
        break;
      case Rule::Simplified:
        if (!f_.hasSimplified) return false;
        e->checked = f_.simplifiedOn;
        break;
      case Rule::SoftLayout:
        e->checked = f_.softLayout == t.a;
        break;
      case Rule::UpdateCheck:
        if (!f_.updateCheck) return false;
        break;
      case Rule::SkinMenu:
        e->items = SkinEntries();
        e->greyed = e->items.empty();
        return true;
      case Rule::Embedding:
        if (!situation_.tsf) return false;
        if (f_.embedded) e->text = u"还原状态栏(&R)";
        break;
      case Rule::StatusWindow:
        e->action = MenuAction::StatusWindow;
        if (situation_.statusWindow == StatusWindowState::Visible) e->text = u"关闭状态栏窗口(&X)";
        e->greyed = situation_.statusWindow == StatusWindowState::None;
        break;
      case Rule::CandidateEntry:
        e->greyed = !fromMain;
        break;
      case Rule::CandidatePinned:
        e->greyed = !fromMain;
        e->checked = fromMain && (*f_.entryFlags & store::kPinnedFlag) != 0;
        break;
      case Rule::CandidateSecondary:
        // Offered for system and secondary entries only: the command moves an entry between
        // those two categories.
        if (f_.secondaryName.empty()) return false;
        if (fromMain && category != store::kCategorySecondary &&
            category != store::kCategorySystem && category != store::kCategoryNone) {
          return false;
        }
        e->text = Format(t.text, f_.secondaryName);
        e->greyed = !fromMain;
        e->checked = fromMain && category == store::kCategorySecondary;
        break;
      case Rule::OpenClose:
        if (!f_.closed) e->text = u"关闭键盘输入";
        break;
    }
    if (!t.submenu.empty()) e->items = Build(t.submenu);
    return true;
  }

  std::vector<MenuEntry> SkinEntries() {
    std::vector<MenuEntry> out;
    int id = kFirstSkinId;
    for (const SkinPackage& skin : situation_.skins) {
      MenuEntry e;
      e.text = skin.description.info.name;
      e.id = id++;
      e.action = MenuAction::Skin;
      e.skinFile = std::u16string(SkinFileName(skin.path));
      e.checked = IsChosenSkin(skin.path, f_.chosenSkin);
      out.push_back(std::move(e));
    }
    return out;
  }

  const Facts& f_;
  const MenuSituation& situation_;
  int nextId_ = 0;
};

std::span<const Template> TemplateOf(MenuKind kind) {
  switch (kind) {
    case MenuKind::Main:
      return kMainMenu;
    case MenuKind::Candidate:
      return kCandidateMenu;
    case MenuKind::SoftKeyboard:
      return kSoftKeyboardMenu;
    case MenuKind::Input:
      return kInputMenu;
  }
  return {};
}

}  // namespace

std::vector<MenuEntry> BuildPopupMenu(MenuKind kind, engine::InputContext& context,
                                      const MenuSituation& situation) {
  if (context.resources == nullptr) return {};
  const Facts facts = ReadFacts(kind, context, situation);
  return Builder(facts, situation).Build(TemplateOf(kind));
}

const MenuEntry* FindMenuEntry(std::span<const MenuEntry> menu, int id) {
  if (id <= 0) return nullptr;
  for (const MenuEntry& e : menu) {
    if (e.id == id) return &e;
    if (const MenuEntry* inner = FindMenuEntry(e.items, id)) return inner;
  }
  return nullptr;
}

std::u16string_view SoftKeyboardLayoutText(int layout) {
  if (layout < 1 || layout > static_cast<int>(std::size(kLayoutTexts))) return {};
  return kLayoutTexts[layout - 1];
}

}  // namespace kal::ui
