// The text service's framework-free rules: starting modes, kept flags, the status indicator,
// preserved keys from the shipped key table, extent thresholds, the caret, composition slots,
// the candidate element's paging and the language-bar items.
#include "host/text_service_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "engine/context_resources.h"
#include "host/host_session.h"
#include "settings/key_code.h"
#include "settings/key_table.h"
#include "tests/host/host_session_fixture.h"

namespace kal::host::test {
namespace {

namespace c = conversion;

// The saved word counts when there is an initial state, the compartment otherwise: in the win8
// Chinese row a saved kNoConversion is ignored. The rows expect old systems to stay open and to
// carry English as kNoConversion with kNative removed. On win8, English shows as a closed keyboard
// while the mode keeps kNative, so dropping kNoConversion there loses nothing. Other bits such as
// kSymbol and kFullShape pass through.
TEST(TextServiceRules, ActivationModesOnOldAndNewSystems) {
  struct Case {
    const char* label;
    bool win8;
    bool initial;
    uint32_t saved, compartment;
    bool open;
    uint32_t mode;
  };
  const Case cases[] = {
      {"win7 saved English stays English", false, true, c::kNoConversion | c::kNative | c::kSymbol,
       0, true, c::kNoConversion | c::kSymbol},
      {"win7 saved Chinese", false, true, c::kSymbol, 0, true, c::kNative | c::kSymbol},
      // Without an initial state the compartment's English is not kept on old systems.
      {"win7 compartment English", false, false, 0, c::kNoConversion, true, c::kNative},
      {"win8 saved English closes", true, true, c::kNoConversion | c::kFullShape, 0, false,
       c::kNative | c::kFullShape},
      {"win8 compartment Chinese", true, false, c::kNoConversion, c::kSymbol, true,
       c::kNative | c::kSymbol},
      {"win8 compartment English", true, false, 0, c::kNoConversion, false, c::kNative},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    const ActivationModes m = InitialActivationModes(k.win8, k.initial, k.saved, k.compartment);
    EXPECT_EQ(m.open, k.open);
    EXPECT_EQ(m.conversionMode, k.mode);
  }
}

TEST(TextServiceRules, KeptFlagsAndImmersive) {
  namespace f = activation_flag;
  EXPECT_EQ(KeptActivationFlags(f::kNoActivateTip), 0u);  // not one of the kept flags
  // The result cannot be worked out flag by flag: kNoActivateTip alone gives 0, but together with
  // kConsole it comes back unchanged.
  EXPECT_EQ(KeptActivationFlags(f::kConsole | f::kNoActivateTip), f::kConsole | f::kNoActivateTip);
  EXPECT_EQ(KeptActivationFlags(f::kImmersiveMode), f::kImmersiveMode);
  EXPECT_TRUE(IsImmersiveActivation(f::kImmersiveMode));
  // Secure mode overrides the immersive flag, so testing the immersive bit alone would give the
  // wrong answer here.
  EXPECT_FALSE(IsImmersiveActivation(f::kImmersiveMode | f::kSecureMode));
  EXPECT_FALSE(IsImmersiveActivation(0));
}

TEST(TextServiceRules, StatusIndicatorStatesAndTexts) {
  struct Case {
    // From the rows, the four facts are, in order: disabled, open, Caps Lock on, English mode.
    // They are positional, so a new field in the middle of StatusFacts would silently shift their
    // meaning.
    StatusFacts facts;
    StatusState state;
    std::u16string_view text;
  };
  // The rows pin the precedence: disabled, then closed, then Caps Lock, then English, with Chinese
  // as what remains. Caps Lock is set in the closed row and English in the Caps Lock row, so
  // swapping those checks fails the test.
  const Case cases[] = {
      {{false, true, false, false}, StatusState::Chinese, u"中"},
      {{false, true, false, true}, StatusState::English, u"英"},
      {{false, true, true, true}, StatusState::CapsLock, u"A"},
      {{true, true, true, false}, StatusState::Disabled, u"禁"},  // disabled wins over all
      {{false, false, true, false}, StatusState::Closed, u"关"},
  };
  for (const Case& k : cases) {
    const StatusState s = StatusIndicatorState(k.facts);
    EXPECT_EQ(s, k.state);
    EXPECT_EQ(StatusIndicatorText(s), k.text);
  }
}

TEST(TextServiceRules, RightShiftExtendedCountsAsPlainAndTapsNeedOtherModifiersUp) {
  KeyEvent rshift{vk::kShift, scan::kRightShift, true, true};
  // Only the extended flag is cleared. The scan code stays and is what still tells right Shift
  // from left Shift afterwards.
  const KeyEvent n = NormalizeServiceKey(rshift);
  EXPECT_EQ(n.scanCode, scan::kRightShift);
  EXPECT_FALSE(n.extended);
  KeyEvent rctrl{vk::kControl, scan::kControl, true, true};
  EXPECT_TRUE(NormalizeServiceKey(rctrl).extended);  // right Ctrl keeps its extended flag

  ModifierState ctrl;
  ctrl.control = true;
  ModifierState shift;
  shift.shift = true;
  // A tap of Shift must not count while Ctrl is down, because the user is then pressing a
  // combination. The key's own modifier has to be left out, since its press already sets that
  // state.
  EXPECT_TRUE(OtherModifiersHeld(rshift, ctrl));
  EXPECT_FALSE(OtherModifiersHeld(rshift, shift));  // its own state does not count
  EXPECT_TRUE(OtherModifiersHeld(rctrl, shift));
  // For a key that is not a modifier the answer is false even with Ctrl down, so this cannot serve
  // as a general test for held modifiers.
  EXPECT_FALSE(OtherModifiersHeld(KeyEvent{'A'}, ctrl));
}

TEST(TextServiceRules, ModifierMappingOfBindings) {
  namespace m = preserved_modifier;
  struct Case {
    settings::KeyCode key;
    uint32_t mods;
  };
  // A binding that names a side maps to that side's flag alone, without the general one:
  // kKeyLeftCtrl gives kLeftControl, not kControl as well. Mixed bindings are mapped modifier by
  // modifier, and the character itself adds nothing, so plain 'D' gives 0.
  const Case cases[] = {
      {settings::kKeyCtrl | 'A', m::kControl},
      {settings::kKeyLeftCtrl | 'A', m::kLeftControl},
      {settings::kKeyRightCtrl | settings::kKeyShift | 'A', m::kRightControl | m::kShift},
      {settings::kKeyLeftShift | settings::kKeyRightAlt | 'B', m::kLeftShift | m::kRightAlt},
      {settings::kKeyAlt | 'C', m::kAlt},
      {'D', 0},
  };
  for (const Case& k : cases) EXPECT_EQ(PreservedModifiers(k.key), k.mods) << std::hex << k.key;
}

TEST(TextServiceRules, ShippedSettingsPreserveEveryCombinationOnceAndNoneWhenOff) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  ASSERT_TRUE(t.HasContext());
  const settings::KmeGroup kme = engine::Kme(t.Context());
  const auto keys = PreservedKeys(kme, false, false, false);
  size_t bound = 0;
  for (size_t i = 0; i < kme.ComboCount(); ++i) {
    // An entry without a key or without an action stays in the table but must not be preserved, so
    // it is left out of the expected count.
    if (kme.Combo(i).keyCode != settings::kNoKey && kme.Combo(i).Action() != 0) ++bound;
  }
  // With no bound entry the remaining checks would pass on the two fixed keys alone and prove
  // nothing about the table.
  ASSERT_GT(bound, 0u);
  // The two extra entries are Shift+Space and Ctrl+Period, which do not come from the table. They
  // are expected at the end, in that order, and this exact size makes the index from the back
  // valid.
  ASSERT_EQ(keys.size(), bound + 2);
  std::set<std::tuple<uint32_t, uint16_t, uint16_t>> guids;
  std::set<std::pair<uint32_t, uint32_t>> strokes;
  for (const PreservedKey& k : keys) {
    // Three GUID fields go into the set, so two keys that differed only in the rest of the GUID
    // would count as duplicates in the size check below.
    guids.insert({k.guid.data1, k.guid.data2, k.guid.data3});
    strokes.insert({k.virtualKey, k.modifiers});
    EXPECT_NE(k.virtualKey, 0u);
    ASSERT_TRUE(FindPreservedKey(keys, k.guid).has_value());
    // A GUID must lead back to the slot it was made for; a lookup that found another entry would
    // run the wrong combination's action.
    EXPECT_EQ(FindPreservedKey(keys, k.guid)->slot, k.slot);
  }
  EXPECT_EQ(guids.size(), keys.size());
  EXPECT_EQ(keys[keys.size() - 2].guid, kShiftSpaceGuid);
  EXPECT_EQ(keys[keys.size() - 2].virtualKey, vk::kSpace);
  EXPECT_EQ(keys.back().guid, kCtrlPeriodGuid);
  EXPECT_EQ(keys.back().virtualKey, vk::kOemPeriod);
  EXPECT_EQ(keys.back().modifiers, preserved_modifier::kControl);
  // Recomputed after a focus change: the same list.
  const auto again = PreservedKeys(kme, false, false, false);
  ASSERT_EQ(again.size(), keys.size());
  // GUIDs are compared position by position, so a changed order fails as well as a changed
  // identity.
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(again[i].guid, keys[i].guid);

  // Each of the three switches is enough by itself to empty the list, and the two fixed keys go
  // with the rest.
  EXPECT_TRUE(PreservedKeys(kme, true, false, false).empty());
  EXPECT_TRUE(PreservedKeys(kme, false, true, false).empty());
  EXPECT_TRUE(PreservedKeys(kme, false, false, true).empty());
}

TEST(TextServiceRules, CombinationGuidsAreDistinctAndStable) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i < kCombinationSlots; ++i) {
    const ServiceGuid g = CombinationGuid(i);
    // insert reports false for a value already present. Distinctness is asked of data1 alone,
    // which is stricter than asking it of the whole GUID.
    EXPECT_TRUE(seen.insert(g.data1).second);
    EXPECT_NE(g, kShiftSpaceGuid);
    EXPECT_NE(g, kCtrlPeriodGuid);
  }
  EXPECT_EQ(CombinationGuid(0), CombinationGuid(0));
}

TEST(TextServiceRules, TextRectangleMovesOnlyBeyondTheJitter) {
  // Rectangles are left, top, right, bottom. The left and top edges may drift by 5 either way and
  // the bottom by 10: 106 against 100 is 6 and counts as moved, 231 against 220 is 11 and does
  // too.
  const ServiceRect kept{100, 200, 160, 220};
  struct Case {
    ServiceRect measured;
    bool moved;
  };
  const Case cases[] =
      {
          {{105, 195, 400, 230}, false},  // 5 and 5 and 10: still the same place
          {{106, 200, 160, 220}, true},  {{94, 200, 160, 220}, true},
          {{100, 206, 160, 220}, true},  {{100, 200, 160, 231}, true},
          {{100, 200, 999, 220}, false},  // the right edge grows while typing
      };
  for (const Case& k : cases) {
    EXPECT_EQ(TextRectMoved(kept, k.measured), k.moved) << k.measured.left << "," << k.measured.top;
  }
}

TEST(TextServiceRules, CandidateCaretFromTheTextRectangle) {
  CaretFacts f;
  f.text = {10, 20, 70, 40};
  f.client = {0, 0, 800, 600};
  f.origin = {300, 400};
  f.windowTop = 380;
  f.systemCaret = ServicePoint{50, 60};
  // The client origin is added to the left and top, plus 2 downwards: 10 + 300 = 310 and 20 + 400
  // + 2 = 422. The box is the rectangle's own size, 70 - 10 by 40 - 20.
  EXPECT_EQ(CandidateCaret(f), (CaretPlacement{{310, 422}, {60, 20}}));

  // Outside the client area the system caret stands in with a 41 x 21 box.
  f.text = {-500, -500, -400, -480};
  // The system caret is in client coordinates too and gets the same shift: 50 + 300 = 350 and 60 +
  // 400 + 2 = 462.
  EXPECT_EQ(CandidateCaret(f), (CaretPlacement{{350, 462}, {41, 21}}));
  // In immersive mode the rectangle is used as it is; above the window's top: top + 20.
  f.immersive = true;
  // Now x is -500 + 300 = -200. The height would land near -100, above the window top of 380, so
  // 380 + 20 = 400 replaces it.
  EXPECT_EQ(CandidateCaret(f), (CaretPlacement{{-200, 400}, {100, 20}}));
  // No caret either: the rectangle stays.
  f.immersive = false;
  f.systemCaret.reset();
  // The 100 by 20 box is the text rectangle's own size, which shows that the 41 x 21 substitute
  // needs a system caret to go with it.
  EXPECT_EQ(CandidateCaret(f).box, (ServicePoint{100, 20}));
}

TEST(TextServiceRules, FiveCompositionSlotsAndTheSixthIsRefused) {
  // Find goes from the first value to the second and Remove from the second back to the first.
  // Both return 0 when there is no match, so 0 cannot be told from "not found" and is unsuitable
  // as a real entry.
  CompositionSlots<int, int> slots;
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(slots.Add(i, 100 + i));
  EXPECT_FALSE(slots.Add(6, 106));  // the caller ends and releases this one
  EXPECT_EQ(slots.Find(6), 0);
  EXPECT_EQ(slots.Find(3), 103);
  EXPECT_EQ(slots.Remove(103), 3);
  EXPECT_EQ(slots.Remove(103), 0);
  EXPECT_EQ(slots.Find(3), 0);
  // The slot freed by removing 103 is used again, so the limit applies to entries held at one time
  // and not to the number of Add calls.
  EXPECT_TRUE(slots.Add(6, 106));
  EXPECT_EQ(slots.Find(6), 106);
  EXPECT_EQ(slots.Find(0), 0);
}

TEST(TextServiceRules, CandidateElementPagingIsGuarded) {
  // In use these are 23 candidates, a page starting at index 10, a page size of 5 and the third
  // place on the page selected: 10 + 2 = 12.
  const CandidatePaging p{23, 10, 5, 5, 2};
  EXPECT_EQ(CandidateSelection(p), 12u);
  EXPECT_EQ(CandidateSlotOf(p, 10), 0);
  EXPECT_EQ(CandidateSlotOf(p, 14), 4);
  EXPECT_FALSE(CandidateSlotOf(p, 15).has_value());  // "end"
  EXPECT_FALSE(CandidateSlotOf(p, 9).has_value());
  // Index 10 falls inside this page of 12, yet its slot would be 10 and is refused. Slots have a
  // limit of their own besides the page's length.
  EXPECT_FALSE(CandidateSlotOf(CandidatePaging{30, 0, 12, 12, 0}, 10).has_value());
  EXPECT_EQ(CandidateCurrentPage(p), 2u);

  // The counting call with no array, then a short array: nothing written past its end.
  EXPECT_EQ(CandidatePageIndex(p, {}), 5u);
  std::array<uint32_t, 4> pages{};
  // The fill value marks untouched elements: the span covers three, so the fourth must still hold
  // it after the call.
  pages.fill(0xEEEEEEEE);
  EXPECT_EQ(CandidatePageIndex(p, std::span(pages).first(3)), 5u);
  EXPECT_EQ(pages, (std::array<uint32_t, 4>{0, 5, 10, 0xEEEEEEEE}));

  // No page size yet: no division, zeros.
  const CandidatePaging none{7, 3, 0, 0, 0};
  EXPECT_EQ(CandidateCurrentPage(none), 0u);
  pages.fill(9);
  EXPECT_EQ(CandidatePageIndex(none, pages), 0u);
  // Even with no pages to report the array is overwritten with zeros, so the caller never reads
  // its old contents (the 9s) as page starts.
  EXPECT_EQ(pages, (std::array<uint32_t, 4>{}));
}

TEST(TextServiceRules, LanguageBarItemsBySystemEmbeddingAndButtonWord) {
  namespace s = item_style;
  struct Case {
    const char* label;
    bool win8, embedded;
    uint32_t word;
    std::vector<LangBarItemKind> kinds;
    uint32_t openCloseStyle;
  };
  using K = LangBarItemKind;
  // On win8 neither the embedding nor the word changes the single item. On win7 the word matters
  // only when embedded. The open/close item takes kMenu when the Options item is absent, so the
  // menu stays reachable from one of the two.
  const Case cases[] = {
      {"win8: one item", true, true, 0x3FF, {K::OpenClose}, s::kButton | s::kShownInTray},
      {"win7 embedded, all bits",
       false,
       true,
       0x3FF,
       {K::OpenClose, K::Width, K::Punctuation, K::SoftKeyboard, K::Options},
       s::kButton | s::kShownInTray},
      {"win7 embedded without the menu item",
       false,
       true,
       0x140,
       {K::OpenClose, K::Width, K::SoftKeyboard},
       s::kButton | s::kShownInTray | s::kMenu},
      {"win7 not embedded",
       false,
       false,
       0x3FF,
       {K::OpenClose},
       s::kButton | s::kShownInTray | s::kMenu},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    const auto items = LangBarItems(k.win8, k.embedded, k.word);
    // The sizes must agree before the loop indexes both lists, and as each row expects at least
    // one item, items[0] below is valid too.
    ASSERT_EQ(items.size(), k.kinds.size());
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].kind, k.kinds[i]);
    EXPECT_EQ(items[0].style, k.openCloseStyle);
    EXPECT_EQ(items[0].guid, k.win8 ? kInputModeItemGuid : kOpenCloseItemGuid);
  }
  const auto all = LangBarItems(false, true, 0x3C0);
  EXPECT_EQ(all[3].style, s::kMenu | s::kShownInTray);
  EXPECT_EQ(all[3].guid, kSoftKeyboardItemGuid);
  EXPECT_EQ(all[1].description, u"全/半角(Shift+Space)");
}

TEST(TextServiceRules, ItemIconsAndSoftKeyboardMenuIds) {
  using K = LangBarItemKind;
  struct Case {
    K kind;
    ItemIconFacts facts;
    int icon;
  };
  // Facts left out of a row take their defaults, so {} for Width and Punctuation tests the off
  // icon. The second fact switches the Width icon and the third the Punctuation icon.
  const Case cases[] = {
      {K::OpenClose, {StatusState::Disabled}, 124},
      {K::OpenClose, {StatusState::Closed}, 123},
      {K::OpenClose, {StatusState::CapsLock}, 122},
      {K::OpenClose, {StatusState::English}, 103},
      {K::OpenClose, {StatusState::Chinese}, 106},
      {K::Width, {StatusState::Chinese, true}, 108},
      {K::Width, {}, 102},
      {K::Punctuation, {StatusState::Chinese, false, true}, 105},
      {K::Punctuation, {}, 104},
      {K::SoftKeyboard, {}, 109},
      {K::Options, {}, 107},
  };
  for (const Case& k : cases) EXPECT_EQ(LangBarItemIcon(k.kind, k.facts), k.icon);

  // Both directions are checked together for each layout, so a change to the numbering must be
  // made in both functions.
  for (int layout = 1; layout <= 13; ++layout) {
    const uint32_t id = SoftKeyboardMenuId(layout);
    EXPECT_EQ(SoftKeyboardLayoutOfMenuId(id), layout);
    EXPECT_NE(id, kSoftKeyboardCloseItem);
  }
  // The id is the digit 2 followed by the layout in decimal: 20 + n up to 9, then 200 + n from 10.
  // Hence 29 is followed by 210, and 30 belongs to no layout. Layout 0 means none and has id 0.
  EXPECT_EQ(SoftKeyboardMenuId(1), 21u);
  EXPECT_EQ(SoftKeyboardMenuId(9), 29u);
  EXPECT_EQ(SoftKeyboardMenuId(10), 210u);
  EXPECT_EQ(SoftKeyboardMenuId(13), 213u);
  EXPECT_EQ(SoftKeyboardLayoutOfMenuId(kSoftKeyboardCloseItem), 0);
  EXPECT_EQ(SoftKeyboardLayoutOfMenuId(30), 0);
  EXPECT_EQ(SoftKeyboardMenuId(0), 0u);
}

}  // namespace
}  // namespace kal::host::test
