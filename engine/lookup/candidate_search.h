// The pieces of a search: the two search keys, the per-search parameters, admission by scheme and
// scope, match priorities and one table's contribution to the candidate list.
//
// Everything a single search changes for itself (query key off, a temporary scheme or scope for a
// lead key, following codes off) lives in SearchParams, a local value: the shared settings file is
// only read, never written, by a search.
#pragma once

#include <cstdint>

#include "engine/input_context.h"
#include "store/record_ops.h"
#include "store/table_layout.h"

namespace kal::engine {

struct InputContext;

inline constexpr uint8_t kWildcardByte = 0x02;
inline constexpr int kMaxKeyBytes = 129;

struct SearchParams {
  // Admission.
  bool schemeMain = true;         // the scheme contains 主
  bool schemeAux = false;         // the scheme contains 辅
  bool secondaryMixed = false;    // "检索次显码表"
  bool secondaryOnly = false;     // scope 次 (mode bit 6, or an empty-result fallback)
  bool secondaryOnEmpty = false;  // "空码时检索次显码表"
  // Matching.
  bool queryMode = false;              // wildcard matching of 0x02 bytes
  bool followingCodes = false;         // codes that continue the key are matches too
  bool nextCodeOnlyWhenEmpty = false;  // "仅在空码时显示后续编码"
  bool queryFirstKey = false;          // "开启首键查询"
  bool querySingleChars = false;       // "查询输入只查单字"
  uint8_t queryKeySlot = 0;            // 0 when off
  uint8_t showWordCodeLength = 0;      // "显示码表词语码长"
  int guideMode = 0;
  bool useKeyRoots = false;  // "使用键位字根表": hints shown through the key-root table
  int hintPosition = 0;      // code unit of the entry where the hint starts
};

// The parameters the shared settings and the context's modes give right now.
SearchParams CurrentSearchParams(const InputContext& context);

struct SearchKeys {
  uint8_t cursorKey[kMaxKeyBytes + 1] = {};
  int cursorLength = 0;
  uint8_t fullKey[kMaxKeyBytes + 1] = {};
  int fullLength = 0;
  bool fullHasWildcard = false;
  bool leadRemoved = false;
};

// Packs one code unit for a search key: printable ASCII as itself, a keypad unit U+FF0A..U+FF19
// as 0x0A..0x19; 0 for anything else.
uint8_t SearchKeyByte(char16_t unit);

// Builds the cursor key and the full key from the code buffer. False when the code holds a unit
// that a search key cannot carry (such a code has no search). In guide mode the full key is the
// cursor key (the part before the cursor is searched on its own); behind a guide position it
// starts there.
bool BuildSearchKeys(const InputContext& context, SearchKeys* keys);

// Admission of an entry with these flags.
bool AdmitsEntry(const SearchParams& params, uint32_t flags);

// Match priority of an entry against key (0: refused). Pinned entries are not raised here.
int MatchPriority(const SearchParams& params, store::Key key, const store::CodeEntry& entry);

// Adds one table's matches for key. prefix selects the following-code range. Returns the number
// of candidates added.
int SearchTable(InputContext& context, const SearchParams& params, const store::CodeTable* table,
                store::Key key, bool prefix, uint8_t kind);

// Appends a candidate unless 3000 are collected; false when the list is full.
bool AddCandidate(InputContext& context, const Candidate& candidate);

// The index of the first record whose code is not below key, over the whole table.
uint32_t CodeLowerBound(const store::CodeTable& table, store::Key key);

// Whether an admitted entry of main.kmg has a code that starts with key.
bool AnyEntryWithPrefix(const InputContext& context, store::Key key);
bool AnyEntryWithPrefix(const InputContext& context, const SearchParams& params, store::Key key);
// Whether an admitted entry of main.kmg has a code that starts with key and is longer, not
// counting the record exceptRecord (may be null).
bool AnyLongerEntry(const InputContext& context, store::Key key, const uint8_t* exceptRecord);

}  // namespace kal::engine
