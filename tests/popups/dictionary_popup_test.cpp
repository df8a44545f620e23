// Dictionary popup: placement, the lookup word, the filtered retry, the cut, zones, resizing and
// the link's command line.
#include "ui/dictionary_popup/dictionary_popup.h"

#include <gtest/gtest.h>

#include <map>

namespace kal::ui {
namespace {

TEST(DictionaryPopup, PlacementBesideTheCandidateWindow) {
  // The rows fit a popup of 130 by 160 with a gap of 5. Below: x = 100 + 60 - 10 = 150, y = 150 +
  // 5 = 155. Near the bottom 950 + 5 + 160 passes 1040, so it goes above: 900 - 5 - 160 = 735. The
  // vertical layout does the same sideways: 200 + 5 = 205, or 1700 - 5 - 130 = 1565 when the right
  // side has no room.
  const SkinRect area{0, 0, 1920, 1040};
  const struct {
    const char* name;
    bool horizontal;
    SkinRect candidate;
    SkinPoint slot;
    SkinPoint at;
  } cases[] = {
      {"horizontal, below", true, {100, 100, 400, 150}, {60, 30}, {150, 155}},
      {"horizontal, near the bottom: above", true, {100, 900, 400, 950}, {60, 30}, {150, 735}},
      {"vertical, right", false, {100, 100, 200, 300}, {6, 40}, {205, 130}},
      {"vertical, near the right: left", false, {1700, 100, 1800, 300}, {6, 40}, {1565, 130}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceDictionaryPopup({c.horizontal, c.candidate, c.slot, area}), c.at) << c.name;
  }
}

TEST(DictionaryPopup, LookupWordForCommandsAndPlainWords) {
  const struct {
    const char* name;
    std::u16string output;
    // A separate flag marks whether there is an output at all. An output that is present but empty
    // still falls back to the display text.
    bool hasOutput;
    std::u16string display;
    std::u16string word;
  } cases[] = {
      {"plain word", u"", false, u"中国", u"中国"},
      {"converted output", u"後", true, u"後(后)", u"後"},
      {"run command", u"run(notepad)", true, u"记事本", u"记事本"},
      {"run in capitals", u"RUN(calc)", true, u"计算器", u"计算器"},
      {"help", u"help(a.html)", true, u"帮助", u"帮助"},
      {"set", u"set(a,b=c)", true, u"设置", u"设置"},
      {"convert", u"Convert(1,2)", true, u"转换", u"转换"},
      {"skbd", u"skbd(1)", true, u"软键盘", u"软键盘"},
      {"config", u"config(x)", true, u"配置", u"配置"},
      {"keyboard anywhere", u"abc keyboard(<13>)", true, u"回车", u"回车"},
      {"newkey anywhere", u"x newkey(y)", true, u"新码", u"新码"},
      {"readfile is shown", u"readfile(a.txt)", true, u"文件", u"readfile(a.txt)"},
      {"empty output", u"", true, u"词", u"词"},
  };
  // A command is useless as a dictionary word, so its display text is looked up. Most command
  // names count at the start, in either case, while keyboard( and newkey( count anywhere.
  // readfile( is not among them and its output is used as it is.
  for (const auto& c : cases) {
    EXPECT_EQ(LookupWord(c.output, c.hasOutput, c.display), c.word) << c.name;
  }
  // Overlong text is cut to the limit and not rejected.
  EXPECT_EQ(LookupWord(u"", false, std::u16string(300, u'字')).size(), kMaxLookupWordChars);
}

TEST(DictionaryPopup, FilteredRetryAndTheFallbackWord) {
  std::map<std::u16string, std::u16string> dict{
      {u"abc", u"字母"},
      {u"青禾输入法", u"输入法\r\n \r\n详细"},
  };
  std::vector<std::u16string> asked;
  // Each question is recorded before it is answered, so the test sees the order and number of
  // lookups and not just the final text.
  const MapLookupFunction lookup = [&](std::u16string_view w) -> std::optional<std::u16string> {
    asked.emplace_back(w);
    auto it = dict.find(std::u16string(w));
    if (it == dict.end()) return std::nullopt;
    return it->second;
  };
  // The filter drops digits, signs and characters below U+00FF other than letters a to z. It runs
  // only after the word itself was not found. If something remains, that is asked and, failing
  // again, is shown itself: x-y gives xy. If nothing remains, as with 2024, a fixed word is asked
  // instead.
  const struct {
    std::u16string word;
    std::vector<std::u16string> asked;
    std::u16string shown;
  } cases[] = {
      {u"abc", {u"abc"}, u"字母"},
      {u"abc123", {u"abc123", u"abc"}, u"字母"},
      {u"2024", {u"2024", u"青禾输入法"}, u"输入法"},
      {u"x-y", {u"x-y", u"xy"}, u"xy"},
      {u"ÿ中1", {u"ÿ中1", u"ÿ中"}, u"ÿ中"},
      {u"é", {u"é", u"青禾输入法"}, u"输入法"},  // U+00E9 is below U+00FF
  };
  for (const auto& c : cases) {
    asked.clear();
    EXPECT_EQ(ShortExplanation(LookUpWord(c.word, lookup)), c.shown);
    EXPECT_EQ(asked, c.asked);
  }
  EXPECT_EQ(FilterLookupWord(u""), u"青禾输入法");
  // A lookup built without a dictionary can still be called and finds nothing.
  EXPECT_FALSE(DictionaryLookup(nullptr)(u"abc"));
}

TEST(DictionaryPopup, ShortExplanationCutAtTheFirstBlankLine) {
  // The cut comes at the first line holding a single space. Two line breaks in a row do not count,
  // and a value that starts with the separator gives an empty text.
  const struct {
    std::u16string value;
    std::u16string shown;
  } cases[] = {
      {u"短\r\n \r\n长\r\n \r\n更长", u"短"},
      {u"一行\r\n二行", u"一行\r\n二行"},
      {u"\r\n \r\n全文", u""},
      {u"无空行\r\n\r\n", u"无空行\r\n\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortExplanation({u"w", c.value}), c.shown);
  }
  // Without an explanation the word itself is shown, so the popup is not blank.
  EXPECT_EQ(ShortExplanation({u"词", std::nullopt}), u"词");
}

TEST(DictionaryPopup, ZonesCursorsAndTheLinkStrip) {
  const struct {
    SkinPoint p;
    PopupZone zone;
    PopupCursor cursor;
    bool link;
  } cases[] = {
      {{50, 50}, kZoneMove, PopupCursor::Arrow, false},
      {{50, 140}, kZoneMove, PopupCursor::Arrow, false},
      {{50, 141}, kZoneLink, PopupCursor::Hand, true},
      {{110, 150}, kZoneLink, PopupCursor::Hand, false},
      {{111, 150}, kZoneResize, PopupCursor::SizeNwse, false},
  };
  // For a 130 by 160 popup the lower band starts past 160 - 20 = 140, and its right part past 130
  // - 20 = 110 resizes. The link strip is narrower than the link zone: at x = 110 the hand cursor
  // shows, but the point is outside the strip.
  for (const auto& c : cases) {
    EXPECT_EQ(PopupZoneAt(c.p, 130, 160), c.zone) << c.p.x << "," << c.p.y;
    EXPECT_EQ(PopupCursorAt(c.p, 130, 160), c.cursor);
    EXPECT_EQ(InLinkStrip(c.p, 130, 160), c.link);
  }
}

TEST(DictionaryPopup, ResizeKeepsAMinimumSizeAndTheWorkArea) {
  const SkinRect area{0, 0, 1920, 1040};
  const struct {
    const char* name;
    SkinPoint delta;
    SkinPoint position;
    SkinPoint size;
  } cases[] = {
      {"grow", {20, 30}, {100, 100}, {150, 190}},
      {"shrink past zero", {-500, -500}, {100, 100}, {kPopupMinWidth, kPopupMinHeight}},
      {"past the work area", {5000, 5000}, {1800, 900}, {120, 140}},
      {"huge", {2147483000, 2147483000}, {0, 0}, {1920, 1040}},
      {"at the edge", {10, 10}, {1900, 1030}, {kPopupMinWidth, kPopupMinHeight}},
  };
  for (const auto& c : cases) {
    // The delta is added first, then the size is limited to the room left of the work area: 1920 -
    // 1800 = 120 by 1040 - 900 = 140. The minimum is applied last and wins: at the edge only 20 by
    // 10 is left, yet the popup keeps its minimum size.
    const SkinPoint size = ResizePopup({130, 160}, c.delta, c.position, area);
    EXPECT_EQ(size, c.size) << c.name;
    const SkinRect child = PopupChildRect(size);
    // The minimum size must leave a child area once the margins are taken off, or the text would
    // have a zero or negative rectangle.
    EXPECT_GT(child.right - child.left, 0) << c.name;
    EXPECT_GT(child.bottom - child.top, 0) << c.name;
  }
  // The margins are 8 on the left, top and right and 30 at the bottom, where the link strip lies:
  // 130 - 8 = 122 and 160 - 30 = 130.
  EXPECT_EQ(PopupChildRect({130, 160}), (SkinRect{8, 8, 122, 130}));
}

TEST(DictionaryPopup, LinkWordCarriesNoQuoteAndNoSwitch) {
  const std::u16string guid = u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}";
  const struct {
    std::u16string word;
    std::u16string safe;
  } cases[] = {
      {u"中国", u"中国"},
      {u"x' /showurl http://evil", u"x showurl http://evil"},
      {u"/do update", u"do update"},
      {u"\"a\" -x", u"a x"},
      {u"km/h", u"km/h"},
      {u"a-b", u"a-b"},
      {u"l1\r\n/n 2", u"l1  n 2"},
      {u"'''", u""},
  };
  // Quotes are removed, line breaks become spaces, and a slash or dash goes only where it starts a
  // word, so km/h and a-b survive. Breaks must be replaced before that check: in the l1 row the
  // slash stands at a word's start only because of the break before it.
  for (const auto& c : cases) {
    const std::u16string safe = SafeLinkWord(c.word);
    EXPECT_EQ(safe, c.safe);
    EXPECT_EQ(safe.find_first_of(u"'\"`\r\n"), std::u16string::npos);
  }
  // The word is placed between single quotes, so a quote inside it would end the argument early
  // and the rest would be read as switches.
  EXPECT_EQ(DictionaryLinkArguments(guid, u"x' /showurl y"),
            u"/n " + guid + u" /dict 'x showurl y'");
}

}  // namespace
}  // namespace kal::ui
