// The display text of page slots read from an engine context, including the trailer form of
// category-5 and guide-special candidates.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/input_context.h"
#include "ui/candidate_window/candidate_window.h"

namespace kal::ui::test {
namespace {

// An entry record: flags, code length, code, phrase length, phrase.
std::vector<uint8_t> Record(uint32_t category, std::vector<uint8_t> phrase) {
  std::vector<uint8_t> r;
  // The category sits in the top byte of the flags, which are then written lowest byte first.
  const uint32_t flags = category << 24;
  for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(flags >> (8 * i)));
  r.push_back(2);
  r.push_back('a');
  r.push_back('b');
  // The length is a single byte, so a phrase may hold at most 255 bytes.
  r.push_back(static_cast<uint8_t>(phrase.size()));
  r.insert(r.end(), phrase.begin(), phrase.end());
  return r;
}

TEST(CandidateSlotText, TrailerFormOnlyWhenThePhraseHoldsIt) {
  // The trailer is a zero byte, a letter and a number at the end of the phrase: 0, 'A', 7 puts
  // "^A7 " before the display text. It is read only for category 5 or the guide-special kind, and
  // only if the phrase is long enough; one byte or none leaves the plain text.
  struct Case {
    const char* name;
    uint8_t kind;
    uint32_t category;
    std::vector<uint8_t> phrase;
    std::u16string expected;
  } cases[] = {
      {"plain entry", engine::kKindMain, 1, {0xE5, 0xAD, 0x97}, u"字"},
      {"category 5 with trailer", engine::kKindMain, 5, {0xE5, 0xAD, 0x97, 0, 'A', 7}, u"^A7 字"},
      {"guide special", engine::kKindGuideSpecial, 0, {'x', 0, 'B', 42}, u"^B42 字"},
      {"category 5, one byte", engine::kKindMain, 5, {'Z'}, u"字"},
      {"category 5, empty phrase", engine::kKindMain, 5, {}, u"字"},
      {"guide special, one byte", engine::kKindGuideSpecial, 0, {'Z'}, u"字"},
  };
  auto context = std::make_unique<engine::InputContext>();
  for (const Case& c : cases) {
    // Must outlive the call below, since the candidate only points into it.
    const std::vector<uint8_t> record = Record(c.category, c.phrase);
    engine::CandidateList& list = context->candidates;
    list.count = 1;
    list.onPage = 1;
    engine::Candidate& candidate = list.entries[0];
    candidate.record = record.data();
    candidate.kind = c.kind;
    candidate.codeLength = 2;
    candidate.phraseLength = static_cast<uint8_t>(c.phrase.size());
    list.slots[0].candidate = 0;
    // The shown text comes from the slot, not the phrase, which is why a phrase of 'x' still shows
    // this character.
    list.slots[0].display[0] = u'字';
    list.slots[0].displayLength = 1;
    EXPECT_EQ(SlotDisplayText(*context, 0), c.expected) << c.name;
  }
  // The page holds one slot, so index 1 is past its end; that and a negative index give an empty
  // text.
  EXPECT_EQ(SlotDisplayText(*context, 1), u"");
  EXPECT_EQ(SlotDisplayText(*context, -1), u"");
}

}  // namespace
}  // namespace kal::ui::test
