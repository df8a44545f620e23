// Committing candidates by slot, undo and repeat, and the English-mode key test.
#include "engine/commit/commit.h"

#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {
namespace {

// Checks how a candidate or the typed code leaves the composition, and what undo, repeat and erase
// then do with the output. Most tests set a code, which searches and fills the page, then call
// CommitCandidate with a slot or RunKeyAction with a pending action. The results are read from the
// host, the context's buffers and the keys injected into the desktop. A commit leaves its text in
// lastOutput, which undo needs, so the undo and repeat tests commit first.
class CommitTest : public EngineTest {
 protected:
  void SetUp() override {
    // Three words under "a" make a page of three for the slot tests; the word of four units under
    // "wwww" makes the backspaces of an undo countable.
    WriteWords({{u"a", u"工"}, {u"a", u"式"}, {u"a", u"戈"}, {u"wwww", u"中华人民"}});
    Open();
    Kme().Set(settings::kme_field::kShowNextCodeLength, 0);
    // Commits keep the table order: no frequency adjustment.
    Ime().Set(
        settings::ime_field::kListOptions,
        Ime().View().Get(settings::ime_field::kListOptions) & ~lo::list_options::kFrequencyMask);
  }
};

TEST_F(CommitTest, SlotsPickFromThePage) {
  struct Row {
    int slot;
    std::u16string expected;
  };
  // Slot 0 is the selection, which starts on the first word, and 1 to 3 count along the page. Slot
  // 12 gives the last of the three words and 13 the first.
  const Row rows[] = {{0, u"工"}, {1, u"工"}, {2, u"式"}, {3, u"戈"}, {12, u"戈"}, {13, u"工"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    // The commit empties the code, so each row has to type it again.
    SetCode(u"a");
    SetPending(u' ');
    const CommitOutcome outcome = CommitCandidate(C(), row.slot, false, true);
    EXPECT_EQ(outcome.result, CommitResult::Committed);
    EXPECT_EQ(LastResult(), row.expected);
    EXPECT_EQ(LastOutput(), row.expected);
    EXPECT_EQ(C().code.length, 0);
    EXPECT_FALSE(C().compositionOpen);
  }
}

TEST_F(CommitTest, TheSelectionMovesSlotZero) {
  SetCode(u"a");
  // Moves the selection from 工 to 式; the selected slot then follows it instead of giving the first
  // word.
  MoveSelection(C(), +1);
  CommitCandidate(C(), kSlotSelected, false, true);
  EXPECT_EQ(LastResult(), u"式");
}

TEST_F(CommitTest, SlotBeyondThePageCommitsNothing) {
  SetCode(u"a");
  EXPECT_EQ(TakeCandidateText(C(), 4), kSlotEmpty);
  // The page has three words, so slot 4 is empty. The failed commit tells the host nothing and
  // keeps the code, so typing can go on.
  const CommitOutcome outcome = CommitCandidate(C(), 4, false, true);
  EXPECT_EQ(outcome.result, CommitResult::Empty);
  EXPECT_TRUE(host.results.empty());
  EXPECT_EQ(Code(), u"a");
}

TEST_F(CommitTest, TypedCodeCommitsAsEnglish) {
  // The full-width １ is a keypad digit in the code and goes out as a plain 1 while full-width mode
  // is off.
  SetCode(u"ab１");
  CommitCandidate(C(), kSlotTypedCode, false, true);
  EXPECT_EQ(LastResult(), u"ab1");
  EXPECT_EQ(C().commit.kind, 0u);  // reset with the composition

  C().modes |= kModeFullWidth;
  SetCode(u"ab");
  // The text is taken without a commit, because a commit resets the buffer and its kind before
  // they could be read.
  ASSERT_EQ(TakeCandidateText(C(), kSlotTypedCode), -1);
  EXPECT_EQ(std::u16string(C().commit.units, C().commit.length), u"ａｂ");
  EXPECT_EQ(C().commit.kind, kCommitEnglish);

  // Without candidates the selected slot commits the code as typed.
  C().modes &= ~kModeFullWidth;
  SetCode(u"xyz");
  CommitCandidate(C(), kSlotSelected, false, true);
  EXPECT_EQ(LastResult(), u"xyz");
}

TEST_F(CommitTest, NoFollowUpLeavesTheCompositionToTheCaller) {
  SetCode(u"a");
  // With these flags the text only lands in C().result: the host is not told and the code stays,
  // so delivering and resetting are left to the caller.
  const CommitOutcome outcome = CommitCandidate(C(), 1, true, false);
  EXPECT_EQ(outcome.result, CommitResult::Committed);
  EXPECT_TRUE(host.results.empty());  // not notified
  EXPECT_EQ(std::u16string(C().result.units, C().result.length), u"工");
  EXPECT_TRUE(C().compositionOpen);
  EXPECT_EQ(Code(), u"a");
}

TEST_F(CommitTest, FirstCandidateWithResendDeliversANonCharacterKey) {
  SetCode(u"a");
  // Character 0 marks a key that types nothing; such a key is pressed again on the desktop, by its
  // key code, after the first candidate is committed.
  SetPending(0, settings::WithActionIndex(settings::kActionCommit, settings::kCommitTopFirst));
  std::u16string_view tab = u"键Tab";
  std::copy(tab.begin(), tab.end(), C().pending.text);
  C().pending.keyCode = 0x09;
  EXPECT_TRUE(RunKeyAction(C()).handled);
  EXPECT_EQ(LastResult(), u"工");
  EXPECT_FALSE(C().compositionOpen);
  EXPECT_EQ(desktop.CountDown(0x09), 1);

  // A key that types a character is not sent again.
  SetCode(u"a");
  SetPending(u';', settings::WithActionIndex(settings::kActionCommit, settings::kCommitTopFirst));
  RunKeyAction(C());
  // Still the down and up events of Tab alone; the semicolon added none.
  EXPECT_EQ(desktop.injected.size(), 2u);
}

TEST_F(CommitTest, CandidateThatReplacesTheCodeSearchesAgain) {
  // No word has the code "x", so the page is empty and one candidate can be built by hand.
  SetCode(u"x");
  C().candidates.count = 1;
  C().candidates.onPage = 1;
  PageSlot& slot = C().candidates.slots[0];
  slot = PageSlot{};
  slot.candidate = 0;
  slot.display[0] = u'a';
  slot.displayLength = 1;
  // This kind turns the candidate's text into the new code instead of output: "x" becomes "a" with
  // the cursor at 1, and the new search lists the three words of "a".
  slot.commitKind = kCommitReplaceCode;
  const CommitOutcome outcome = CommitCandidate(C(), 1, false, true);
  EXPECT_EQ(outcome.result, CommitResult::CodeReplaced);
  EXPECT_EQ(Code(), u"a");
  EXPECT_EQ(C().code.cursor, 1);
  EXPECT_EQ(C().candidates.count, 3);
  EXPECT_TRUE(host.results.empty());
}

TEST_F(CommitTest, UndoSendsOneBackspacePerUnitOnce) {
  SetCode(u"wwww");
  CommitCandidate(C(), 1, false, true);
  ASSERT_EQ(LastOutput(), u"中华人民");
  SetPending(0, settings::kActionUndoInput);
  EXPECT_TRUE(RunKeyAction(C()).handled);
  EXPECT_EQ(desktop.CountDown(0x08), 4);
  // Four units take four backspaces, each a down and an up event, so 8; a marker key would make it
  // 10.
  EXPECT_EQ(desktop.injected.size(), 8u);  // no marker key
  // Undo empties lastOutput, which is why the same key does nothing the second time.
  EXPECT_EQ(C().lastOutput.length, 0);
  // Nothing left to undo: the key is not handled and nothing is sent.
  EXPECT_FALSE(RunKeyAction(C()).handled);
  EXPECT_EQ(desktop.injected.size(), 8u);
}

TEST_F(CommitTest, RepeatSendsTheLastOutputAgain) {
  SetCode(u"wwww");
  CommitCandidate(C(), 1, false, true);
  SetPending(0, settings::kActionRepeatInput);
  EXPECT_TRUE(RunKeyAction(C()).handled);
  ASSERT_EQ(host.results.size(), 2u);
  EXPECT_EQ(host.results[1], u"中华人民");
  // With a composition open, repeat is not an action.
  SetCode(u"a");
  EXPECT_FALSE(RunKeyAction(C()).handled);
}

TEST_F(CommitTest, EraseInjectsBackspacesAndTheMarker) {
  // The key must be pending before the erase, as EraseOutput moves it into the queue.
  SetPending(u'.');
  EraseOutput(C(), 2);
  EXPECT_TRUE(C().erase.pending);
  EXPECT_EQ(C().erase.queued.text[0], u'.');
  // Two backspaces and the marker, each down and up, make 6 events. The marker comes last, at
  // index 4 (down) and 5 (up).
  ASSERT_EQ(desktop.injected.size(), 6u);
  EXPECT_EQ(desktop.CountDown(0x08), 2);
  EXPECT_EQ(desktop.injected[4].virtualKey, platform::vk::kEraseMarker);
  EXPECT_TRUE(desktop.injected[5].keyUp);
}

TEST_F(CommitTest, EnglishModeKeyTest) {
  C().modes |= kModeEnglish | kModeEnglishPunctuation;
  SetPending(u'a');
  EXPECT_FALSE(TakesKeyInEnglish(C()));  // no English table
  // Full width alone is enough to take the key, and so, further down, is English punctuation being
  // off.
  C().modes |= kModeFullWidth;
  EXPECT_TRUE(TakesKeyInEnglish(C()));
  C().modes &= ~(kModeFullWidth | kModeEnglishPunctuation);
  EXPECT_TRUE(TakesKeyInEnglish(C()));

  // Temporary English: actions with a code, undo/repeat only with something to act on.
  C().modes = kModeTempEnglish;
  SetCode(u"`ab");
  SetPending(0, settings::kActionPageDown);
  EXPECT_TRUE(TakesKeyInEnglish(C()));
  SetPending(0, settings::kActionImeToggle);
  EXPECT_FALSE(TakesKeyInEnglish(C()));
  ResetComposition(C());
  C().modes = kModeTempEnglish;
  SetPending(0, settings::kActionUndoInput);
  EXPECT_FALSE(TakesKeyInEnglish(C()));
  // One unit of earlier output is enough for undo to be taken, where an empty lastOutput was
  // refused just before.
  C().lastOutput.units[0] = u'x';
  C().lastOutput.length = 1;
  EXPECT_TRUE(TakesKeyInEnglish(C()));
  SetPending(u'q');
  EXPECT_TRUE(TakesKeyInEnglish(C()));
}

}  // namespace
}  // namespace kal::engine::test
