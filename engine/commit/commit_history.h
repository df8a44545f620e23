// The commit history: the last 16 committed words with the code units each of their characters
// was typed with, kept in the IME settings of config.ksc (shared by every context, kept across
// restarts). Temporary words are built from it.
//
// One 330-byte entry:
//   0   u8        phrase length in UTF-8 bytes
//   1   u8        number of characters (code points)
//   2   u16[36]   the word, zero-padded (not terminated when it fills all 36 units)
//   74  u16[16][8] code grid: character e (1..16), position p (1..8) at [e - 1][p - 1];
//                 position 1 is the character's pinyin initial, 2.. the units of its own code
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "settings/settings_groups.h"

namespace kal::engine {

inline constexpr size_t kHistoryPhraseBytesAt = 0;
inline constexpr size_t kHistoryCharactersAt = 1;
inline constexpr size_t kHistoryTextAt = 2;
inline constexpr int kHistoryTextUnits = 36;
inline constexpr size_t kHistoryGridAt = kHistoryTextAt + 2 * kHistoryTextUnits;  // 74
inline constexpr int kGridCharacters = 16;
inline constexpr int kGridPositions = 8;
static_assert(kHistoryGridAt + 2 * kGridCharacters * kGridPositions ==
              settings::layout::ime::kHistoryEntrySize);

// Longest phrase that joins the history.
inline constexpr size_t kHistoryMaxPhraseBytes = 48;

struct HistoryWord {
  uint8_t phraseBytes = 0;
  uint8_t characters = 0;
  char16_t text[kHistoryTextUnits] = {};
  int textLength = 0;  // units before the first zero
  char16_t grid[kGridCharacters][kGridPositions] = {};
};

// The entry for a committed word: its text, and its unpacked code handed out over the grid. A
// one-character word's code fills positions 2.. of its character (position 1 stays empty); a
// longer word's code units go in order to the terms of the word-building rule for its length,
// passing over terms with a character above 16 or the flag "F"; positions above 7 are dropped.
HistoryWord MakeHistoryWord(std::span<const uint8_t> phrase, std::span<const uint8_t> code,
                            const std::vector<uint16_t>& rule);

HistoryWord ReadHistoryEntry(const uint8_t* entry);
void WriteHistoryEntry(uint8_t* entry, const HistoryWord& word);

// Appends the word; with 16 entries present the oldest is dropped and the others move down.
void AppendHistory(const settings::ImeGroupWriter& ime, const HistoryWord& word);
// The entries, oldest first (a copy: other contexts write the same entries).
std::vector<HistoryWord> ReadHistory(const settings::ImeGroup& ime);

}  // namespace kal::engine
