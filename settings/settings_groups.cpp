/*
 * Typed access to a block of settings bytes at fixed offsets: each group class turns a slot, index
 * or length into a byte offset from p_ and loads or stores there, keeping no decoded copy. Readers
 * answer an out-of-range index with an empty, zero or null result, and writers ignore it, so the
 * table bounds are enforced here and not left to callers. Counts are limited to their table's
 * capacity on both read and write. Counts and entries are written separately, so a caller that
 * fills a table must also set its count. Writer methods are const because they change the bytes p_
 * points to, not the writer object.
 */
#include "settings/settings_groups.h"

#include <algorithm>
#include <cstring>

#include "settings/field_access.h"

namespace kal::settings {

namespace L = layout;

namespace {

// The offset helpers do no range checks; each caller compares the index with the table's count
// first.
size_t PunctOffset(size_t slot) { return L::ime::kPunctTable + slot * L::ime::kPunctEntrySize; }
size_t KeyRootOffset(size_t slot) {
  // Text capacities are counted in UTF-16 units, hence the factor of 2 to get bytes.
  return L::ime::kKeyRootTable + slot * L::ime::kKeyRootChars * 2;
}
// The length is itself the row number, so length 0 has a row too.
size_t WordRuleOffset(size_t length) { return L::kme::kWordRules + length * L::kme::kWordRuleSize; }
size_t ComboOffset(size_t index) { return L::kme::kCombos + index * L::kme::kComboSize; }
size_t PrefixOffset(size_t index) {
  return L::skin::kVerticalPrefixes + index * L::skin::kVerticalPrefixChars * 2;
}
size_t CategoryNameOffset(size_t category) {
  return L::soft::kCategoryNames + category * L::soft::kCategoryNameChars * 2;
}

// Bits outside the mask keep their value: 0x05 with bits 0x04 becomes 0x01 when off and stays 0x05
// when on.
uint32_t WithBits(uint32_t value, uint32_t bits, bool on) {
  return on ? value | bits : value & ~bits;
}

}  // namespace

// ---- ImeGroup --------------------------------------------------------------------------------

uint32_t ImeGroup::SchemeBits(const SearchOverrides& overrides) const {
  // An override replaces the stored scheme bits rather than merging with them. It is masked the
  // same way, so no other option bit can leak into the result.
  if (overrides.schemeBits) return *overrides.schemeBits & L::options::kSchemeMask;
  return Get(ime_field::kOptions) & L::options::kSchemeMask;
}

bool ImeGroup::SearchesSecondary(const SearchOverrides& overrides) const {
  // Testing for presence first lets an override of false win over a stored true.
  if (overrides.searchSecondary) return *overrides.searchSecondary;
  return Has(ime_field::kOptions, L::options::kSearchSecondary);
}

// The kind decides which fields are read: a pair fills first and second, any other kind except
// none fills text. Fields that don't belong to the kind stay at their defaults, as does the whole
// entry when the slot is out of range.
PunctEntry ImeGroup::Punct(size_t slot) const {
  PunctEntry entry;
  if (slot >= L::ime::kPunctEntryCount) return entry;
  const size_t at = PunctOffset(slot);
  entry.kind = LoadU16(p_, at + L::ime::kPunctKind);
  if (entry.kind == L::ime::kPunctPair) {
    entry.first = LoadText(p_, at + L::ime::kPunctFirst, L::ime::kPunctFirstChars);
    entry.second = LoadText(p_, at + L::ime::kPunctSecond, L::ime::kPunctSecondChars);
  } else if (entry.kind != L::ime::kPunctNone) {
    entry.text = LoadText(p_, at + L::ime::kPunctText, L::ime::kPunctTextChars);
  }
  return entry;
}

// Reads the kind alone, sparing callers the strings that Punct would build.
uint16_t ImeGroup::PunctKind(size_t slot) const {
  if (slot >= L::ime::kPunctEntryCount) return L::ime::kPunctNone;
  return LoadU16(p_, PunctOffset(slot) + L::ime::kPunctKind);
}

std::u16string ImeGroup::KeyRoot(size_t slot) const {
  if (slot >= L::ime::kKeyRootCount) return {};
  return LoadText(p_, KeyRootOffset(slot), L::ime::kKeyRootChars);
}

size_t ImeGroup::HistoryCount() const {
  const int32_t count = LoadI32(p_, L::ime::kHistoryCount);
  // The stored count is signed and may hold anything, so it is clamped before the cast; -1 gives 0
  // instead of a huge size_t.
  return static_cast<size_t>(std::clamp<int32_t>(count, 0, L::ime::kHistoryMax));
}

// The bound is the table's capacity, not HistoryCount, so entries past the current count can be
// reached. The pointer leads into the settings block itself and is valid only as long as that
// block.
const uint8_t* ImeGroup::HistoryEntry(size_t index) const {
  if (index >= L::ime::kHistoryMax) return nullptr;
  return p_ + L::ime::kHistory + index * L::ime::kHistoryEntrySize;
}

// Pairs are refused because they need two strings; SetPunctPair writes those. With the none kind
// the text passed in is dropped and an empty one stored.
void ImeGroupWriter::SetPunctText(size_t slot, uint16_t kind, std::u16string_view text) const {
  if (slot >= L::ime::kPunctEntryCount || kind == L::ime::kPunctPair) return;
  const size_t at = PunctOffset(slot);
  StoreU16(p_, at + L::ime::kPunctKind, kind);
  StoreText(p_, at + L::ime::kPunctText, L::ime::kPunctTextChars,
            kind == L::ime::kPunctNone ? std::u16string_view() : text);
}

void ImeGroupWriter::SetPunctPair(size_t slot, std::u16string_view first,
                                  std::u16string_view second) const {
  if (slot >= L::ime::kPunctEntryCount) return;
  const size_t at = PunctOffset(slot);
  StoreU16(p_, at + L::ime::kPunctKind, L::ime::kPunctPair);
  StoreText(p_, at + L::ime::kPunctFirst, L::ime::kPunctFirstChars, first);
  StoreText(p_, at + L::ime::kPunctSecond, L::ime::kPunctSecondChars, second);
}

// Changes only the kind and leaves the stored text bytes alone, so a later Punct reads them by the
// rules of the new kind.
void ImeGroupWriter::SetPunctKind(size_t slot, uint16_t kind) const {
  if (slot >= L::ime::kPunctEntryCount) return;
  StoreU16(p_, PunctOffset(slot) + L::ime::kPunctKind, kind);
}

void ImeGroupWriter::SetKeyRoot(size_t slot, std::u16string_view text) const {
  if (slot >= L::ime::kKeyRootCount) return;
  StoreText(p_, KeyRootOffset(slot), L::ime::kKeyRootChars, text);
}

void ImeGroupWriter::SetHistoryCount(size_t count) const {
  // The limit is applied while the count is still a size_t, so a very large value cannot turn
  // negative in the cast.
  StoreI32(p_, L::ime::kHistoryCount,
           static_cast<int32_t>(std::min<size_t>(count, L::ime::kHistoryMax)));
}

uint8_t* ImeGroupWriter::HistoryEntry(size_t index) const {
  if (index >= L::ime::kHistoryMax) return nullptr;
  return p_ + L::ime::kHistory + index * L::ime::kHistoryEntrySize;
}

// ---- KmeGroup --------------------------------------------------------------------------------

uint8_t KmeGroup::QueryKeySlot(const SearchOverrides& overrides) const {
  if (overrides.queryKeySlot) return *overrides.queryKeySlot;
  return static_cast<uint8_t>(Get(kme_field::kQueryKey));
}
uint8_t KmeGroup::KeyClass(size_t slot) const {
  if (slot >= L::kme::kKeyClassCount) return 0;
  return LoadU8(p_, L::kme::kKeyClasses + slot);
}

// A rule ends at its first zero term or when the row is full, so a row with no terminator is still
// read without running into the next one.
std::vector<uint16_t> KmeGroup::WordRule(size_t length) const {
  if (length >= L::kme::kWordRuleCount) return {};
  const size_t at = WordRuleOffset(length);
  // Counted first: one allocation per rule, none for an empty one.
  size_t count = 0;
  while (count < L::kme::kWordRuleTerms && LoadU16(p_, at + 2 * count) != 0) ++count;
  std::vector<uint16_t> terms(count);
  for (size_t i = 0; i < count; ++i) terms[i] = LoadU16(p_, at + 2 * i);
  return terms;
}

uint64_t KmeGroup::KeyBinding(size_t slot) const {
  if (slot >= L::kme::kKeyTableSlots) return 0;
  return LoadU64(p_, L::kme::kKeyTable + 8 * slot);
}

size_t KmeGroup::ComboCount() const {
  // The count is an unsigned byte, so only the upper limit needs enforcing.
  return std::min<size_t>(LoadU8(p_, L::kme::kComboCount), L::kme::kComboMax);
}

ComboBinding KmeGroup::Combo(size_t index) const {
  ComboBinding combo;
  if (index >= L::kme::kComboMax) return combo;
  const size_t at = ComboOffset(index);
  combo.keyCode = LoadU32(p_, at + L::kme::kComboKeyCode);
  combo.reserved = LoadU32(p_, at + L::kme::kComboReserved);
  combo.actionLow = LoadU32(p_, at + L::kme::kComboActionLow);
  combo.actionHigh = LoadU32(p_, at + L::kme::kComboActionHigh);
  return combo;
}

uint32_t KmeGroup::ComboKeyCode(size_t index) const {
  if (index >= L::kme::kComboMax) return 0;
  return LoadU32(p_, ComboOffset(index) + L::kme::kComboKeyCode);
}

void KmeGroupWriter::SetKeyClass(size_t slot, uint8_t value) const {
  if (slot >= L::kme::kKeyClassCount) return;
  StoreU8(p_, L::kme::kKeyClasses + slot, value);
}

void KmeGroupWriter::SetKeyClassBits(size_t slot, uint8_t bits, bool on) const {
  if (slot >= L::kme::kKeyClassCount) return;
  // A read-modify-write of one byte: the current class comes through View(), and bits outside the
  // mask are kept.
  SetKeyClass(slot, static_cast<uint8_t>(WithBits(View().KeyClass(slot), bits, on)));
}

// Stores terms up to the first zero, since WordRule would stop there anyway: {5, 0, 7} is stored
// as 5 alone. Longer lists are cut short without notice.
void KmeGroupWriter::SetWordRule(size_t length, const std::vector<uint16_t>& terms) const {
  if (length >= L::kme::kWordRuleCount) return;
  const size_t at = WordRuleOffset(length);
  size_t n = 0;
  // The n + 1 keeps the last term of the row free, so a stored rule always ends in a zero.
  for (; n < terms.size() && n + 1 < L::kme::kWordRuleTerms && terms[n] != 0; ++n) {
    StoreU16(p_, at + 2 * n, terms[n]);
  }
  // Zeroes the rest of the row, which both terminates the rule and removes terms left by a longer
  // earlier one.
  std::memset(p_ + at + 2 * n, 0, L::kme::kWordRuleSize - 2 * n);
}

void KmeGroupWriter::SetKeyBinding(size_t slot, uint64_t action) const {
  if (slot >= L::kme::kKeyTableSlots) return;
  StoreU64(p_, L::kme::kKeyTable + 8 * slot, action);
}

// The stored combo count is not touched, so until SetComboCount is called ComboCount can still
// cover entries that are now zero.
void KmeGroupWriter::ClearKeyTableAndCombos() const {
  // One pass over each area: a text read clears them before every read, field by field they
  // cost more than the rest of the read.
  std::memset(p_ + L::kme::kKeyTable, 0, 8 * L::kme::kKeyTableSlots);
  std::memset(p_ + L::kme::kCombos, 0, L::kme::kComboSize * L::kme::kComboMax);
}

void KmeGroupWriter::SetComboCount(size_t count) const {
  StoreU8(p_, L::kme::kComboCount,
          static_cast<uint8_t>(std::min<size_t>(count, L::kme::kComboMax)));
}

// Writes the entry only; ComboCount does not grow to include it.
void KmeGroupWriter::SetCombo(size_t index, const ComboBinding& combo) const {
  if (index >= L::kme::kComboMax) return;
  const size_t at = ComboOffset(index);
  StoreU32(p_, at + L::kme::kComboKeyCode, combo.keyCode);
  StoreU32(p_, at + L::kme::kComboReserved, combo.reserved);
  StoreU32(p_, at + L::kme::kComboActionLow, combo.actionLow);
  StoreU32(p_, at + L::kme::kComboActionHigh, combo.actionHigh);
}

// ---- SkinGroup -------------------------------------------------------------------------------

size_t SkinGroup::VerticalPrefixCount() const {
  const int32_t count = LoadI32(p_, L::skin::kVerticalPrefixCount);
  return static_cast<size_t>(std::clamp<int32_t>(count, 0, L::skin::kVerticalPrefixMax));
}

std::u16string SkinGroup::VerticalPrefix(size_t index) const {
  if (index >= L::skin::kVerticalPrefixMax) return {};
  return LoadText(p_, PrefixOffset(index), L::skin::kVerticalPrefixChars);
}

// Only prefixes below the stored count are tried, and the first match ends the search. An empty
// string is a prefix of every code, so one blank entry within the count makes the result true for
// any input.
bool SkinGroup::StartsWithVerticalPrefix(std::u16string_view code) const {
  const size_t count = VerticalPrefixCount();
  for (size_t i = 0; i < count; ++i) {
    // The temporary string lives until the end of the full expression, so the view made from it is
    // valid during the comparison.
    if (code.starts_with(VerticalPrefix(i))) return true;
  }
  return false;
}

void SkinGroupWriter::SetVerticalPrefixCount(size_t count) const {
  StoreI32(p_, L::skin::kVerticalPrefixCount,
           static_cast<int32_t>(std::min<size_t>(count, L::skin::kVerticalPrefixMax)));
}
void SkinGroupWriter::SetVerticalPrefix(size_t index, std::u16string_view prefix) const {
  if (index >= L::skin::kVerticalPrefixMax) return;
  StoreText(p_, PrefixOffset(index), L::skin::kVerticalPrefixChars, prefix);
}
// ---- SoftGroup -------------------------------------------------------------------------------

GuidBytes SoftGroup::Guid() const {
  GuidBytes guid{};
  // Raw bytes are copied in stored order with no swapping, and SetGuid mirrors this, so a value
  // survives a round trip unchanged.
  std::memcpy(guid.data(), p_ + L::soft::kGuid, guid.size());
  return guid;
}

std::u16string SoftGroup::CategoryName(size_t category) const {
  if (category >= L::soft::kCategoryCount) return {};
  return LoadText(p_, CategoryNameOffset(category), L::soft::kCategoryNameChars);
}

// Flags sit in their own table of 4-byte values, apart from the names; the same category number
// indexes both.
uint32_t SoftGroup::CategoryFlags(size_t category) const {
  if (category >= L::soft::kCategoryCount) return 0;
  return LoadU32(p_, L::soft::kCategoryFlags + 4 * category);
}

void SoftGroupWriter::SetGuid(const GuidBytes& guid) const {
  std::memcpy(p_ + L::soft::kGuid, guid.data(), guid.size());
}

void SoftGroupWriter::SetCategoryName(size_t category, std::u16string_view text) const {
  if (category >= L::soft::kCategoryCount) return;
  StoreText(p_, CategoryNameOffset(category), L::soft::kCategoryNameChars, text);
}

void SoftGroupWriter::SetCategoryFlags(size_t category, uint32_t flags) const {
  if (category >= L::soft::kCategoryCount) return;
  StoreU32(p_, L::soft::kCategoryFlags + 4 * category, flags);
}

}  // namespace kal::settings
