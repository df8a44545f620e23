// ClassifyKeyChar: the outcome of every kind of character key, with and without a code.
#include "engine/keys/keys.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {
namespace {

// Checks the verdict ClassifyKeyChar gives for one character key, against a small word table and a
// fixed assignment of lead, terminator and element keys. SetUp writes the words first, since Open
// reads them, and only then sets the keys on the open context. Classify puts in the code, then the
// pending key, and asks for the verdict. Tests that need modes, candidates or an action on the key
// do these steps by hand, because that state has to go in between them.
class ClassifyTest : public EngineTest {
 protected:
  void SetUp() override {
    // The rows below lean on these codes: "ab" lets b continue a, "c;" lets the terminator
    // complete c, the two words under "d" give two candidates, and "/x" gives one commit lead a
    // longer code. No code starts with '-', q or x.
    WriteWords({{u"a", u"工"},
                {u"ab", u"戈"},
                {u"c;", u"止"},
                {u"d", u"大"},
                {u"d", u"在"},
                {u"/x", u"斜"}});
    Open();
    // With 0 the code "a" lists its own word but not that of "ab", so the terminator row for "a"
    // sees one candidate.
    Kme().Set(settings::kme_field::kShowNextCodeLength, 0);
    SetScheme(lo::options::kSchemeMain);
    Kme().Set(settings::kme_field::kQueryKey, Slot(u'~'));
    Kme().Set(settings::kme_field::kEnglishLeadKey, Slot(u'`'));
    Kme().Set(settings::kme_field::kAuxLeadKey, Slot(u'['));
    Kme().Set(settings::kme_field::kSecondaryLeadKey, Slot(u'\''));
    Kme().Set(settings::kme_field::kExtraLeadKey, Slot(u'='));
    Kme().SetKeyClass(Slot(u';'), lo::key_class::kCodeTerminator);
    Kme().SetKeyClass(Slot(u'/'), lo::key_class::kCommitLead);
    // Same class as '/', so the two commit lead rows differ only in what the word table holds.
    Kme().SetKeyClass(Slot(u'-'), lo::key_class::kCommitLead);
    Kme().SetKeyClass(Slot(u'0'), lo::key_class::kCodeElement);
  }

  KeyClass Classify(std::u16string_view code, char16_t ch) {
    // SetCode also runs the search, so the candidates of this code are in place before the key is
    // judged.
    SetCode(code);
    SetPending(ch);
    return ClassifyKeyChar(C(), ch);
  }
};

TEST_F(ClassifyTest, WithACode) {
  struct Row {
    const char* name;
    std::u16string_view code;
    char16_t ch;
    KeyClass expected;
  };
  // The same key gets different verdicts from the code before it. For ';': "c;" is a code, so it
  // is Code; "a;" is none and 工 is the one candidate, so it is CommitWithKey; "x" lists nothing,
  // so it is ActionFirst; "d" lists two words, so it is NotCode.
  const Row rows[] = {
      {"query key", u"a", u'~', KeyClass::Code},
      {"checked element continuing a code", u"a", u'b', KeyClass::Code},
      {"checked element continuing nothing", u"a", u'q', KeyClass::ActionFirst},
      {"unchecked element", u"a", u'0', KeyClass::ActionFirst},
      {"no code key", u"a", u',', KeyClass::NotCode},
      {"terminator completing a code", u"c", u';', KeyClass::Code},
      {"terminator after one shown candidate", u"a", u';', KeyClass::CommitWithKey},
      {"terminator after no candidate", u"x", u';', KeyClass::ActionFirst},
      {"terminator after two candidates", u"d", u';', KeyClass::NotCode},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Classify(row.code, row.ch), row.expected);
  }
}

TEST_F(ClassifyTest, WithAnEmptyCode) {
  struct Row {
    const char* name;
    char16_t ch;
    KeyClass expected;
  };
  // With nothing typed, q is Code although no word starts with it; after "a" the same key is
  // ActionFirst, as "aq" leads nowhere.
  const Row rows[] = {
      {"code element", u'q', KeyClass::Code},
      {"no code key", u',', KeyClass::NotCode},
      {"commit lead with a longer code", u'/', KeyClass::Code},
      {"commit lead without one", u'-', KeyClass::NotCode},
      {"query key without first-key query", u'~', KeyClass::NotCode},
      {"English lead", u'`', KeyClass::Code},
      {"secondary lead", u'\'', KeyClass::Code},
      {"auxiliary lead", u'[', KeyClass::Code},
      {"fourth lead", u'=', KeyClass::Code},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Classify(u"", row.ch), row.expected);
  }

  // The two flags are tried one at a time, the first switched off again before the second goes on,
  // so each is shown to be enough alone.
  SetKmeFlag(lo::kme_flags::kQueryFirstKey, true);
  EXPECT_EQ(Classify(u"", u'~'), KeyClass::Code);
  SetKmeFlag(lo::kme_flags::kQueryFirstKey, false);
  SetKmeFlag(lo::kme_flags::kQueryKeyRepeats, true);
  EXPECT_EQ(Classify(u"", u'~'), KeyClass::Code);

  // The leads stop being leads where their scope or scheme is already in force.
  SetOption(lo::options::kSearchSecondary, true);
  EXPECT_EQ(Classify(u"", u'\''), KeyClass::NotCode);
  SetScheme(lo::options::kSchemeMask);
  EXPECT_EQ(Classify(u"", u'['), KeyClass::NotCode);
}

TEST_F(ClassifyTest, AssociationStateRunsActionsFirst) {
  SetCode(u"");
  C().modes |= kModeAssociation;
  // This key carries a commit action and is ActionFirst; the q below is given none and begins a
  // new code.
  SetPending(u'1', settings::WithActionIndex(settings::kActionCommit, 1));
  EXPECT_EQ(ClassifyKeyChar(C(), u'1'), KeyClass::ActionFirst);
  SetPending(u'q');
  EXPECT_EQ(ClassifyKeyChar(C(), u'q'), KeyClass::Code);
}

TEST_F(ClassifyTest, TemporaryEnglishCode) {
  EXPECT_EQ(Classify(u"`ab", u' '), KeyClass::Code);  // no candidates yet
  EXPECT_EQ(Classify(u"`ab", u'c'), KeyClass::ActionFirst);
  // A second lead straight after the first is no code, but once letters follow the lead it commits
  // them.
  EXPECT_EQ(Classify(u"`", u'`'), KeyClass::NotCode);
  EXPECT_EQ(Classify(u"`ab", u'`'), KeyClass::CommitNow);

  // The code goes in before the candidates are set by hand, because its search would replace them.
  SetCode(u"`ab");
  C().candidates.count = 1;  // as if the English lookup had found a word
  C().candidates.onPage = 1;
  SetPending(u' ');
  EXPECT_EQ(ClassifyKeyChar(C(), u' '), KeyClass::ActionFirst);
  SetPending(u'`');
  EXPECT_EQ(ClassifyKeyChar(C(), u'`'), KeyClass::CommitNow);
  // Classifying is not read-only here: the CommitNow verdict also empties the candidate list, so a
  // caller cannot count on the list afterwards.
  EXPECT_EQ(C().candidates.count, 0);  // E again drops the candidates

  // A number after a lead that is no digit is typed as code, also from the keypad; after a word
  // a digit stays an action (it picks a word).
  EXPECT_EQ(Classify(u"`", u'1'), KeyClass::Code);
  EXPECT_EQ(Classify(u"`12", u'.'), KeyClass::Code);
  EXPECT_EQ(Classify(u"`12.", u'\uFF15'), KeyClass::Code);
  EXPECT_EQ(Classify(u"`ab", u'2'), KeyClass::ActionFirst);

  // A digit lead takes digits as code.
  Kme().Set(settings::kme_field::kEnglishLeadKey, Slot(u'5'));
  EXPECT_EQ(Classify(u"5", u'3'), KeyClass::Code);
}

TEST_F(ClassifyTest, UnpackableProspectiveCodeIsNoCodeKey) {
  // 84 three-byte characters already fill 252 bytes: one more unit cannot be packed.
  SetCode(std::u16string(84, u'中'));
  // 84 units are well under the 128 the code buffer holds, so it is the packed byte length that
  // refuses the key.
  SetPending(u'a');
  EXPECT_EQ(ClassifyKeyChar(C(), u'a'), KeyClass::NotCode);
}

TEST_F(ClassifyTest, KeypadKeysUseTheirPackedSlots) {
  // Keypad 0 has its own slot, apart from the '0' that SetUp made a code element, so it needs its
  // own class. The keypad star is given none and stays NotCode.
  Kme().SetKeyClass(0x10, lo::key_class::kCodeElement);  // keypad 0
  EXPECT_EQ(Classify(u"", u'０'), KeyClass::Code);
  EXPECT_EQ(Classify(u"", u'＊'), KeyClass::NotCode);
}

}  // namespace
}  // namespace kal::engine::test
