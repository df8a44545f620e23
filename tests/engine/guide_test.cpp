// The guide mode: rearranged codes, the cursor keys, the two picks and the saved pair, the
// multi-step text behind the guide position, and the special entries that replace output.
#include <filesystem>

#include "engine/commit/commit.h"
#include "engine/context_from_store.h"
#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/guide_mode.h"
#include "store/code_table.h"
#include "store/search.h"
#include "tests/engine/association_fixture.h"

namespace kal::engine::test {
namespace {

class GuideTest : public AssociationTest {
 protected:
  // 甲乙丙丁 is typed as abcdef (four initials, then the second unit of 甲 and of 乙); its halves
  // are in the table: 甲乙 as abegfh and 丙丁 as cdijkl.
  void SetUp() override {
    WriteWords({{u"abegfh", u"甲乙"},
                {u"cdijkl", u"丙丁"},
                {u"cdxy", u"丙"},  // one character: not a half
                {u"nihk", u"你好"},
                {u"ixq", u"你"},
                {u"aoz", u"好"}});
    WriteGuide({{"\xE6\x88\x91", {{u"wo", "\xE6\x88\x91"}}}});         // any guide library
    ASSERT_TRUE(Data().StringMap("danzi.kmi", {{u"你", u"n"}}).Ok());  // 好 has none
    Open();
  }

  SearchOutcome Edit(EditKey key) { return EditCode(C(), key); }
  void Type(char16_t ch) {
    SetPending(ch);
    InsertCodeChar(C());
    SearchCode(C());
  }
  std::u16string Composition() const {
    return {context->composition.units, static_cast<size_t>(context->composition.length)};
  }
  // Offers one candidate as if the search had listed it (records of this test, kind main).
  void Offer(const store::RecordBytes& record) {
    const auto entry = store::EntryRecordSize(record);
    ASSERT_TRUE(entry.has_value());
    Candidate c;
    c.record = record.data();
    c.kind = kKindMain;
    c.priority = kPriorityFollowing;
    c.codeLength = record[4];
    c.phraseLength = record[5 + record[4]];
    C().candidates.entries[0] = c;
    C().candidates.count = 1;
    BuildFirstPage(C());
  }
  // The flags of main.kmg's entry with this code and phrase, or nothing.
  std::optional<uint32_t> MainFlags(std::u16string_view code, std::u16string_view phrase) {
    const store::CodeTable& main = *C().resources->store.main;
    uint8_t packed[256];
    const size_t n = store::PackCode(code, packed, sizeof(packed));
    const std::string want = platform::Utf16ToUtf8(phrase);
    const store::Range range = store::FindExact(main, store::Key(packed + 1, n));
    for (uint32_t i = range.first; i < range.end; ++i) {
      const auto e = store::EntryAt(main, i);
      if (e && e->CodeText() == platform::Utf16ToUtf8(code) && e->PhraseText() == want) {
        return e->Flags();
      }
    }
    return std::nullopt;
  }
};

// A context made over a store from memory takes its guide library from its maker too: the one
// given is used, and giving none keeps the data folder's library unopened (a rearranged code
// would need it).
TEST_F(GuideTest, AGuideLibraryGivenAtCreationReplacesTheDataFolders) {
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "given" : "none");
    auto store = store::OpenStore(DataFolder());
    ASSERT_TRUE(store);
    auto guide = given ? store::OpenTable(DataFolder() / "yindaoku.kmg") : nullptr;
    const store::CodeTable* table = guide.get();
    ASSERT_EQ(table != nullptr, given);
    ContextOptions options;
    options.guidText = kImeGuidText;
    context = CreateInputContextWithStore(std::move(*store), Location(), options, std::move(guide));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(C().guide.table.get(), table);
    SetCode(u"abc");
    EXPECT_EQ(C().guide.table.get(), table);
    EXPECT_EQ(C().guide.mode, given ? 1 : 0);
    context.reset();
  }
}

TEST_F(GuideTest, ACodeWithoutCandidatesIsRearrangedForTwoCharacterHalves) {
  struct Case {
    std::u16string typed, code;
    int cursor;
  };
  const Case cases[] = {
      {u"abc", u"abc", 2},      {u"abcd", u"abcd", 2},      {u"abcde", u"abecd", 3},
      {u"abcdez", u"abecd", 3}, {u"abcdezg", u"abecdg", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetCode(c.typed), SearchOutcome::Normal);
    EXPECT_EQ(C().guide.mode, 1) << platform::Utf16ToUtf8(c.typed);
    EXPECT_EQ(Code(), c.code) << platform::Utf16ToUtf8(c.typed);
    EXPECT_EQ(C().code.cursor, c.cursor) << platform::Utf16ToUtf8(c.typed);
    // The display shows where the first half ends.
    EXPECT_EQ(C().composition.cursor, c.cursor) << platform::Utf16ToUtf8(c.typed);
  }
}

TEST_F(GuideTest, SideKeysSwitchToSingleCharactersAndLeaveWithTheWholeCode) {
  // A long code: everything typed comes back when the mode is left.
  const std::u16string typed = u"abcdezgpqrst";
  SetCode(typed);
  ASSERT_EQ(C().guide.mode, 1);
  EXPECT_EQ(Code(), u"abecdg");
  // Entered automatically and nothing typed: a side key splits for two single characters.
  Edit(EditKey::Left);
  EXPECT_EQ(C().guide.mode, 2);
  EXPECT_EQ(Code(), u"cdezgpqrst");
  EXPECT_EQ(C().code.cursor, 2);
  // Now entered by a key and still nothing typed: a side key leaves.
  Edit(EditKey::Right);
  EXPECT_EQ(C().guide.mode, 0);
  EXPECT_EQ(Code(), typed);
  EXPECT_EQ(C().code.cursor, static_cast<int>(typed.size()));
  EXPECT_FALSE(GuideUsable(C()));
  // The search that followed did not enter the mode again.
  Edit(EditKey::Backspace);
  EXPECT_EQ(C().guide.mode, 0);
}

TEST_F(GuideTest, CursorKeysEnterTheModeAndMoveOnceSomethingWasTyped) {
  SetCode(u"nihk");
  ASSERT_EQ(C().guide.mode, 0);  // 你好 was found
  Edit(EditKey::Right);
  EXPECT_EQ(C().guide.mode, 2);
  EXPECT_EQ(Code(), u"hk");
  Edit(EditKey::Left);  // nothing typed: leave
  EXPECT_EQ(C().guide.mode, 0);
  EXPECT_EQ(Code(), u"nihk");
  Edit(EditKey::Left);  // the mode was used for this code: an ordinary cursor move
  EXPECT_EQ(C().guide.mode, 0);
  EXPECT_EQ(C().code.cursor, 3);

  SetCode(u"nihk");
  Edit(EditKey::Left);
  ASSERT_EQ(C().guide.mode, 1);
  EXPECT_EQ(Code(), u"nihk");
  EXPECT_EQ(C().code.cursor, 2);
  Type(u'x');
  Edit(EditKey::Left);  // typed: the cursor moves, the mode stays
  EXPECT_EQ(C().guide.mode, 1);
  EXPECT_EQ(Code(), u"nixhk");
  EXPECT_EQ(C().code.cursor, 2);
  Edit(EditKey::Right);
  Edit(EditKey::Right);
  Edit(EditKey::Right);
  Edit(EditKey::Right);
  EXPECT_EQ(C().code.cursor, 5);  // not past the end
}

TEST_F(GuideTest, TwoPicksCommitTheWordAndSaveItAsAUserWord) {
  SetCode(u"abcdef");
  ASSERT_EQ(C().guide.mode, 1);
  ASSERT_EQ(Code(), u"abecd");
  // The part before the cursor finds the first half among longer codes; the one-character 丙
  // of cd is no half.
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"甲乙"}));
  EXPECT_EQ(CommitCandidate(C(), 1, false, true).result, CommitResult::Refreshed);
  // The first word waits in front of the second half's code, whose words are listed.
  EXPECT_EQ(Code(), u"cd");
  EXPECT_EQ(Composition(), u"甲乙cd");
  EXPECT_EQ(C().composition.cursor, 4);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"丙丁"}));

  // A space now commits at once: the pair goes out.
  SetPending(u' ');
  ASSERT_EQ(ClassifyKeyChar(C(), u' '), KeyClass::CommitNow);
  EXPECT_EQ(CommitCandidate(C(), kSlotSelected, false, true).result, CommitResult::Committed);
  EXPECT_EQ(LastResult(), u"甲乙丙丁");
  EXPECT_EQ(C().guide.mode, 0);
  // Saved under the code it was typed with: category 2, order value 16384.
  EXPECT_EQ(MainFlags(u"abcdef", u"甲乙丙丁"), std::optional<uint32_t>(0x02004000u));
  SetCode(u"abcdef");
  EXPECT_EQ(C().guide.mode, 0);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"甲乙丙丁"}));
}

TEST_F(GuideTest, TheFirstHalfIsNeverCommittedByItself) {
  Kme().Set(settings::kme_field::kAutoCommitLength, 3);
  SetCode(u"abc");
  ASSERT_EQ(C().guide.mode, 1);
  ASSERT_EQ(C().code.cursor, 2);
  // abe has one candidate and nothing else continues it, but it is only the first half.
  SetPending(u'e');
  InsertCodeChar(C());
  EXPECT_EQ(SearchCode(C()), SearchOutcome::Normal);
  EXPECT_EQ(Code(), u"abec");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"甲乙"}));
}

TEST_F(GuideTest, ASpaceBeforeTheFirstPickIsNoCommit) {
  SetCode(u"abcdef");
  ASSERT_EQ(C().guide.mode, 1);
  SetPending(u' ');
  EXPECT_NE(ClassifyKeyChar(C(), u' '), KeyClass::CommitNow);
}

TEST_F(GuideTest, SingleCharacterPicksTakeTheirInitialsFromTheCharacterTable) {
  // The code of 你好 as the word rule gives it: the initials n h, then two units of each
  // character.
  SetCode(u"nhixao");
  ASSERT_EQ(C().guide.mode, 1);
  Edit(EditKey::Left);
  ASSERT_EQ(C().guide.mode, 2);
  ASSERT_EQ(Code(), u"ixao");
  ASSERT_EQ(C().code.cursor, 2);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"你"}));
  CommitCandidate(C(), 1, false, true);
  EXPECT_EQ(Composition(), u"你ao");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"好"}));
  CommitCandidate(C(), 1, false, true);
  EXPECT_EQ(LastResult(), u"你好");
  // n from the character table for 你; 好 has no entry there, so the typed h stands in.
  EXPECT_EQ(MainFlags(u"nhixao", u"你好"), std::optional<uint32_t>(0x02004000u));
}

TEST_F(GuideTest, BackspaceOnTheLastUnitUndoesTheFirstPick) {
  SetCode(u"abcdef");
  ASSERT_EQ(Page(), (std::vector<std::u16string>{u"甲乙"}));
  CommitCandidate(C(), 1, false, true);
  ASSERT_EQ(Code(), u"cd");
  Edit(EditKey::Backspace);
  EXPECT_EQ(Code(), u"c");
  Edit(EditKey::Backspace);
  EXPECT_EQ(C().guide.mode, 0);
  EXPECT_EQ(C().guide.firstWordLength, 0);
  EXPECT_EQ(Code(), u"abegfh");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"甲乙"}));
}

TEST_F(GuideTest, PairCodes) {
  const char16_t initials[2] = {u'x', u'y'};
  struct Case {
    int mode;
    std::u16string first, second, code;
  };
  const Case cases[] = {
      {1, u"abegfh", u"cdijkl", u"abcdef"},
      {1, u"abe", u"cd", u"abcde"},  // too short to be saved
      {2, u"ixq", u"aoz", u"xyixao"},
      {2, u"i", u"", u"xyi"},
  };
  for (const Case& c : cases) {
    char16_t out[8] = {};
    const int n = GuidePairCode(c.mode, c.first.data(), static_cast<int>(c.first.size()),
                                c.second.data(), static_cast<int>(c.second.size()), initials, out);
    EXPECT_EQ(std::u16string(out, static_cast<size_t>(n)), c.code);
  }
}

TEST_F(GuideTest, StepsBehindTheGuidePositionAccumulate) {
  context.reset();
  std::filesystem::remove(DataFolder() / "yindaoku.kmg");
  Open();
  ASSERT_FALSE(GuideUsable(C()));
  SetCode(u"ixqaoz");
  Edit(EditKey::Left);
  Edit(EditKey::Left);
  Edit(EditKey::Left);
  ASSERT_EQ(C().code.cursor, 3);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"你"}));
  EXPECT_EQ(CommitCandidate(C(), 1, false, true).result, CommitResult::Refreshed);
  EXPECT_EQ(C().guide.position, 3);
  EXPECT_EQ(C().code.cursor, 6);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"好"}));
  // The rest is a code of its own: what continues it is listed too.
  Edit(EditKey::Backspace);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"好"}));
  EXPECT_EQ(Hint(1), u"z");
  Type(u'z');
  // The picked part is out of reach of the cursor and of Backspace.
  Edit(EditKey::Left);
  Edit(EditKey::Left);
  Edit(EditKey::Left);
  Edit(EditKey::Left);
  EXPECT_EQ(C().code.cursor, 3);
  Edit(EditKey::Backspace);
  EXPECT_EQ(Code(), u"ixqaoz");
  Edit(EditKey::End);
  EXPECT_EQ(CommitCandidate(C(), 1, false, true).result, CommitResult::Committed);
  EXPECT_EQ(LastResult(), u"你好");

  // 英文上屏 commits what was picked so far.
  SetCode(u"ixqaoz");
  Edit(EditKey::Left);
  Edit(EditKey::Left);
  Edit(EditKey::Left);
  CommitCandidate(C(), 1, false, true);
  CommitCandidate(C(), kSlotTypedCode, false, true);
  EXPECT_EQ(LastResult(), u"你");

  // With nothing found behind the guide position a space commits what was picked.
  SetCode(u"ixqaoz");
  Edit(EditKey::Left);
  Edit(EditKey::Left);
  Edit(EditKey::Left);
  CommitCandidate(C(), 1, false, true);
  Type(u'v');
  ASSERT_EQ(C().candidates.count, 0);
  SetPending(u' ');
  EXPECT_EQ(ClassifyKeyChar(C(), u' '), KeyClass::CommitNow);
}

TEST_F(GuideTest, ASpecialEntryNeverErasesMoreThanTheLastOutput) {
  // 中国, a zero byte, a mark and an erase count of 9.
  store::RecordBytes special = *store::MakeEntry(u"zg", u"中国");
  special[5 + special[4]] = static_cast<uint8_t>(special[5 + special[4]] + 3);
  special.push_back(0);
  special.push_back('^');
  special.push_back(9);
  C().lastOutput.units[0] = u'中';
  C().lastOutput.length = 1;
  SetCode(u"zg");
  Offer(special);
  C().candidates.entries[0].kind = kKindGuideSpecial;
  EXPECT_EQ(CommitCandidate(C(), 1, false, true).result, CommitResult::Swallowed);
  EXPECT_EQ(desktop.CountDown(0x08), 1);
  EXPECT_EQ(desktop.CountDown(platform::vk::kEraseMarker), 1);
  EXPECT_TRUE(C().erase.pending);
  EXPECT_EQ(LastOutput(), u"中国");
  EXPECT_EQ(C().code.length, 0);
}

}  // namespace
}  // namespace kal::engine::test
