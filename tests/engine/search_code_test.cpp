// SearchCode: following codes, wildcards, lead keys, caps, fallbacks and the cursor inside the
// code; admission by scheme and scope; the prefix tests.
#include <cstring>

#include "engine/commit/commit.h"
#include "engine/keys/keys.h"
#include "engine/lookup/candidate_search.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {
namespace {

using store::kCategoryAuxiliary;
using store::kCategorySecondary;
using store::kCategoryUser;

// Adds nothing to the fixture but a suite name and a base for the fixtures below. The tests write
// the table first, then open it, then change the live settings; a changed setting shows in the
// next search.
class SearchCodeTest : public EngineTest {};

// The words are written out of code order on purpose: ab stands after abcd in the list, yet the
// page shows 戈 before 节. The entry b never appears because it does not begin with the typed a.
TEST_F(SearchCodeTest, FollowingCodesListExactFirstWithHints) {
  WriteWords({{u"a", u"工"}, {u"aa", u"式"}, {u"abcd", u"节"}, {u"ab", u"戈"}, {u"b", u"子"}});
  Open();
  Kme().Set(settings::kme_field::kShowNextCodeLength, 1);
  EXPECT_EQ(SetCode(u"a"), SearchOutcome::Normal);
  // Exact (127) first, then the following codes (31) in table order.
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"工", u"式", u"戈", u"节"}));
  EXPECT_EQ(C().candidates.entries[0].priority, kPriorityExact);
  EXPECT_EQ(C().candidates.entries[1].priority, kPriorityFollowing);
  EXPECT_EQ(Hint(1), u"");
  EXPECT_EQ(Hint(2), u"a");
  // Taking the typed a from abcd leaves bcd, but the hint holds only its first two units.
  EXPECT_EQ(Hint(4), u"bc");

  // Below the length the codes must match exactly.
  Kme().Set(settings::kme_field::kShowNextCodeLength, 2);
  SetCode(u"a");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"工"}));
}

TEST_F(SearchCodeTest, FollowingCodeHintsShowKeypadUnitsAndStopAtTheCodeEnd) {
  // Keypad units are stored as bytes below 0x20 and shown as their full-width units again; a
  // code one unit longer than the key has a one-unit hint.
  WriteWords({{u"a", u"工"},
              {u"a\uFF0B", u"式"},
              {u"a\uFF11b", u"戈"},
              {u"ab\uFF19", u"节"},
              {u"abcd", u"中"}});
  Open();
  Kme().Set(settings::kme_field::kShowNextCodeLength, 1);
  SetCode(u"a");
  ASSERT_EQ(Page(), (std::vector<std::u16string>{u"工", u"式", u"戈", u"节", u"中"}));
  // Slot 3 has exactly two units left after the typed a and shows both; slot 5 has three left,
  // bcd, and loses the last.
  const struct {
    int slot;
    std::u16string hint;
  } cases[] = {{1, u""}, {2, u"\uFF0B"}, {3, u"\uFF11b"}, {4, u"b\uFF19"}, {5, u"bc"}};
  for (const auto& c : cases) EXPECT_EQ(Hint(c.slot), c.hint) << "slot " << c.slot;
}

TEST_F(SearchCodeTest, HintsGoThroughTheKeyRootTable) {
  WriteWords({{u"a", u"工"}, {u"abc", u"节"}});
  Open();
  SetFeature(lo::features::kUseKeyRoots, true);
  // Only b gets a root text. The hint for abc after the typed a is bc, so b turns into 子 while c,
  // without a root, stays a letter.
  Ime().SetKeyRoot(Slot(u'b'), u"子");
  SetCode(u"a");
  EXPECT_EQ(Hint(2), u"子c");
  EXPECT_EQ(std::u16string(C().composition.units, C().composition.length), u"a");
}

TEST_F(SearchCodeTest, PinnedEntryOutranksExactMatches) {
  WriteWords({{u"ab", u"戈"}, {Pinned(u"abcd"), u"节"}, {Pinned(u"abc"), u"中国"}});
  Open();
  SetCode(u"ab");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"节", u"中国", u"戈"}));
  // The pinned bonus is added to the normal priority of a following code, and the sum still beats
  // the exact match 戈. The single character 节 gets the larger bonus, so it precedes 中国 although
  // abc sorts before abcd.
  EXPECT_EQ(C().candidates.entries[0].priority, kPriorityPinnedSingle + kPriorityFollowing);
  EXPECT_EQ(C().candidates.entries[1].priority, kPriorityPinned + kPriorityFollowing);
}

TEST_F(SearchCodeTest, ShortCodesHideWordsButNotPhraseCommands) {
  WriteWords({{u"ab", u"中国"}, {u"ab", u"戈"}, {u"ab", u"$klcmd(日期,x)"}, {u"abc", u"中华"}});
  Open();
  // With a limit of 3, the two-unit code ab hides the two-character 中国 but keeps the single 戈. The
  // command text is longer than one character and must stay all the same. At abc the limit is
  // reached and 中华 appears.
  Kme().Set(settings::kme_field::kShowWordCodeLength, 3);
  Kme().Set(settings::kme_field::kShowNextCodeLength, 0);
  SetCode(u"ab");
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"$klcmd(日期,x)", u"戈"}));
  SetCode(u"abc");
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"中华"}));
}

TEST_F(SearchCodeTest, CursorInsideTheCodeSearchesTheExactPartBeforeIt) {
  WriteWords({{u"ab", u"戈"}, {u"abc", u"节"}, {u"abcd", u"骑"}});
  Open();
  SetCode(u"abcd");
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"骑"}));
  // Each cursor move searches again by itself, so no new SetCode is needed. Two steps left from
  // the end of the four units leave ab before the cursor.
  EditCode(C(), EditKey::Left);
  EditCode(C(), EditKey::Left);
  EXPECT_EQ(C().code.cursor, 2);
  // Following codes are not offered while the cursor is inside the code: abc and abcd both begin
  // with ab, yet only the exact 戈 is listed.
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"戈"}));
  // At the start of the code nothing matches.
  EditCode(C(), EditKey::Home);
  EXPECT_EQ(C().candidates.count, 0);
  EditCode(C(), EditKey::End);
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"骑"}));
}

// A table for z as the query key: four codes of two units end in b, cba continues past the b, and
// a and b are too short for a two-unit pattern.
class WildcardTest : public SearchCodeTest {
 protected:
  void SetUp() override {
    WriteWords({{u"a", u"工"},
                {u"b", u"子"},
                {u"ab", u"戈"},
                {u"cb", u"又"},
                {u"cba", u"能"},
                {u"db", u"大"},
                {u"bb", u"了"},
                {u"zz", u"咋"}});
    Open();
    Kme().Set(settings::kme_field::kQueryKey, Slot(u'z'));
    Kme().Set(settings::kme_field::kShowNextCodeLength, 0);
  }
};

TEST_F(WildcardTest, QueryKeyAloneFindsNothingWithoutFirstKeyQuery) {
  SetCode(u"z");
  EXPECT_EQ(C().candidates.count, 0);
}

TEST_F(WildcardTest, QueryKeyAloneFindsSingleLetterCodesWithFirstKeyQuery) {
  SetKmeFlag(lo::kme_flags::kQueryFirstKey, true);
  // Only codes of one unit answer the lone query key; ab, cb and the longer ones stay out.
  SetCode(u"z");
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"工", u"子"}));
}

TEST_F(WildcardTest, QueryKeyThenLetterFindsEveryElementFollowedByIt) {
  SetCode(u"zb");
  // Every code x b (x a code element), at least two long; exact length first.
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"戈", u"了", u"又", u"大", u"能"}));
  // Codes as long as the typed one share the base priority and keep table order. The three-unit
  // cba is one step lower, so it falls behind db, which it precedes in the table.
  EXPECT_EQ(C().candidates.entries[0].priority, kPriorityWildcardBase);
  EXPECT_EQ(C().candidates.entries[4].priority, kPriorityWildcardBase - 1);
  // The hint starts at the wildcard: the query key is the first code unit.
  EXPECT_EQ(Hint(1), u"ab");
}

TEST_F(WildcardTest, WildcardInsideTheCodeKeepsTheBytesBeforeIt) {
  SetCode(u"cz");
  // The c before the wildcard is matched literally, so of the codes ending in b only cb remains,
  // with the longer cba after it. The hints leave out the c and start at the position of the z.
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"又", u"能"}));
  EXPECT_EQ(Hint(1), u"b");
  EXPECT_EQ(Hint(2), u"ba");
}

TEST_F(WildcardTest, SearchNeverWritesTheSharedSettings) {
  Kme().Set(settings::kme_field::kAuxLeadKey, Slot(u';'));
  Kme().Set(settings::kme_field::kSecondaryLeadKey, Slot(u'\''));
  const store::CodeTable& config = *C().resources->store.config;
  // The snapshot is taken after the lead keys are set, so that only writes made by the searches
  // could show up. The four codes below go through the wildcard, both lead keys and a code that
  // matches nothing.
  const std::vector<uint8_t> before(config.view, config.view + config.size);
  SetCode(u"zb");
  SetCode(u";a");
  SetCode(u"'a");
  SetCode(u"q");
  EXPECT_TRUE(std::equal(before.begin(), before.end(), config.view));
}

// Four entries share the code a and differ only in category, so the results depend on admission
// alone.
class LeadKeyTest : public SearchCodeTest {
 protected:
  void SetUp() override {
    WriteData({EntryRecord(u"a", u"工", 0), EntryRecord(u"a", u"戈", Category(kCategoryAuxiliary)),
               EntryRecord(u"a", u"式", Category(kCategorySecondary)),
               EntryRecord(u"a", u"用", Category(kCategoryUser))});
    Open();
    Kme().Set(settings::kme_field::kAuxLeadKey, Slot(u';'));
    Kme().Set(settings::kme_field::kSecondaryLeadKey, Slot(u'\''));
    Kme().Set(settings::kme_field::kShowNextCodeLength, 0);
    SetScheme(lo::options::kSchemeMain);
  }
};

TEST_F(LeadKeyTest, AuxiliaryLeadSearchesTheAuxiliaryEntriesOnly) {
  SetCode(u";a");
  // The lead key is not part of the code looked up: the entries found have the code a. 工 has no
  // category and is admitted as well, while the user entry 用 drops out although the main scheme is
  // set.
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"工", u"戈"}));
}

TEST_F(LeadKeyTest, SecondaryLeadSearchesTheSecondaryEntriesOnly) {
  SetCode(u"'a");
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"工", u"式"}));
}

TEST_F(SearchCodeTest, SecondaryTableFallbackWhenNothingElseMatched) {
  WriteData({EntryRecord(u"a", u"工", Category(store::kCategorySystem)),
             EntryRecord(u"b", u"式", Category(kCategorySecondary))});
  Open();
  Kme().Set(settings::kme_field::kShowNextCodeLength, 0);
  SetCode(u"b");
  EXPECT_EQ(C().candidates.count, 0);
  // The option is read during a search, so the same code has to be set again before the secondary
  // entry can appear.
  SetOption(lo::options::kSecondaryOnEmpty, true);
  SetCode(u"b");
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"式"}));
  SetCode(u"a");
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"工"}));
}

TEST(Admission, SchemeAndScopeDecidePerCategory) {
  // Columns: category none, system, user, secondary, auxiliary, class 1.
  const uint32_t categories[] = {0, 1, 2, 3, 4, 16};
  struct Row {
    const char* name;
    bool main, aux, mixed, secondaryOnly;
    bool admitted[6];
  };
  // An entry without category passes in every row. The main scheme adds system, user and class 1,
  // the auxiliary scheme adds auxiliary entries. secondaryMixed lets secondary entries in even
  // with both schemes off, whereas secondaryOnly removes what main would have added.
  const Row rows[] = {
      {"主", true, false, false, false, {true, true, true, false, false, true}},
      {"主, mixed", true, false, true, false, {true, true, true, true, false, true}},
      {"主, scope 次", true, false, false, true, {true, false, false, true, false, false}},
      {"主+辅", true, true, false, false, {true, true, true, false, true, true}},
      {"辅", false, true, false, false, {true, false, false, false, true, false}},
      {"emptied (secondary lead)",
       false,
       false,
       true,
       false,
       {true, false, false, true, false, false}},
  };
  for (const Row& row : rows) {
    SearchParams p;
    p.schemeMain = row.main;
    p.schemeAux = row.aux;
    p.secondaryMixed = row.mixed;
    p.secondaryOnly = row.secondaryOnly;
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(std::string(row.name) + " category " + std::to_string(categories[i]));
      EXPECT_EQ(AdmitsEntry(p, categories[i] << store::kCategoryShift), row.admitted[i]);
      // The deleted flag overrides every row, including the entry without category.
      EXPECT_FALSE(AdmitsEntry(p, (categories[i] << store::kCategoryShift) | store::kDeletedFlag));
    }
  }
}

TEST_F(SearchCodeTest, SchemeActionsChangeWhatIsAdmitted) {
  WriteData({EntryRecord(u"a", u"工", 0), EntryRecord(u"a", u"戈", Category(kCategoryAuxiliary)),
             EntryRecord(u"a", u"式", Category(kCategorySecondary))});
  Open();
  Kme().Set(settings::kme_field::kShowNextCodeLength, 0);
  SetScheme(lo::options::kSchemeMain);
  SetCode(u"a");
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"工"}));
  SetPending(0, settings::kActionSchemeMainMixed);
  // RunKeyAction repeats the search for the standing code, which r.searched reports, so the list
  // is checked without another SetCode.
  ActionResult r = RunKeyAction(C());
  EXPECT_TRUE(r.handled && r.searched);
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"工", u"戈"}));
  SetPending(0, settings::kActionScopeMainSecond);
  RunKeyAction(C());
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"工", u"式", u"戈"}));
  SetPending(0, settings::kActionSchemeMainAux);  // 主+辅 is not 主: back to 主
  RunKeyAction(C());
  // The scope chosen by the previous action survives the scheme change: only the auxiliary 戈
  // leaves, the secondary 式 stays.
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"工", u"式"}));
}

TEST_F(SearchCodeTest, CapsTakeOnlyCommonAndPinnedBeyond500AndNothingBeyond2000) {
  std::vector<store::RecordBytes> records;
  // Codes a??? in the order of i, so the table keeps the groups below in this order.
  auto code = [](int i) {
    // Writes i as three base-26 digits after the a: 599 is 0, 23, 1 and gives aaxb. Codes
    // therefore sort in the order of i.
    std::u16string c = u"a";
    for (int div : {676, 26, 1}) c += static_cast<char16_t>(u'a' + (i / div) % 26);
    return c;
  };
  // In table order: 600 plain, then 1000 common, 100 plain, 1000 common, one pinned.
  int n = 0;
  // The counter n runs on across the calls, so no code occurs twice and each group sorts after the
  // one before it.
  auto add = [&](int count, uint32_t flags) {
    for (int i = 0; i < count; ++i, ++n) records.push_back(EntryRecord(code(n), u"字", flags));
  };
  add(600, 0);
  // aaxbz sorts between aaxb and aaxc, so this entry is met after the 600 plain ones, when their
  // limit is already passed.
  records.push_back(EntryRecord(code(599) + u"z", u"钉", store::kPinnedFlag));
  add(1000, store::kCommonFlag);
  add(100, 0);
  add(1000, store::kCommonFlag);
  records.push_back(EntryRecord(u"azzzz", u"顶", store::kPinnedFlag));
  WriteData(records);
  Open();
  // Nearly all records share the phrase 字 under different codes, and the counts below need every
  // one of them kept.
  SetFeature(lo::features::kHideSameWordOtherCodes, false);
  SetCode(u"a");
  // The sum is 500 plain, the pinned one, the first 1000 common and 499 of the second 1000.
  EXPECT_EQ(C().candidates.count, 2000);
  // The plain entries stopped at 500, the common ones filled up to 2000.
  int plain = 0;
  for (int i = 0; i < C().candidates.count; ++i) {
    plain += (CandidateFlags(C().candidates.entries[i]) & store::kCommonFlag) ? 0 : 1;
  }
  EXPECT_EQ(plain, 501);  // 500 before the limit, and the pinned one after it
  const std::vector<std::u16string> words = AllWords();
  EXPECT_EQ(words.front(), u"钉");                              // pinned entries rank first
  EXPECT_EQ(std::count(words.begin(), words.end(), u"顶"), 0);  // beyond 2000: none

  // The list itself never holds more than 3000.
  C().candidates.count = kMaxCandidates - 1;
  EXPECT_TRUE(AddCandidate(C(), Candidate{}));
  EXPECT_FALSE(AddCandidate(C(), Candidate{}));
  EXPECT_EQ(C().candidates.count, kMaxCandidates);
}

TEST_F(SearchCodeTest, PrefixTestStartsAtTheTrueLowerBound) {
  // "aa一" (non-ASCII bytes after "aa") sorts between "aa\x7F" and "ab": a walk that starts at
  // "aa" followed by 0x7F would meet it first and answer no.
  WriteWords({{u"aa一", u"x"}, {u"ab", u"戈"}, {u"abc", u"节"}});
  Open();
  const uint8_t ab[] = {'a', 'b'};
  const uint8_t ac[] = {'a', 'c'};
  EXPECT_TRUE(AnyEntryWithPrefix(C(), store::Key(ab, 2)));
  EXPECT_FALSE(AnyEntryWithPrefix(C(), store::Key(ac, 2)));
  // The key's own entry does not count as longer: ab is answered by abc, while abc has nothing
  // beyond it. The null argument excepts no record.
  EXPECT_TRUE(AnyLongerEntry(C(), store::Key(ab, 2), nullptr));
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_FALSE(AnyLongerEntry(C(), store::Key(abc, 3), nullptr));
}

TEST_F(SearchCodeTest, PrefixTestsSkipUnadmittedAndExceptedRecords) {
  WriteData({EntryRecord(u"ab", u"戈", 0), EntryRecord(u"abc", u"节", Category(kCategorySecondary)),
             EntryRecord(u"abd", u"骑", store::kDeletedFlag), EntryRecord(u"abe", u"能", 0)});
  Open();
  const uint8_t ab[] = {'a', 'b'};
  const uint8_t abc[] = {'a', 'b', 'c'};
  // The only record with this prefix is secondary, which the current scheme does not admit.
  EXPECT_FALSE(AnyEntryWithPrefix(C(), store::Key(abc, 3)));
  SetCode(u"abe");
  ASSERT_EQ(C().candidates.count, 1);
  EXPECT_TRUE(AnyLongerEntry(C(), store::Key(ab, 2), nullptr));
  // With the record of abe excepted, the secondary abc and the deleted abd are left, and neither
  // counts.
  EXPECT_FALSE(AnyLongerEntry(C(), store::Key(ab, 2), C().candidates.entries[0].record));
}

TEST_F(SearchCodeTest, TemporaryWordsAreSearchedBeside) {
  WriteWords({{u"ab", u"戈"}});
  Open();
  ASSERT_TRUE(store::AddTempEntry(*C().resources->store.temp, EntryRecords({{u"ab", u"临时"}})[0]));
  SetCode(u"ab");
  ASSERT_EQ(C().candidates.count, 2);
  // The sum checks that one candidate comes from each table without fixing which is listed first.
  EXPECT_EQ(C().candidates.entries[0].kind + C().candidates.entries[1].kind, kKindMain + kKindTemp);
}

TEST_F(SearchCodeTest, RepeatQueryOffersTheLastOutput) {
  WriteWords({{u"a", u"工"}});
  Open();
  Kme().Set(settings::kme_field::kQueryKey, Slot(u'z'));
  SetKmeFlag(lo::kme_flags::kQueryKeyRepeats, true);
  SetCode(u"a");
  // This commit supplies the last output. No entry has a code with z, so the 工 offered below can
  // only come from the repeat.
  CommitCandidate(C(), 1, false, true);
  SetCode(u"z");
  ASSERT_GE(C().candidates.count, 1);
  EXPECT_EQ(C().candidates.entries[0].kind, kKindRepeat);
  EXPECT_EQ(Page()[0], u"工");
}

TEST_F(SearchCodeTest, UnpackableCodeEndsWithOutcomeZero) {
  WriteWords({{u"a", u"工"}});
  Open();
  // One unit that cannot be packed fails the whole code; the valid a before it is not searched on
  // its own.
  EXPECT_EQ(SetCode(u"a中"), SearchOutcome::Unpackable);
  EXPECT_EQ(C().candidates.count, 0);
}

}  // namespace
}  // namespace kal::engine::test
