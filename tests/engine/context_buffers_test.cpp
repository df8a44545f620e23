// The context's fixed texts stay terminated and inside their capacity whatever they are asked.
#include "engine/context_buffers.h"

#include <gtest/gtest.h>

#include <string>

namespace kal::engine::test {
namespace {

// Checks that FixedText and CodeBuffer keep a terminated text inside their capacity when given too
// much text, a negative count or a caret out of range. ExpectSound holds the shared rule: the
// length lies in 0 to N and the unit at that length is 0, so the array needs room for N + 1 units.
// Its length checks are ASSERTs and come first, because they guard the index read after them.
template <int N>
void ExpectSound(const FixedText<N>& text) {
  ASSERT_GE(text.length, 0);
  ASSERT_LE(text.length, N);
  EXPECT_EQ(text.units[text.length], 0);
}

TEST(FixedText, AssignAndAppendCutAtTheCapacity) {
  FixedText<4> text;
  EXPECT_EQ(text.Assign(u"abcdef"), 4);
  EXPECT_EQ(text.View(), u"abcd");
  ExpectSound(text);
  text.Assign(u"ab");
  // Append returns what it stored, not what it was given: after "ab" two of the three units fit in
  // 4.
  EXPECT_EQ(text.Append(u"xyz"), 2);
  EXPECT_EQ(text.View(), u"abxy");
  EXPECT_EQ(text.Append(u"q"), 0);
  ExpectSound(text);
  EXPECT_EQ(text.Assign(u"zz", -3), 0);  // a negative count is nothing
  EXPECT_TRUE(text.Empty());
  text.SetLength(99);
  ExpectSound(text);
  EXPECT_EQ(text.length, 4);
}

TEST(CodeBuffer, EditsKeepTheCaretInsideTheCode) {
  struct Case {
    const char* what;
    std::u16string start;
    int caret;
    void (*edit)(CodeBuffer&);
    std::u16string code;
    int caretAfter;
  };
  const Case cases[] = {
      {"insert at the caret", u"ac", 1, [](CodeBuffer& b) { b.Insert(u'b'); }, u"abc", 2},
      {"insert with a caret past the end", u"ab", 9, [](CodeBuffer& b) { b.Insert(u'c'); }, u"abc",
       3},
      {"insert nothing", u"ab", 1, [](CodeBuffer& b) { b.Insert(0); }, u"ab", 1},
      {"backspace", u"abc", 2, [](CodeBuffer& b) { b.EraseBefore(); }, u"ac", 1},
      {"backspace at the start", u"abc", 0, [](CodeBuffer& b) { b.EraseBefore(); }, u"abc", 0},
      {"delete", u"abc", 1, [](CodeBuffer& b) { b.EraseAfter(); }, u"ac", 1},
      {"delete at the end", u"abc", 3, [](CodeBuffer& b) { b.EraseAfter(); }, u"abc", 3},
      {"caret clamped", u"abc", 0, [](CodeBuffer& b) { b.SetCaret(7); }, u"abc", 3},
      {"keep from the caret", u"abcd", 1, [](CodeBuffer& b) { b.KeepFromCaret(); }, u"bcd", 3},
      {"replace clamps the caret", u"x", 0, [](CodeBuffer& b) { b.Replace(u"ab", 5); }, u"ab", 2},
      {"clear", u"abc", 2, [](CodeBuffer& b) { b.Clear(); }, u"", 0},
  };
  for (const Case& c : cases) {
    CodeBuffer code;
    code.Assign(c.start);
    // Written directly, without the clamping of SetCaret, so that a caret of 9 in a code of two
    // units really reaches the edit; Insert then puts it at 3, the new end.
    code.cursor = c.caret;
    c.edit(code);
    EXPECT_EQ(std::u16string(code.View()), c.code) << c.what;
    EXPECT_EQ(code.cursor, c.caretAfter) << c.what;
    ExpectSound(code);
  }
}

TEST(CodeBuffer, FullCodeRefusesMore) {
  CodeBuffer code;
  for (int i = 0; i < kMaxCodeUnits; ++i) ASSERT_TRUE(code.Insert(u'a'));
  EXPECT_FALSE(code.Insert(u'b'));
  EXPECT_EQ(code.length, kMaxCodeUnits);
  ExpectSound(code);
  // Both the 300 units and the caret of 300 are cut to the capacity.
  code.Replace(std::u16string(300, u'z'), 300);
  EXPECT_EQ(code.length, kMaxCodeUnits);
  EXPECT_EQ(code.cursor, kMaxCodeUnits);
  ExpectSound(code);
}

}  // namespace
}  // namespace kal::engine::test
