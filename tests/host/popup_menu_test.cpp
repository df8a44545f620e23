// The popup menus as data, built for given settings and modes: exact texts, order, separators,
// checks and grey states, the entries that are left out, the skin submenu, and the chosen entry
// run through the dispatcher.
#include "ui/menu/popup_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/context_resources.h"
#include "engine/lookup/output_conversion.h"
#include "host/command_dispatcher.h"
#include "platform/text.h"
#include "settings/settings_layout.h"
#include "store/table_layout.h"
#include "tests/engine/punctuation_typing.h"
#include "tests/host/host_session_fixture.h"

namespace kal::host::test {
namespace {

namespace L = settings::layout;
using ui::MenuEntry;
using ui::MenuKind;

// One line per entry: text, [command:a:b], * checked, ~ greyed; "-" a separator; submenu
// entries indented by two spaces.
void Render(const std::vector<MenuEntry>& menu, int depth, std::vector<std::string>* out) {
  for (const MenuEntry& e : menu) {
    // Two spaces for each level, so that a line's indentation alone tells which submenu level an
    // entry sits on: depth 0 gives no indent, depth 1 gives two spaces.
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    if (e.separator) {
      line += "-";
    } else {
      line += platform::Utf16ToUtf8(e.text);
      if (e.action == ui::MenuAction::Command) {
        line += " [" + std::to_string(e.command.id);
        // The first argument is printed when either one is non-zero. Without the test of b,
        // command 513 with a = 0 and b = 1 would come out as [513:1], which reads like a = 1; as
        // written it gives [513:0:1]. An entry with a = 1 and b = 0 gives [8208:1].
        if (e.command.a != 0 || e.command.b != 0) line += ":" + std::to_string(e.command.a);
        if (e.command.b != 0) line += ":" + std::to_string(e.command.b);
        line += "]";
      } else if (e.action == ui::MenuAction::Skin) {
        line += " [skin " + platform::Utf16ToUtf8(e.skinFile) + "]";
      } else if (e.action == ui::MenuAction::StatusWindow) {
        line += " [status]";
      }
      // The marks come after the bracket and in this order, so an entry that is both checked and
      // greyed ends in " * ~". Expected lines must spell them the same way.
      if (e.checked) line += " *";
      if (e.greyed) line += " ~";
    }
    out->push_back(line);
    // Submenu entries follow their parent directly, depth first. For an entry without a submenu
    // the call gets an empty list and adds no line.
    Render(e.items, depth + 1, out);
  }
}

// Flattens the whole menu tree into one list, so a test can compare it line by line or search it
// for a single entry.
std::vector<std::string> Lines(const std::vector<MenuEntry>& menu) {
  std::vector<std::string> out;
  Render(menu, 0, &out);
  return out;
}

// Reports a difference in length and the first line that differs, each with the whole actual menu
// attached. One missing entry shifts all the lines after it, so stopping at the first mismatch
// keeps the output to the one that matters. The failures are non-fatal and the calling test goes
// on.
void ExpectLines(const std::vector<MenuEntry>& menu, const std::vector<std::string>& expected) {
  const std::vector<std::string> actual = Lines(menu);
  std::string all;
  for (const auto& l : actual) all += "\n" + l;
  EXPECT_EQ(actual.size(), expected.size()) << all;
  // Compares just the common length; the size check above has already reported surplus or missing
  // lines, and neither list is read past its end.
  for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    if (actual[i] != expected[i]) {
      ADD_FAILURE() << "line " << i << ": got \"" << actual[i] << "\", want \"" << expected[i]
                    << "\"" << all;
      return;
    }
  }
}

// The lines are indented as they appear inside the main menu. Layout n stands at index n - 1, so
// layout 13 is at index 12, with the separator and the closing entry after it at 13 and 14. Tests
// mark a layout as checked by index and rely on this order.
const std::vector<std::string> kLayouts = {
    "  &1   PC 键盘 [513:1:1]",    "  &2   希腊字母 [513:2:1]",
    "  &3   俄文字母 [513:3:1]",   "  &4   注音符号 [513:4:1]",
    "  &5   拼音符号 [513:5:1]",   "  &6   日文平假名 [513:6:1]",
    "  &7   日文片假名 [513:7:1]", "  &8   标点符号 [513:8:1]",
    "  &9   数字序号 [513:9:1]",   "  &10  数学符号 [513:10:1]",
    "  &11  制表符号 [513:11:1]",  "  &12  单位符号 [513:12:1]",
    "  &13  特殊符号 [513:13:1]",  "  -",
    "  &C 关闭软键盘 [513:0:1]",
};

// Puts an expected menu together from fixed and varying blocks, in the order given, so that a
// shared block such as the layouts is written once.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Replaces just the scheme bits and carries the other options over from the current value. The
// argument has to lie within kSchemeMask, since it is ORed in unmasked and a stray bit would
// switch on an unrelated option.
void SetScheme(const settings::Settings& s, uint32_t bits) {
  const uint32_t options = s.Ime().Get(settings::ime_field::kOptions);
  s.WriteIme().Set(settings::ime_field::kOptions, (options & ~L::options::kSchemeMask) | bits);
}

// A host whose answers are plain public fields. A test sets them before it builds a menu or runs
// an entry, and reads skinChanges afterwards to see how often the dispatcher reported a new skin.
class MenuHost final : public CommandHost {
 public:
  bool IsTsf() const override { return tsf; }
  void DeliverNotices() override {}
  ui::StatusWindowState StatusWindow() const override { return status; }
  // Null stands for "no skin in use" until a package has been loaded into the member. The pointer
  // refers to that member, so a skin loaded through it shows up in host.skin.
  ui::SkinPackage* Skin() override { return skin.Loaded() ? &skin : nullptr; }
  void SkinChanged() override { ++skinChanges; }

  bool tsf = false;
  ui::StatusWindowState status = ui::StatusWindowState::None;
  ui::SkinPackage skin;
  int skinChanges = 0;
};

// Takes the same two steps for each menu kind: the situation is collected from the session and the
// host, then the menu is built from it. The result is a snapshot, so a test that changes settings
// or state afterwards has to call this again. Slots count from 1 and matter to the candidate menu.
std::vector<MenuEntry> Build(Typist& t, MenuKind kind, const MenuHost& host, int slot = 1) {
  return ui::BuildPopupMenu(kind, t.Context(), MenuSituationFor(t.Session(), kind, host, slot));
}

TEST(PopupMenus, MainMenuUnderImm32WithShippedNames) {
  DataFolder folder = SessionFolder();
  // Settings are edited before the Typist is created on the folder. Choosing kSchemeMain is what
  // puts the check on "主码 [8208:1]" in the expected lines.
  folder.EditSettings([](const settings::Settings& s) { SetScheme(s, L::options::kSchemeMain); });
  Typist t(folder);
  // The defaults, no TSF and no status window, account for two things in the expected lines: there
  // is no [8201] entry, and the status window entry is greyed.
  MenuHost host;
  // Shipped: user table and auxiliary scheme named, no secondary table, no conversion tables,
  // no information address; no skin folder, so only the built-in skin.
  ExpectLines(Build(t, MenuKind::Main, host), Join({{
                                                        "属性设置(&S)\t... [1]",
                                                        "添加用户词(&M)\t... [8]",
                                                        "-",
                                                        "输入方案(&P)",
                                                        "  主码+辅码码表 [8208]",
                                                        "  主码 [8208:1] *",
                                                        "  辅码码表 [8208:2]",
                                                        "上屏选项(&O)",
                                                        "  全角 [8193]",
                                                        "  半角 [8194] *",
                                                        "  -",
                                                        "  中文标点(&Z) [8196] *",
                                                        "  英文标点(&Y) [8195]",
                                                        "软键盘(&K)",
                                                    },
                                                    kLayouts,
                                                    {
                                                        "-",
                                                        "帮助(&H)",
                                                        "  首页(&I)\t... [5]",
                                                        "  键位图(&T)\t... [3]",
                                                        "  -",
                                                        "  关于本程序(&A)\t... [4]",
                                                        "皮肤(&F)",
                                                        "  青禾默认 [skin fromResource]",
                                                        "-",
                                                        "显示状态栏窗口(&X) [status] ~",
                                                        "-",
                                                        "取消(&C)",
                                                    }}));
}

TEST(PopupMenus, MainMenuUnderTsfWithEverything) {
  DataFolder folder = SessionFolder();
  kal::test::MapPair pair{u"后", u"後"};
  // Each conversion entry depends on its own map file in the data folder. With both written, the
  // menu offers both [8197] and [8198], with a separator in front of them.
  platform::WriteFileBytes(folder.Path() / "traditional.kms", kal::test::StringMapImage({pair}));
  platform::WriteFileBytes(folder.Path() / "simplified.kms", kal::test::StringMapImage({pair}));
  // Two skins in the skin folder; the second is chosen, written in other letter case.
  const auto skins = std::filesystem::path(KAL_TEST_BINARY_DIR) / "skins" / "davurivir";
  // Copies the files of the skins directory into a new directory of the data folder, which is
  // where the menu looks for skins.
  std::filesystem::copy(skins, folder.Path() / "davurivir");
  std::vector<std::u16string> names;
  for (const auto& f : std::filesystem::directory_iterator(folder.Path() / "davurivir")) {
    names.push_back(platform::PathToUtf16(f.path().filename()));
  }
  // The expected lines and the ids used further down assume exactly two skins, so the test stops
  // here if the build directory holds another number.
  ASSERT_EQ(names.size(), 2u);
  folder.EditSettings([&](const settings::Settings& s) {
    // Setting all the scheme bits at once selects the combined scheme, so the check moves to
    // "主码+辅码码表 [8208]".
    SetScheme(s, L::options::kSchemeMask);
    s.WriteSoft().SetCategoryName(store::kCategorySecondary, u"次显");
    // Having an information address adds "检查更新(&U) [9]" to the help submenu; the main menu under
    // shipped settings lacks it.
    s.WriteSoft().SetText(settings::soft_field::kInfoAddress, u"http://example.org/info");
    // Of the three search entries, this pair of options selects the last: searching the secondary
    // table is off, but falling back to it when there are no candidates is on, so [8209:2] carries
    // the check.
    s.WriteIme().SetBits(settings::ime_field::kOptions, L::options::kSearchSecondary, false);
    s.WriteIme().SetBits(settings::ime_field::kOptions, L::options::kSecondaryOnEmpty, true);
    // Together with host.tsf this yields the restoring entry [8201] in front of the status window
    // entry.
    s.WriteIme().SetBits(settings::ime_field::kOptions, L::options::kEmbedStatusWindow, true);
    s.WriteSkin().SetText(settings::skin_field::kSkinName, u"");
  });
  Typist t(folder);
  MenuHost host;
  host.tsf = true;
  host.status = ui::StatusWindowState::Visible;
  // Runs before the full-width command below. That command switches traditional output off again,
  // and the unchecked [8197] line shows it only because the conversion was on beforehand.
  engine::SetOutputConversion(t.Context(), true, true);
  // Passes the same arguments as the third layout line, [513:3:1], so the session ends up on
  // layout 3 and that line gets the check.
  t.Session().RunWindowCommand(engine::ui_command::kSoftKeyboard, 3, 1);
  t.Session().RunWindowCommand(engine::ui_command::kFullWidthOn);
  t.Session().RunWindowCommand(engine::ui_command::kEnglishPunctuation);
  ASSERT_EQ(t.Context().softKeyboardLayout, 3);

  const std::vector<MenuEntry> menu = Build(t, MenuKind::Main, host);
  // The skins come in the folder's order; which one is listed first is the file system's.
  const MenuEntry* skinMenu = nullptr;
  // skinMenu points into menu, so menu has to stay alive and unchanged for as long as the pointer
  // is used. It is const and lives to the end of the test.
  for (const auto& e : menu) {
    if (e.text == u"皮肤(&F)") skinMenu = &e;
  }
  ASSERT_NE(skinMenu, nullptr);
  ASSERT_EQ(skinMenu->items.size(), 2u);
  // The lines are taken from the built entries because their order is not fixed. The comparison
  // therefore covers where the skins stand in the menu and that they carry no check or grey mark,
  // but not their names.
  std::vector<std::string> skinLines;
  for (const MenuEntry& s : skinMenu->items) {
    skinLines.push_back("  " + platform::Utf16ToUtf8(s.text) + " [skin " +
                        platform::Utf16ToUtf8(s.skinFile) + "]");
  }
  std::vector<std::string> layouts = kLayouts;
  // Index 2 is layout 3, the one switched on above.
  layouts[2] += " *";
  const std::vector<std::string> expected = Join({
      {
          "属性设置(&S)\t... [1]",
          "添加用户词(&M)\t... [8]",
          "-",
          "输入方案(&P)",
          "  主码+辅码码表 [8208] *",
          "  主码 [8208:1]",
          "  辅码码表 [8208:2]",
          "码表检索(&R)",
          "  检索 次显 [8209]",
          "  不检索 次显 [8209:1]",
          "  候选为空时检索 次显 [8209:2] *",
          "上屏选项(&O)",
          "  全角 [8193] *",
          "  半角 [8194]",
          "  -",
          "  中文标点(&Z) [8196]",
          "  英文标点(&Y) [8195] *",
          "  -",
          "  繁体输出(&F) [8197]",  // full width switched traditional output off
          "  简体输出(&J) [8198]",
          "软键盘(&K)",
      },
      layouts,
      {
          "-",
          "帮助(&H)",
          "  首页(&I)\t... [5]",
          "  键位图(&T)\t... [3]",
          "  检查更新(&U)\t... [9]",
          "  -",
          "  关于本程序(&A)\t... [4]",
          "皮肤(&F)",
      },
      skinLines,
      {
          "-",
          "还原状态栏(&R) [8201]",
          "关闭状态栏窗口(&X) [status]",
          "-",
          "取消(&C)",
      },
  });
  ExpectLines(menu, expected);
  // No skin is checked until one is chosen; the choice is compared ignoring letter case.
  for (const MenuEntry& s : skinMenu->items) EXPECT_FALSE(s.checked);
  // Changes ASCII letters alone, for example 'd' to 'D', so the stored name differs from the file
  // name in nothing but case and still has to match.
  std::u16string upper = skinMenu->items[1].skinFile;
  for (auto& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  // Written through the running context rather than the folder, after the Typist was created. The
  // next build has to pick the new name up without a new session.
  engine::SettingsOf(t.Context()).WriteSkin().SetText(settings::skin_field::kSkinName, upper);
  const std::vector<MenuEntry> again = Build(t, MenuKind::Main, host);
  // Skin ids follow the order of the submenu: kFirstSkinId is items[0] and the next id is
  // items[1], the skin just chosen. The lookup also descends into submenus.
  const MenuEntry* first = ui::FindMenuEntry(again, ui::kFirstSkinId);
  const MenuEntry* second = ui::FindMenuEntry(again, ui::kFirstSkinId + 1);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(first->checked);
  EXPECT_TRUE(second->checked);
}

TEST(PopupMenus, ConditionalEntriesFollowTheSettings) {
  // Each row gives the settings to start from and whole rendered lines that must or must not
  // occur. Lines are compared in full, so an entry inside a submenu needs its two leading spaces,
  // as in "  简体输出(&J) [8198]".
  const struct {
    const char* name;
    bool traditional, simplified;
    bool userName, auxName, tsfEmbedded;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"only traditional-to-simplified",
       false,
       true,
       true,
       true,
       false,
       {"  简体输出(&J) [8198]"},
       {"  繁体输出(&F) [8197]"}},
      {"only simplified-to-traditional",
       true,
       false,
       true,
       true,
       false,
       {"  繁体输出(&F) [8197]"},
       {"  简体输出(&J) [8198]"}},
      {"no names",
       false,
       false,
       false,
       false,
       false,
       {"属性设置(&S)\t... [1]"},
       {"添加用户词(&M)\t... [8]", "输入方案(&P)", "码表检索(&R)", "嵌入状态栏(&R) [8201]"}},
  };
  for (const auto& c : cases) {
    // Every case gets its own folder and session, so map files or names changed for one case can't
    // reach the next.
    DataFolder folder = SessionFolder();
    kal::test::MapPair pair{u"后", u"後"};
    if (c.traditional) {
      platform::WriteFileBytes(folder.Path() / "traditional.kms",
                               kal::test::StringMapImage({pair}));
    }
    if (c.simplified) {
      platform::WriteFileBytes(folder.Path() / "simplified.kms", kal::test::StringMapImage({pair}));
    }
    folder.EditSettings([&](const settings::Settings& s) {
      if (!c.userName) s.WriteSoft().SetCategoryName(store::kCategoryUser, u"");
      if (!c.auxName) s.WriteSoft().SetCategoryName(store::kCategoryAuxiliary, u"");
    });
    Typist t(folder);
    MenuHost host;
    const std::vector<MenuEntry> menu = Build(t, MenuKind::Main, host);
    const auto lines = Lines(menu);
    // Identifiers belong to the template: left-out entries move none of the others.
    EXPECT_EQ(menu.back().id, 35) << c.name;
    // Id 15 belongs to the first layout inside the keyboard submenu, behind the entries that some
    // cases leave out. The fatal check guards the dereference on the next line.
    ASSERT_NE(ui::FindMenuEntry(menu, 15), nullptr);
    EXPECT_EQ(ui::FindMenuEntry(menu, 15)->text, u"&1   PC 键盘") << c.name;
    for (const auto& p : c.present) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), p), lines.end()) << c.name << ": " << p;
    }
    for (const auto& a : c.absent) {
      EXPECT_EQ(std::find(lines.begin(), lines.end(), a), lines.end()) << c.name << ": " << a;
    }
    // The separator before the conversion entries goes with them.
    const auto punct = std::find(lines.begin(), lines.end(), "  英文标点(&Y) [8195]");
    ASSERT_NE(punct, lines.end());
    // Compares two truth values: the next line is a separator exactly when at least one map file
    // exists. With neither, the next line is the keyboard submenu. Reading one past punct is valid
    // because further entries always follow it.
    EXPECT_EQ(*(punct + 1) == "  -", c.traditional || c.simplified) << c.name;
  }
}

// The fixture's first candidate of "a" is 啊, made here with the given flags.
std::vector<Word> EntriesWithFirst(uint32_t flags) {
  auto entries = DefaultEntries();
  // Overwrites the whole flags word instead of adding to it, so the category from DefaultEntries
  // can't mix with the one a test asks for.
  entries[0].flags = 900 | flags;
  return entries;
}

TEST(PopupMenus, CandidateMenuFollowsTheEntry) {
  // The category is a number stored in the upper part of the flags word, so it is shifted into
  // place before it is combined with single flags such as kPinnedFlag.
  constexpr uint32_t kSecondary = store::kCategorySecondary << store::kCategoryShift;
  constexpr uint32_t kSystem = store::kCategorySystem << store::kCategoryShift;
  constexpr uint32_t kUser = store::kCategoryUser << store::kCategoryShift;
  // The entries run in display order, not by command argument: the moves are 1, 3, 2, 4. The last
  // number is the slot, 1 in this test.
  const std::vector<std::string> moves = {"前移一位(&U) [514:1:1]", "移至首位(&P) [514:3:1]",
                                          "后移一位(&D) [514:2:1]", "移至末尾(&E) [514:4:1]", "-"};
  // The block before the middle ends with a separator and this one starts with one, so the middle
  // rows list just their entries.
  const std::vector<std::string> tail = {"-", "删除词条(&R) [514:7:1]", "-", "取消(&C)"};
  // The pin entry occurs in every row, while the secondary entry needs a suitable word: a system
  // or secondary one has it, a user one does not. For the pinned secondary word both are checked,
  // since its flags hold the category and the pin together.
  const struct {
    const char* name;
    uint32_t flags;
    std::u16string secondaryName;
    std::vector<std::string> middle;
  } cases[] = {
      {"system entry", kSystem, u"次显", {"固顶词条(&F) [514:5:1]", "归入次显(&S) [514:6:1]"}},
      {"pinned secondary entry",
       kSecondary | store::kPinnedFlag,
       u"次显",
       {"固顶词条(&F) [514:5:1] *", "归入次显(&S) [514:6:1] *"}},
      {"user entry", kUser, u"次显", {"固顶词条(&F) [514:5:1]"}},
      {"no secondary name", kSystem, u"", {"固顶词条(&F) [514:5:1]"}},
  };
  for (const auto& c : cases) {
    DataFolder folder = SessionFolder(EntriesWithFirst(c.flags));
    folder.EditSettings([&](const settings::Settings& s) {
      s.WriteSoft().SetCategoryName(store::kCategorySecondary, c.secondaryName);
      // Secondary entries are listed with the others.
      s.WriteIme().SetBits(settings::ime_field::kOptions, L::options::kSearchSecondary, true);
    });
    Typist t(folder);
    t.Type("a");
    // The menu acts on a slot of the current page, so there has to be a candidate on it. This
    // check and the next make sure that slot 1 holds the very entry whose flags were set.
    ASSERT_GE(t.Context().candidates.onPage, 1);
    ASSERT_EQ(t.PageLine().substr(0, 3), "\xE5\x95\x8A");  // 啊 first
    MenuHost host;
    // ExpectLines does not know which row is running; the trace adds the name to its failures.
    SCOPED_TRACE(c.name);
    ExpectLines(Build(t, MenuKind::Candidate, host, 1), Join({moves, c.middle, tail}));
  }
}

TEST(PopupMenus, CandidateMenuIsGreyedForOtherTablesAndEmptySlots) {
  DataFolder folder =
      SessionFolder(EntriesWithFirst(store::kCategorySystem << store::kCategoryShift));
  folder.EditSettings([](const settings::Settings& s) {
    s.WriteSoft().SetCategoryName(store::kCategorySecondary, u"次显");
  });
  Typist t(folder);
  t.Type("a");
  // N is a placeholder for the slot. Greyed entries still carry their full command, slot included,
  // and the cancelling entry stays enabled.
  const std::vector<std::string> greyed = {"前移一位(&U) [514:1:N] ~",
                                           "移至首位(&P) [514:3:N] ~",
                                           "后移一位(&D) [514:2:N] ~",
                                           "移至末尾(&E) [514:4:N] ~",
                                           "-",
                                           "固顶词条(&F) [514:5:N] ~",
                                           "归入次显(&S) [514:6:N] ~",
                                           "-",
                                           "删除词条(&R) [514:7:N] ~",
                                           "-",
                                           "取消(&C)"};
  // Fills in the slot on copies of the lines, leaving the template as it is for the next call. For
  // slot 9, "[514:1:N] ~" becomes "[514:1:9] ~"; separators and the cancelling line have no
  // placeholder and pass through.
  const auto withSlot = [&](int slot) {
    std::vector<std::string> out;
    for (std::string line : greyed) {
      const size_t n = line.find(":N]");
      if (n != std::string::npos) line.replace(n, 3, ":" + std::to_string(slot) + "]");
      out.push_back(line);
    }
    return out;
  };
  MenuHost host;
  // A slot past the page.
  ExpectLines(Build(t, MenuKind::Candidate, host, 9), withSlot(9));
  // A candidate of another table: a temporary word in the first slot.
  auto& list = t.Context().candidates;
  // Slots are numbered from 1 in the menu but from 0 in the array, so slots[0] is slot 1. The
  // candidate is reached through the slot's index, as a slot's position on the page need not be
  // its position in entries. The change is made in the live context, and the next build sees it
  // without more typing.
  list.entries[list.slots[0].candidate].kind = engine::kKindTemp;
  ExpectLines(Build(t, MenuKind::Candidate, host, 1), withSlot(1));
}

TEST(PopupMenus, SoftKeyboardAndInputMenus) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  MenuHost host;
  // The keyboard menu holds the same entries at top level, so the two-space submenu indent is cut
  // from each expected line. None is checked, as no layout is on yet.
  ExpectLines(Build(t, MenuKind::SoftKeyboard, host), [] {
    std::vector<std::string> out;
    for (const auto& l : kLayouts) out.push_back(l.substr(2));
    return out;
  }());
  t.Session().RunWindowCommand(engine::ui_command::kSoftKeyboard, 13, 1);
  const auto skbd = Lines(Build(t, MenuKind::SoftKeyboard, host));
  // Layout 13 is at index 12, the last one before the separator.
  EXPECT_EQ(skbd[12], "&13  特殊符号 [513:13:1] *");

  const std::vector<std::string> input = {"中文输入 [259]",
                                          "英文输入 [260]",
                                          "-",
                                          "中文标点 [8196]",
                                          "英文标点 [8195]",
                                          "-",
                                          "全角符号 [8193]",
                                          "半角符号 [8194]",
                                          "-",
                                          "关闭键盘输入 [261]",
                                          "-",
                                          "取消(&C)"};
  ExpectLines(Build(t, MenuKind::Input, host), input);
  // Closing the input method changes one entry of this menu: its text turns from closing to
  // opening, while the command stays 261 for both directions.
  t.Session().SetOpenStatus(false);
  std::vector<std::string> closed = input;
  closed[9] = "打开键盘输入 [261]";
  ExpectLines(Build(t, MenuKind::Input, host), closed);
}

TEST(PopupMenus, ChosenEntriesRunThroughTheDispatcher) {
  DataFolder folder = SessionFolder();
  const auto skins = std::filesystem::path(KAL_TEST_BINARY_DIR) / "skins" / "davurivir";
  std::filesystem::copy(skins, folder.Path() / "davurivir");
  Typist t(folder);
  MenuHost host;
  // A hidden window can be shown again, so the entry is enabled. With the state None in the first
  // test it has the same text but is greyed.
  host.status = ui::StatusWindowState::Hidden;
  // Has to come before the menu is built: the check on the current skin and the comparison when an
  // entry is run both need a skin in use.
  ASSERT_TRUE(ui::LoadSkin(t.Context(), &host.skin));
  const std::vector<MenuEntry> menu = Build(t, MenuKind::Main, host);

  // Ids: entries from 1 in order, skins from 55.
  const MenuEntry* settingsEntry = ui::FindMenuEntry(menu, 1);
  ASSERT_NE(settingsEntry, nullptr);
  EXPECT_EQ(settingsEntry->command.id, engine::ui_command::kConfigMain);
  // Entry ids start at 1, so looking up 0 finds no entry and gives null.
  EXPECT_EQ(ui::FindMenuEntry(menu, 0), nullptr);

  // The skin in use: nothing changes.
  const MenuEntry* current = nullptr;
  const MenuEntry* other = nullptr;
  // Skin ids have no gaps, so the loop ends at the first id without an entry. The conditional
  // picks which pointer to assign: the checked skin goes to current, the unchecked one to other.
  // With two skins and one in use, each is set once.
  for (int id = ui::kFirstSkinId; const MenuEntry* e = ui::FindMenuEntry(menu, id); ++id) {
    (e->checked ? current : other) = e;
  }
  ASSERT_TRUE(current && other);
  // Running the current skin's entry still counts as handled and returns true, but the host is not
  // told of a change.
  EXPECT_TRUE(RunMenuEntry(t.Session(), *current, host));
  EXPECT_EQ(host.skinChanges, 0);
  EXPECT_TRUE(RunMenuEntry(t.Session(), *other, host));
  // Exactly one notification for the switch. The check after it shows that the package in the host
  // was itself replaced, not just reported as changed.
  EXPECT_EQ(host.skinChanges, 1);
  EXPECT_EQ(std::u16string(ui::SkinFileName(host.skin.path)), other->skinFile);

  // The status window entry shows a hidden window.
  for (const MenuEntry& e : menu) {
    if (e.action == ui::MenuAction::StatusWindow) {
      EXPECT_EQ(e.text, u"显示状态栏窗口(&X)");
      EXPECT_FALSE(e.greyed);
    }
  }
  // "取消(&C)" does nothing.
  EXPECT_FALSE(RunMenuEntry(t.Session(), menu.back(), host));
}

}  // namespace
}  // namespace kal::host::test
