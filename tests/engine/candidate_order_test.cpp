// The candidate list against an independent reference: every record of main.kmg and temp.kmg
// scanned in table order with the admission caps, equal words merged, everything sorted at once.
// The engine orders lazily (the first page at once, later pages when they are turned to) and
// skips the records past the admission cap that cannot be taken; whatever it does, the count,
// every page and every hint must be what the reference gives, also right after another handle
// on the same files changed an order value, pinned, deleted or added an entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/context_resources.h"
#include "engine/lookup/candidate_search.h"
#include "engine/lookup/lookup.h"
#include "platform/text.h"
#include "store/changes.h"
#include "store/search.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {
namespace {

struct Expected {
  const uint8_t* record;
  uint32_t priority;
  char16_t hint[2];
};

struct ReferenceOptions {
  bool merge = true;
  bool singleFirst = false;
};

int CharCount(std::span<const uint8_t> utf8) {
  int n = 0;
  for (uint8_t b : utf8) n += (b & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Following-code matching of key over a whole table, records in table order.
void ReferenceCollect(const InputContext& context, const store::CodeTable* table, store::Key key,
                      std::vector<Expected>* out) {
  if (table == nullptr) return;
  const SearchParams params = CurrentSearchParams(context);
  const uint32_t count = store::EntryCount(*table);
  for (uint32_t i = 0; i < count; ++i) {
    const auto entry = store::EntryAt(*table, i);
    if (!entry || entry->code.size() < key.size() ||
        !std::equal(key.begin(), key.end(), entry->code.begin())) {
      continue;
    }
    const uint32_t flags = entry->Flags();
    const bool favoured = (flags & (store::kCommonFlag | store::kPinnedFlag)) != 0;
    if (out->size() >= 2000 || (out->size() >= 500 && !favoured)) continue;
    uint32_t priority = entry->code.size() == key.size() ? kPriorityExact : kPriorityFollowing;
    if (priority == kPriorityFollowing && store::CategoryOf(flags) == store::kCategoryAuxiliary &&
        key.size() <= 2) {
      continue;
    }
    if (!AdmitsEntry(params, flags)) continue;
    if (flags & store::kPinnedFlag) {
      priority = (CharCount(entry->phrase) == 1 && entry->phrase.size() == 3 ? kPriorityPinnedSingle
                                                                             : kPriorityPinned) +
                 (priority & 0xFF);
    }
    Expected e{entry->record, priority, {0, 0}};
    if (entry->code.size() > key.size()) e.hint[0] = entry->code[key.size()];
    if (entry->code.size() > key.size() + 1) e.hint[1] = entry->code[key.size() + 1];
    out->push_back(e);
  }
}

std::span<const uint8_t> PhraseOf(const uint8_t* record) {
  return {record + 5 + record[4] + 1, record[5 + record[4]]};
}
uint32_t FlagsOf(const uint8_t* record) { return store::LoadU32(record); }

std::vector<Expected> Reference(const InputContext& context, std::u16string_view code,
                                const ReferenceOptions& options) {
  std::string bytes(code.begin(), code.end());
  const store::Key key(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::vector<Expected> all;
  ReferenceCollect(context, MainTable(context), key, &all);
  ReferenceCollect(context, TempTable(context), key, &all);
  if (options.merge) {
    std::vector<Expected> kept;
    for (const Expected& e : all) {
      auto same = std::find_if(kept.begin(), kept.end(), [&](const Expected& k) {
        const auto a = PhraseOf(k.record), b = PhraseOf(e.record);
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
      });
      if (same == kept.end()) {
        kept.push_back(e);
        continue;
      }
      const uint32_t fe = FlagsOf(e.record) & 0xFFFFF, fs = FlagsOf(same->record) & 0xFFFFF;
      if (e.priority > same->priority ||
          (e.priority == same->priority && (fe > fs || (fe == fs && e.record < same->record)))) {
        *same = e;
      }
    }
    all = kept;
  }
  std::stable_sort(all.begin(), all.end(), [&](const Expected& a, const Expected& b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    if (options.singleFirst) {
      const int ca = CharCount(PhraseOf(a.record)), cb = CharCount(PhraseOf(b.record));
      if (ca != cb) return ca < cb;
    }
    const uint32_t fa = FlagsOf(a.record) & 0x4000FFFF, fb = FlagsOf(b.record) & 0x4000FFFF;
    if (fa != fb) return fa > fb;
    return a.record < b.record;
  });
  return all;
}

class CandidateOrderTest : public EngineTest {
 protected:
  // Codes over a b c d of one to four letters; words from a small pool so that the same word
  // stands under many codes; half the entries common, a few pinned or deleted, some auxiliary.
  void WriteRandomTable(int records, uint32_t seed) {
    std::mt19937 rng{seed};
    std::vector<store::RecordBytes> out;
    const char16_t pool[] = u"的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年";
    for (int i = 0; i < records; ++i) {
      std::u16string code;
      const int length = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < length; ++k) code += static_cast<char16_t>(u'a' + rng() % 4);
      std::u16string phrase;
      const int chars = 1 + static_cast<int>(rng() % 3);
      for (int k = 0; k < chars; ++k) phrase += pool[rng() % (std::size(pool) - 1)];
      uint32_t flags = rng() % 64;  // few order values: ties decided by position
      if (rng() % 2) flags |= store::kCommonFlag;
      if (rng() % 50 == 0) flags |= store::kPinnedFlag;
      if (rng() % 30 == 0) flags |= store::kDeletedFlag;
      const uint32_t roll = rng() % 20;
      flags |= Category(roll == 0 ? uint32_t{store::kCategoryAuxiliary} : roll < 10 ? 1u : 0u);
      out.push_back(test::EntryRecord(code, phrase, flags));
    }
    WriteData(out);
  }

  std::vector<std::u16string> Codes() const {
    std::vector<std::u16string> codes;
    for (char16_t a = u'a'; a <= u'd'; ++a) {
      codes.push_back({a});
      for (char16_t b = u'a'; b <= u'd'; ++b) {
        codes.push_back({a, b});
        for (char16_t c = u'a'; c <= u'd'; ++c) codes.push_back({a, b, c});
      }
    }
    return codes;
  }

  // Searches code and compares the count and every page, turned forward to the end.
  void ExpectLikeReference(std::u16string_view code, const ReferenceOptions& options) {
    SCOPED_TRACE(platform::Utf16ToUtf8(code));
    SetCode(code);
    const std::vector<Expected> want = Reference(C(), code, options);
    ASSERT_EQ(C().candidates.count, static_cast<int>(want.size()));
    size_t at = 0;
    if (want.empty()) return;
    do {
      const CandidateList& list = C().candidates;
      for (int slot = 1; slot <= list.onPage; ++slot) {
        const Candidate* c = PageSlotCandidate(C(), slot);
        ASSERT_NE(c, nullptr);
        ASSERT_LT(at, want.size());
        EXPECT_EQ(c->record, want[at].record) << "candidate " << at;
        EXPECT_EQ(c->priority, want[at].priority) << "candidate " << at;
        EXPECT_EQ(c->hint[0], want[at].hint[0]) << "candidate " << at;
        EXPECT_EQ(c->hint[1], want[at].hint[1]) << "candidate " << at;
        ++at;
      }
    } while (NextPage(C()));
    EXPECT_EQ(at, want.size());
  }

  // Twice: the second time short codes come from kept results, their later pages searched again.
  void ExpectAllCodesLikeReference(const ReferenceOptions& options = {}) {
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& code : Codes()) ExpectLikeReference(code, options);
    }
  }
};

TEST_F(CandidateOrderTest, EveryPageOfEveryPrefixMatchesAFullOrdering) {
  WriteRandomTable(16000, 7);
  Open();
  ExpectAllCodesLikeReference();
}

TEST_F(CandidateOrderTest, WithoutMergingAndWithSingleCharactersFirst) {
  WriteRandomTable(16000, 11);
  Open();
  SetFeature(lo::features::kHideSameWordOtherCodes, false);
  ExpectAllCodesLikeReference({.merge = false});
  // The window of one letter holds more than the caps take.
  SetCode(u"a");
  EXPECT_EQ(C().candidates.count, 2000);
  SetFeature(lo::features::kHideSameWordOtherCodes, true);
  Ime().Set(settings::ime_field::kListOptions, Ime().View().Get(settings::ime_field::kListOptions) |
                                                   lo::list_options::kSingleCharsFirst);
  ExpectAllCodesLikeReference({.merge = true, .singleFirst = true});
}

TEST_F(CandidateOrderTest, PagesTurnedBackAndForthKeepTheOrder) {
  WriteRandomTable(8000, 5);
  Open();
  SetCode(u"a");
  std::vector<const uint8_t*> forward;
  do {
    for (int slot = 1; slot <= C().candidates.onPage; ++slot) {
      forward.push_back(PageSlotCandidate(C(), slot)->record);
    }
  } while (NextPage(C()));
  ASSERT_GT(forward.size(), 500u);
  // Back to the front: each page again holds what it held going forward.
  size_t end = forward.size();
  while (PrevPage(C())) {
    const CandidateList& list = C().candidates;
    ASSERT_LE(static_cast<size_t>(list.pageFirst + list.onPage), end);
    for (int slot = 1; slot <= list.onPage; ++slot) {
      EXPECT_EQ(PageSlotCandidate(C(), slot)->record,
                forward[static_cast<size_t>(list.pageFirst + slot - 1)]);
    }
    end = static_cast<size_t>(list.pageFirst);
  }
  EXPECT_EQ(C().candidates.pageFirst, 0);
}

// Four-letter codes start from the remembered three-byte ranges, and the checks whether a code
// is continued start from a lower bound inside them: both against a walk over the whole table.
TEST_F(CandidateOrderTest, LongerCodesAndContinuationChecksMatchAWholeTableWalk) {
  WriteRandomTable(16000, 13);
  Open();
  auto bruteForce = [&](store::Key key, bool longer) {
    const store::CodeTable& table = *MainTable(C());
    const SearchParams params = CurrentSearchParams(C());
    for (uint32_t i = 0; i < store::EntryCount(table); ++i) {
      const auto entry = store::EntryAt(table, i);
      if (!entry || entry->code.size() < key.size() ||
          !std::equal(key.begin(), key.end(), entry->code.begin()) ||
          (longer && entry->code.size() == key.size())) {
        continue;
      }
      if (AdmitsEntry(params, entry->Flags())) return true;
    }
    return false;
  };
  for (int round = 0; round < 2; ++round) {  // the second time every range is a remembered one
    for (const auto& shorter : Codes()) {
      for (char16_t last = u'a'; last <= u'e'; ++last) {
        std::u16string code = shorter + last;
        SCOPED_TRACE(platform::Utf16ToUtf8(code));
        const std::string bytes(code.begin(), code.end());
        const store::Key key(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(AnyEntryWithPrefix(C(), key), bruteForce(key, false));
        EXPECT_EQ(AnyLongerEntry(C(), key, nullptr), bruteForce(key, true));
        if (code.size() == 4 && last != u'e') ExpectLikeReference(code, {});
      }
    }
  }
}

// Another process changes main.kmg in place or grows it; the next search sees it.
TEST_F(CandidateOrderTest, ChangesThroughAnotherHandleAreSeenAtTheNextKey) {
  WriteRandomTable(16000, 3);
  Open();
  ExpectLikeReference(u"a", {});
  auto other = store::OpenTable(DataFolder() / "main.kmg");
  ASSERT_NE(other, nullptr);
  const uint8_t letterA[] = {'a'};
  const store::Range range = store::FindPrefix(*other, store::Key(letterA, 1));
  std::mt19937 rng{99};
  auto someEntry = [&] {
    const uint32_t i = range.first + rng() % (range.end - range.first);
    return *store::EntryAt(*other, i);
  };
  // Half the changes hit a candidate of the first page shown, where a kept page would show.
  auto shownEntry = [&](int slot) -> std::optional<store::CodeEntry> {
    const Candidate* c = PageSlotCandidate(C(), slot);
    if (c == nullptr || c->kind != kKindMain) return std::nullopt;
    const auto offset = static_cast<uint32_t>(c->record - C().resources->store.main->view);
    return store::EntryAtOffset(*other, offset);
  };
  for (int round = 0; round < 40; ++round) {
    SetCode(round % 3 == 0 ? u"ab" : u"a");
    const auto shown = shownEntry(1 + static_cast<int>(rng() % 5));
    const store::CodeEntry entry = (round / 4) % 2 && shown ? *shown : someEntry();
    const uint32_t flags = entry.Flags();
    switch (round % 4) {
      case 0:  // pinned or unpinned, far behind the first 500
        store::SetEntryFlags(*other, entry, flags ^ store::kPinnedFlag);
        break;
      case 1:  // the common mark given or taken
        store::SetEntryFlags(*other, entry, flags ^ store::kCommonFlag);
        break;
      case 2:
        store::SetEntryDeleted(*other, entry, !(flags & store::kDeletedFlag));
        break;
      case 3:
        store::SetEntryOrder(*other, entry, rng() % 2 ? 0 : 0xFFFF);
        break;
    }
    ExpectLikeReference(u"a", {});
    ExpectLikeReference(u"ab", {});
  }
  // Temporary words, written through another handle on temp.kmg, join the same lists.
  auto temp = store::OpenTable(DataFolder() / "temp.kmg");
  ASSERT_NE(temp, nullptr);
  for (const char16_t* phrase : {u"临", u"时", u"的"}) {
    const auto record = store::MakeEntry(u"ab", phrase);
    ASSERT_TRUE(record.has_value());
    ASSERT_TRUE(store::AddTempEntry(*temp, *record));
    ExpectLikeReference(u"a", {});
    ExpectLikeReference(u"ab", {});
  }
  // A new word: the other handle grows the file; this context remaps as a host does when it
  // becomes active, and the word is found.
  ASSERT_EQ(store::AddEntry(*other, u"ab#固", u"新"), store::AddResult::Added);
  ASSERT_TRUE(store::RefreshTable(*C().resources->store.main));
  ExpectLikeReference(u"a", {});
  ExpectLikeReference(u"ab", {});
  ASSERT_EQ(store::AddEntry(*other, u"abc", u"词"), store::AddResult::Added);
  ASSERT_TRUE(store::RefreshTable(*C().resources->store.main));
  ExpectLikeReference(u"a", {});
  ExpectLikeReference(u"abc", {});
}

// A kept result stays in use when flags change only where its search read none, and is checked
// again against the flags it read when any changed: flag changes through another handle, each
// followed by both kept keys, on records outside the prefix, behind the first page inside the
// first cap, and past the cap among the common entries (where a deletion changes the count).
TEST_F(CandidateOrderTest, FlagChangesElsewhereAndBehindTheFirstPageAreSeen) {
  WriteRandomTable(16000, 11);
  Open();
  ExpectLikeReference(u"a", {});
  ExpectLikeReference(u"ab", {});
  auto other = store::OpenTable(DataFolder() / "main.kmg");
  ASSERT_NE(other, nullptr);
  const uint8_t ab[] = {'a', 'b'};
  const uint8_t letterC[] = {'c'};
  const store::Range range = store::FindPrefix(*other, store::Key(ab, 2));
  const store::Range c = store::FindPrefix(*other, store::Key(letterC, 1));
  ASSERT_GT(range.Size(), 650u);
  auto at = [&](uint32_t i) { return *store::EntryAt(*other, i); };
  // Common entries far behind the first 500 of the range.
  std::vector<uint32_t> favoured;
  for (uint32_t i = range.first + 560; i < range.end && favoured.size() < 3; i += 7) {
    const uint32_t flags = at(i).Flags();
    if ((flags & store::kCommonFlag) && !(flags & (store::kDeletedFlag | store::kPinnedFlag))) {
      favoured.push_back(i);
    }
  }
  ASSERT_EQ(favoured.size(), 3u);
  enum Change { Order, Delete, Pin };
  const struct {
    const char* what;
    uint32_t index;
    Change change;
    uint32_t order;
  } cases[] = {
      {"outside the prefix", c.first + 5, Order, 0xFFFF},
      {"behind the first page", range.first + 40, Order, 0xFFFF},
      {"inside the first cap", range.first + 300, Delete, 0},
      {"the same again", range.first + 300, Delete, 0},
      {"past the cap, deleted", favoured[0], Delete, 0},
      {"past the cap, back", favoured[0], Delete, 0},
      {"past the cap, pinned", favoured[1], Pin, 0},
      {"past the cap, highest", favoured[2], Order, 0xFFFF},
  };
  for (const auto& change : cases) {
    SCOPED_TRACE(change.what);
    const store::CodeEntry entry = at(change.index);
    if (change.change == Order) {
      ASSERT_TRUE(store::SetEntryOrder(*other, entry, change.order));
    } else if (change.change == Delete) {
      ASSERT_TRUE(store::SetEntryDeleted(*other, entry, !(entry.Flags() & store::kDeletedFlag)));
    } else {
      ASSERT_TRUE(store::SetEntryFlags(*other, entry, entry.Flags() | store::kPinnedFlag));
    }
    ExpectLikeReference(u"ab", {});
    ExpectLikeReference(u"a", {});
    ExpectLikeReference(u"ab", {});
  }
}

// Temporary words written through another handle join kept one- and two-letter results: new
// words (whose count and order join what main.kmg gave), words that main.kmg's candidates hold
// as well (merged with them), words taken out again, and all of that after an order value of
// main.kmg changed too.
TEST_F(CandidateOrderTest, TemporaryWordsJoinAKeptResult) {
  // Tables whose range of a gives main.kmg's candidates below the first cap, between the caps
  // (where only pinned temporary words are taken) and at the second cap (where none is).
  for (const int records : {1600, 3000, 16000}) {
    SCOPED_TRACE(records);
    context.reset();
    WriteRandomTable(records, 5);
    Open();
    ExpectLikeReference(u"a", {});
    auto temp = store::OpenTable(DataFolder() / "temp.kmg");
    auto main = store::OpenTable(DataFolder() / "main.kmg");
    ASSERT_NE(temp, nullptr);
    ASSERT_NE(main, nullptr);
    ExpectLikeReference(u"ab", {});
    // Words main.kmg shows first for a and for ab, to come again under other codes.
    auto firstWord = [&](std::u16string_view code) {
      SetCode(code);
      const Candidate* shown = PageSlotCandidate(C(), 1);
      if (shown == nullptr) return std::u16string();
      const auto word = CandidateWord(*shown);
      return platform::Utf8ToUtf16({reinterpret_cast<const char*>(word.data()), word.size()});
    };
    const std::u16string sameWord = firstWord(u"a");
    const std::u16string sameWordAb = firstWord(u"ab");
    ASSERT_FALSE(sameWord.empty());
    ASSERT_FALSE(sameWordAb.empty());
    const struct {
      const char16_t* code;
      std::u16string phrase;
    } words[] = {
        {u"ab", u"临时新词"},      {u"a#固", u"临时词语"},    {u"acd", u"又一个新词"},
        {u"ad#固", sameWord},      {u"b", u"别处的词"},       {u"aa", u"临时新词"},
        {u"ac#固", u"固顶的新词"}, {u"a", sameWord},          {u"abd#固", sameWordAb},
        {u"abc", u"两字头新词"},   {u"ab#固", u"固顶新词二"},
    };
    for (const auto& w : words) {
      SCOPED_TRACE(platform::Utf16ToUtf8(w.phrase));
      const auto record = store::MakeEntry(w.code, w.phrase);
      ASSERT_TRUE(record.has_value());
      ASSERT_TRUE(store::AddTempEntry(*temp, *record));
      for (const char16_t* code : {u"a", u"ab", u"a", u"ab"}) ExpectLikeReference(code, {});
    }
    const uint8_t letterA[] = {'a'};
    const store::Range range = store::FindPrefix(*main, store::Key(letterA, 1));
    ASSERT_TRUE(store::SetEntryOrder(*main, *store::EntryAt(*main, range.first + 3), 0xFFFF));
    ASSERT_TRUE(store::RemoveEntryAt(*temp, 0));
    ExpectLikeReference(u"a", {});
    ExpectLikeReference(u"ab", {});
    while (store::HeaderCount(*temp) > 0) {
      ASSERT_TRUE(store::RemoveEntryAt(*temp, store::HeaderCount(*temp) - 1));
      ExpectLikeReference(u"a", {});
      ExpectLikeReference(u"ab", {});
    }
  }
}

// Words read in one load and masked must hash as the byte-wise hash does (the merge compares
// hashes of candidates read both ways), at every length the short form takes.
TEST(WordHashTest, ShortWordsHashAsWholeWordsDo) {
  std::mt19937 rng{16};
  for (size_t size = 0; size <= 16; ++size) {
    for (int round = 0; round < 8; ++round) {
      uint8_t bytes[32];
      for (auto& b : bytes) b = static_cast<uint8_t>(rng());
      EXPECT_EQ(ShortWordHash(bytes, size), WordHash({bytes, size})) << "size " << size;
    }
  }
}

}  // namespace
}  // namespace kal::engine::test
