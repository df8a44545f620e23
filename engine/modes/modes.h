// The modes beside the code tables: association, English lookup, temporary English, smart
// association and the soft keyboard's layout. The guide mode has its own header beside this one.
//
// - Association: after a commit, the words of sysl.kmg that continue the committed text.
// - English: words of engl.kmg that start with the typed letters (English and temporary English).
// - Temporary English: a code that starts with the lead "临时英文引导字符" is an English word, or a
//   number offered in Chinese numerals, amounts, dates and symbol forms.
// - Smart association: the follow lists of yindaoku.kmg selected by the last commits add their
//   words to every normal search.
#pragma once

#include <cstdint>

#include "engine/modes/soft_keyboard_layouts.h"

namespace kal::engine {

struct InputContext;
enum class SearchOutcome : int;

inline constexpr int kNumberFormSlots = 11;
// A word record (flags, length, word) for each number form: kind 20 candidates point here.
inline constexpr int kNumberFormRecordBytes = 4 + 1 + 250;

struct AssociationState {
  // UTF-8 of the last committed text: the key of association lookups and the prefix that the page
  // builder skips in the code field of association words.
  uint8_t key[256] = {};
  int keyLength = 0;
  // The English search key of temporary English (cleared by ResetComposition).
  char16_t englishKey[129] = {};
  int englishKeyLength = 0;
  // Whether the code after the temporary-English lead is a number (letters a..j then select a
  // form). Recomputed by every temporary-English search.
  bool numberTyped = false;
  uint8_t formRecords[kNumberFormSlots][kNumberFormRecordBytes] = {};
};

// After a commit: resets the composition and fills the list with the association words of the
// association key, ordered, first page built, mode bit 29 set when any was found. Returns how many
// were found (0 when the setting is off, sysl.kmg is absent, the key is empty or the context is
// in English or temporary English).
int AssociateAfterCommit(InputContext& context);

// Fills the list from engl.kmg with the words that start with the typed code (lower-case pass,
// then upper-case pass), orders it and rebuilds the composition. Returns Normal.
SearchOutcome EnglishLookup(InputContext& context);

// The temporary-English part of a search whose code starts with the lead "临时英文引导字符".
// Returns true when it ended the search (outcome in *outcome): an English word lookup (mode bit
// 9), the number forms (mode bit 7), or a form selected by a letter a..j (CommitUnique). False
// when the code is the lead alone.
bool TemporaryEnglishSearch(InputContext& context, SearchOutcome* outcome);

// Classification (a KeyClass value) of the pending key in English or temporary English mode.
// May replace the pending action by a commit action (space, digits).
int EnglishKeyClass(InputContext& context);

// Smart association. LoadFollowLists runs at every commit of text: it selects the follow lists of
// the committed text and the recent history, writing each list's weight into the guide library.
// AddSmartAssociation adds, at the start of a normal search, the follow words whose code starts
// with key.
void LoadFollowLists(InputContext& context, const char16_t* text, int length);
void AddSmartAssociation(InputContext& context, const uint8_t* key, int keyLength);

// The code starts with the temporary-English lead key.
bool CodeStartsWithEnglishLead(const InputContext& context);
// Whether the code starts with the temporary-English lead or temporary English is on.
bool InTemporaryEnglishCode(const InputContext& context);

// Where the English word starts in the code: after a leading query key in English mode, after
// the lead key in temporary English; 0 otherwise.
int EnglishWordStart(const InputContext& context);
// In English or temporary English mode: whether the host takes the pending key.
bool TakesKeyInEnglish(const InputContext& context);

// The engine's side of the soft keyboard: which layout is active. The window itself belongs to
// the user interface, which follows mode bit 5 and the layout number when told WindowsChanged.
// Layout n (1..13) switches the soft keyboard on; any other n switches it off. Without the
// explicit flag, 0 (or a negative n) toggles: off when on, else the host's last layout used.
void SetSoftKeyboardLayout(InputContext& context, int layout, bool explicitFlag);

}  // namespace kal::engine
