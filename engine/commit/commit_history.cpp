/*
 * Turns a committed word and its packed code into a history entry, and moves entries between that
 * form and the fixed byte layout in the settings. MakeHistoryWord builds the word, AppendHistory
 * stores it through WriteHistoryEntry, and ReadHistory copies the stored entries out through
 * ReadHistoryEntry. Reader and writer both find the code grid through GridCell, so a layout change
 * must suit both.
 */
#include "engine/commit/commit_history.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/text/text_buffer.h"
#include "store/record_ops.h"
#include "store/table_layout.h"

namespace kal::engine {

namespace {

namespace ime = settings::layout::ime;
namespace rule = settings::layout::word_rule;

// Both indices count from 0 and one character's cells lie together: character 1, position 2 is at
// 74 + 2 * (1 * 8 + 2) = 94.
uint8_t* GridCell(uint8_t* entry, int character, int position) {
  return entry + kHistoryGridAt + 2 * (size_t(character) * kGridPositions + size_t(position));
}
const uint8_t* GridCell(const uint8_t* entry, int character, int position) {
  return entry + kHistoryGridAt + 2 * (size_t(character) * kGridPositions + size_t(position));
}

}  // namespace

HistoryWord MakeHistoryWord(std::span<const uint8_t> phrase, std::span<const uint8_t> code,
                            const std::vector<uint16_t>& terms) {
  HistoryWord word;
  // The length has to fit the entry's one-byte field, so a longer phrase is cut at 255 bytes.
  const int phraseLength = static_cast<int>(std::min<size_t>(phrase.size(), 255));
  word.phraseBytes = static_cast<uint8_t>(phraseLength);
  const int characters = CountUtf8Chars(phrase.data(), phraseLength);
  word.characters = static_cast<uint8_t>(std::min(characters, 255));
  word.textLength = DecodeUtf8(phrase.data(), phraseLength, word.text, kHistoryTextUnits);

  char16_t units[store::kMaxPackedBytes + 1];
  const int codeLength = static_cast<int>(store::UnpackCode(code, units, std::size(units)));
  if (characters == 1) {
    for (int k = 0; k < codeLength && k + 1 < kGridPositions; ++k) word.grid[0][k + 1] = units[k];
    return word;
  }
  int next = 0;
  for (const uint16_t term : terms) {
    if (next >= codeLength) break;
    const int e = (term >> rule::kCharShift) & rule::kCharMask;
    const int p = term & rule::kLetterMask;
    // Skipped before a unit is taken, so the next usable term gets that unit.
    if (e < 1 || e > kGridCharacters || (term & rule::kFlagF)) continue;
    const char16_t unit = units[next++];
    // A position out of range has still used up its unit, which keeps later terms matched to
    // theirs.
    if (p >= 1 && p <= kGridPositions - 1) word.grid[e - 1][p - 1] = unit;
  }
  return word;
}

HistoryWord ReadHistoryEntry(const uint8_t* entry) {
  HistoryWord word;
  word.phraseBytes = entry[kHistoryPhraseBytesAt];
  word.characters = entry[kHistoryCharactersAt];
  for (int k = 0; k < kHistoryTextUnits; ++k) {
    const char16_t unit = store::LoadU16(entry + kHistoryTextAt + 2 * size_t(k));
    if (unit == 0) break;
    word.text[k] = unit;
    word.textLength = k + 1;
  }
  for (int e = 0; e < kGridCharacters; ++e) {
    for (int p = 0; p < kGridPositions; ++p)
      word.grid[e][p] = store::LoadU16(GridCell(entry, e, p));
  }
  return word;
}

void WriteHistoryEntry(uint8_t* entry, const HistoryWord& word) {
  // Clearing first pads the text with the zeros at which ReadHistoryEntry stops, and wipes what an
  // earlier word left in the slot.
  std::memset(entry, 0, ime::kHistoryEntrySize);
  entry[kHistoryPhraseBytesAt] = word.phraseBytes;
  entry[kHistoryCharactersAt] = word.characters;
  for (int k = 0; k < word.textLength && k < kHistoryTextUnits; ++k) {
    store::StoreU16(entry + kHistoryTextAt + 2 * size_t(k), word.text[k]);
  }
  for (int e = 0; e < kGridCharacters; ++e) {
    for (int p = 0; p < kGridPositions; ++p)
      store::StoreU16(GridCell(entry, e, p), word.grid[e][p]);
  }
}

void AppendHistory(const settings::ImeGroupWriter& writer, const HistoryWord& word) {
  size_t count = writer.View().HistoryCount();
  if (count >= ime::kHistoryMax) {
    uint8_t* first = writer.HistoryEntry(0);
    // Source and destination overlap, hence memmove; the last slot is then free for the new word.
    std::memmove(first, first + ime::kHistoryEntrySize,
                 (ime::kHistoryMax - 1) * ime::kHistoryEntrySize);
    count = ime::kHistoryMax - 1;
  }
  WriteHistoryEntry(writer.HistoryEntry(count), word);
  writer.SetHistoryCount(count + 1);
}

std::vector<HistoryWord> ReadHistory(const settings::ImeGroup& group) {
  std::vector<HistoryWord> words;
  const size_t count = group.HistoryCount();
  words.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    // A null entry is skipped, so the result can be shorter than the count.
    if (const uint8_t* entry = group.HistoryEntry(k)) words.push_back(ReadHistoryEntry(entry));
  }
  return words;
}

}  // namespace kal::engine
