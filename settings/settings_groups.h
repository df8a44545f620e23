// Views over the four groups of config.ksc as they lie in the shared mapping. Every process that
// maps the file sees one live copy, so the views cache nothing: each read takes the field now.
// The views are read-only; changing a field goes through the matching writer, one field per
// call, stored in place.
//
// Scalar fields are read and written through their descriptions in settings_fields.h:
// `ime.Get(ime_field::kOptions)`, `ime.Has(ime_field::kAssociateOnCommit)`,
// `writer.SetBits(ime_field::kOptions, bits, on)`, `skin.Text(skin_field::kSkinName)`.
// Structured tables (punctuation, key roots, history, word rules, key bindings, combinations,
// prefixes, categories, the GUID) keep accessors of their own.
//
// Values that the engine changes for one search only (query key off, a temporary scheme or
// secondary-table switch for a lead key) must never be stored into the shared file, where other
// processes would see them mid-search. Such values are passed as a SearchOverrides to the
// accessors that honour them.
//
// A view is made from the start of a section that the container check found to hold the whole
// group (settings_container.h); a default-constructed view is unbound and must not be read.
// Indices passed to the accessors are checked: an index out of range reads as empty/zero and a
// write to it is ignored. Counts stored in the file are clamped on read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/guid_text.h"
#include "settings/settings_fields.h"
#include "settings/settings_layout.h"

namespace kal::settings {

// Local, per-search replacements for shared settings. Unset members read the shared field.
struct SearchOverrides {
  std::optional<uint8_t> queryKeySlot;  // KmeGroup query key; 0 switches it off
  std::optional<uint32_t> schemeBits;   // Options & kSchemeMask (0 = the scheme emptied)
  std::optional<bool> searchSecondary;  // Options kSearchSecondary
};

struct PunctEntry {
  uint16_t kind = layout::ime::kPunctNone;
  std::u16string text;    // kinds 1, 3, 4
  std::u16string first;   // kind 2, odd presses
  std::u16string second;  // kind 2, even presses
};

// ---- common to the four groups ---------------------------------------------------------------
template <GroupId G>
class GroupView {
 public:
  GroupView() = default;
  explicit GroupView(const uint8_t* section) : p_(section) {}
  bool IsBound() const { return p_ != nullptr; }
  const uint8_t* Data() const { return p_; }

  // A number: the field's bits shifted down, a value outside its range read as its fallback.
  uint32_t Get(const Field<G>& f) const { return ReadField(p_, f); }
  int32_t GetSigned(const Field<G>& f) const { return static_cast<int32_t>(Get(f)); }
  uint64_t Get64(const Field<G>& f) const { return LoadFieldWord(p_, f); }
  // A bit field: all its bits set; a whole field: not zero.
  bool Has(const Field<G>& f) const {
    const uint64_t word = LoadFieldWord(p_, f);
    return f.mask == 0 ? word != 0 : (word & f.mask) == f.mask;
  }
  // All of `bits` set in the field's value.
  bool Has(const Field<G>& f, uint32_t bits) const { return (Get(f) & bits) == bits; }
  std::u16string Text(const Field<G>& f) const { return LoadText(p_, f.offset, f.chars); }

 protected:
  const uint8_t* p_ = nullptr;
};

template <GroupId G, typename ViewType>
class GroupWriter {
 public:
  GroupWriter() = default;
  explicit GroupWriter(uint8_t* section) : p_(section) {}
  bool IsBound() const { return p_ != nullptr; }
  uint8_t* Data() const { return p_; }
  ViewType View() const { return ViewType(p_); }

  // A number; for a bit field, the value in the field's own units (a flag takes true/false).
  void Set(const Field<G>& f, uint32_t value) const { WriteField(p_, f, value); }
  void Set64(const Field<G>& f, uint64_t value) const { StoreFieldWord(p_, f, value); }
  // Sets or clears `bits` of the field's value.
  void SetBits(const Field<G>& f, uint32_t bits, bool on) const {
    const uint32_t value = ReadField(p_, f);
    Set(f, on ? value | bits : value & ~bits);
  }
  // Stores at most chars - 1 units and zeros the rest of the field.
  void SetText(const Field<G>& f, std::u16string_view text) const {
    StoreText(p_, f.offset, f.chars, text);
  }

 protected:
  uint8_t* p_ = nullptr;
};

// ---- ImeGroup --------------------------------------------------------------------------------
class ImeGroup : public GroupView<GroupId::Ime> {
 public:
  using GroupView::GroupView;

  // The scheme bits (Options & kSchemeMask), or the override.
  uint32_t SchemeBits(const SearchOverrides& overrides = {}) const;
  // Options kSearchSecondary, or the override.
  bool SearchesSecondary(const SearchOverrides& overrides = {}) const;

  // Punctuation table and key-root texts, by key slot 0..127.
  PunctEntry Punct(size_t slot) const;
  uint16_t PunctKind(size_t slot) const;
  std::u16string KeyRoot(size_t slot) const;

  // Recent-commit history: count clamped to 0..16; an entry is 330 bytes of the engine's layout
  // (null for an index at or beyond the maximum).
  size_t HistoryCount() const;
  const uint8_t* HistoryEntry(size_t index) const;
};

class ImeGroupWriter : public GroupWriter<GroupId::Ime, ImeGroup> {
 public:
  using GroupWriter::GroupWriter;

  // Kinds 1, 3 and 4 hold one text; kind 0 clears the entry.
  void SetPunctText(size_t slot, uint16_t kind, std::u16string_view text) const;
  void SetPunctPair(size_t slot, std::u16string_view first, std::u16string_view second) const;
  // Changes only the kind word (kinds 3 and 4 are set on an entry that already holds a text).
  void SetPunctKind(size_t slot, uint16_t kind) const;
  void SetKeyRoot(size_t slot, std::u16string_view text) const;

  void SetHistoryCount(size_t count) const;  // clamped to 0..16
  uint8_t* HistoryEntry(size_t index) const;
};

// ---- KmeGroup --------------------------------------------------------------------------------
struct ComboBinding {
  uint32_t keyCode = 0;
  uint32_t reserved = 0;
  uint32_t actionLow = 0;
  uint32_t actionHigh = 0;
  uint64_t Action() const { return actionLow | (static_cast<uint64_t>(actionHigh) << 32); }
};

class KmeGroup : public GroupView<GroupId::Kme> {
 public:
  using GroupView::GroupView;

  // The query key slot, or the override.
  uint8_t QueryKeySlot(const SearchOverrides& overrides) const;

  uint8_t KeyClass(size_t slot) const;  // slot 0..255
  bool HasKeyClass(size_t slot, uint8_t bits) const { return (KeyClass(slot) & bits) != 0; }

  // The terms of the rule for phrase length 0..31, up to the first 0 term.
  std::vector<uint16_t> WordRule(size_t length) const;

  // Key-function table: ActionCode of slot 0..511 (low word first).
  uint64_t KeyBinding(size_t slot) const;
  size_t ComboCount() const;  // clamped to 0..64
  ComboBinding Combo(size_t index) const;
  // The key code of combination index alone: the test of every key reads only this.
  uint32_t ComboKeyCode(size_t index) const;
};

class KmeGroupWriter : public GroupWriter<GroupId::Kme, KmeGroup> {
 public:
  using GroupWriter::GroupWriter;

  void SetKeyClass(size_t slot, uint8_t value) const;
  void SetKeyClassBits(size_t slot, uint8_t bits, bool on) const;

  // Stores up to 127 terms and the 0 that ends them; the rest of the rule is zeroed.
  void SetWordRule(size_t length, const std::vector<uint16_t>& terms) const;

  void SetKeyBinding(size_t slot, uint64_t action) const;
  void SetComboCount(size_t count) const;  // clamped to 0..64
  void SetCombo(size_t index, const ComboBinding& combo) const;
  // Every key-table slot and every combination entry zero (the count is not touched).
  void ClearKeyTableAndCombos() const;
};

// One word-rule term: character position (1..30), code-letter position (1..127), flag "F".
constexpr uint16_t MakeWordRuleTerm(unsigned charPos, unsigned letterPos, bool flagF = false) {
  return static_cast<uint16_t>(
      ((charPos & layout::word_rule::kCharMask) << layout::word_rule::kCharShift) |
      (letterPos & layout::word_rule::kLetterMask) | (flagF ? layout::word_rule::kFlagF : 0));
}

// ---- SkinGroup -------------------------------------------------------------------------------
class SkinGroup : public GroupView<GroupId::Skin> {
 public:
  using GroupView::GroupView;

  size_t VerticalPrefixCount() const;  // clamped to 0..16
  std::u16string VerticalPrefix(size_t index) const;
  // True when the code starts with one of the first count prefixes; an empty prefix matches
  // every code.
  bool StartsWithVerticalPrefix(std::u16string_view code) const;
};

class SkinGroupWriter : public GroupWriter<GroupId::Skin, SkinGroup> {
 public:
  using GroupWriter::GroupWriter;

  void SetVerticalPrefixCount(size_t count) const;  // clamped to 0..16
  void SetVerticalPrefix(size_t index, std::u16string_view prefix) const;
};

// ---- SoftGroup -------------------------------------------------------------------------------
class SoftGroup : public GroupView<GroupId::Soft> {
 public:
  using GroupView::GroupView;

  GuidBytes Guid() const;
  std::u16string CategoryName(size_t category) const;  // 0..31
  uint32_t CategoryFlags(size_t category) const;
};

class SoftGroupWriter : public GroupWriter<GroupId::Soft, SoftGroup> {
 public:
  using GroupWriter::GroupWriter;

  void SetGuid(const GuidBytes& guid) const;
  void SetCategoryName(size_t category, std::u16string_view text) const;
  void SetCategoryFlags(size_t category, uint32_t flags) const;
};

}  // namespace kal::settings
