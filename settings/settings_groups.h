// Views over the four groups of config.ksc as they lie in the shared mapping. Every process that
// maps the file sees one live copy, so the views cache nothing: each accessor reads the field
// now. The views are read-only; changing a field goes through the matching writer, one field per
// call, stored in place.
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

// ---- ImeGroup --------------------------------------------------------------------------------
class ImeGroup {
 public:
  ImeGroup() = default;
  explicit ImeGroup(const uint8_t* section) : p_(section) {}
  bool IsBound() const { return p_ != nullptr; }
  const uint8_t* Data() const { return p_; }

  uint32_t Options() const;
  bool HasOption(uint32_t bits) const { return (Options() & bits) == bits; }
  uint32_t Visibility() const;
  // The page mask of the settings dialog: the visibility word, a stored 0 meaning every page.
  uint32_t SettingsPageMask() const;
  uint32_t ListOptions() const;
  uint32_t Features() const;
  bool HasFeature(uint32_t bits) const { return (Features() & bits) == bits; }
  uint32_t SentenceMode() const;
  uint32_t ConversionMode() const;

  // Options & kSchemeMask, or the override.
  uint32_t SchemeBits(const SearchOverrides& overrides = {}) const;
  // Options kSearchSecondary, or the override.
  bool SearchesSecondary(const SearchOverrides& overrides = {}) const;

  // ListOptions: 词频调整 bits, and 候选列表显示个数 (1..10; anything else reads as 5).
  uint32_t FrequencyMode() const;
  uint32_t CandidateDisplayCount() const;

  // Punctuation table and key-root texts, by key slot 0..127.
  PunctEntry Punct(size_t slot) const;
  uint16_t PunctKind(size_t slot) const;
  std::u16string KeyRoot(size_t slot) const;

  // Recent-commit history: count clamped to 0..16; an entry is 330 bytes of the engine's layout
  // (null for an index at or beyond the maximum).
  size_t HistoryCount() const;
  const uint8_t* HistoryEntry(size_t index) const;

  std::u16string LastMacroText() const;
  uint64_t BootStamp() const;

 private:
  const uint8_t* p_ = nullptr;
};

class ImeGroupWriter {
 public:
  ImeGroupWriter() = default;
  explicit ImeGroupWriter(uint8_t* section) : p_(section) {}
  bool IsBound() const { return p_ != nullptr; }
  uint8_t* Data() const { return p_; }
  ImeGroup View() const { return ImeGroup(p_); }

  void SetOptions(uint32_t value) const;
  void SetOptionBits(uint32_t bits, bool on) const;
  void SetVisibility(uint32_t value) const;
  void SetListOptions(uint32_t value) const;
  void SetFeatures(uint32_t value) const;
  void SetFeatureBits(uint32_t bits, bool on) const;
  void SetSentenceMode(uint32_t value) const;
  void SetConversionMode(uint32_t value) const;

  // Kinds 1, 3 and 4 hold one text; kind 0 clears the entry.
  void SetPunctText(size_t slot, uint16_t kind, std::u16string_view text) const;
  void SetPunctPair(size_t slot, std::u16string_view first, std::u16string_view second) const;
  // Changes only the kind word (kinds 3 and 4 are set on an entry that already holds a text).
  void SetPunctKind(size_t slot, uint16_t kind) const;
  void SetKeyRoot(size_t slot, std::u16string_view text) const;

  void SetHistoryCount(size_t count) const;  // clamped to 0..16
  uint8_t* HistoryEntry(size_t index) const;
  void SetBootStamp(uint64_t stamp) const;

 private:
  uint8_t* p_ = nullptr;
};

// ---- KmeGroup --------------------------------------------------------------------------------
struct ComboBinding {
  uint32_t keyCode = 0;
  uint32_t reserved = 0;
  uint32_t actionLow = 0;
  uint32_t actionHigh = 0;
  uint64_t Action() const { return actionLow | (static_cast<uint64_t>(actionHigh) << 32); }
};

class KmeGroup {
 public:
  KmeGroup() = default;
  explicit KmeGroup(const uint8_t* section) : p_(section) {}
  bool IsBound() const { return p_ != nullptr; }
  const uint8_t* Data() const { return p_; }

  uint32_t Flags() const;
  uint32_t KmeFlags() const { return Flags(); }
  bool HasFlag(uint32_t bits) const { return (Flags() & bits) == bits; }
  uint8_t AutoCommitLength() const;
  uint8_t EmptyTopCommitLength() const;
  uint8_t EmptyClearLength() const;
  uint8_t ShowWordCodeLength() const;
  uint8_t ShowNextCodeLength() const;
  // Lead-key slots, 0 when unset. The query key honours an override.
  uint8_t QueryKeySlot(const SearchOverrides& overrides = {}) const;
  uint8_t EnglishLeadSlot() const;
  uint8_t AuxLeadSlot() const;
  uint8_t SecondaryLeadSlot() const;
  uint8_t ExtraLeadSlot() const;

  uint8_t KeyClass(size_t slot) const;  // slot 0..255
  bool HasKeyClass(size_t slot, uint8_t bits) const { return (KeyClass(slot) & bits) != 0; }

  // The terms of the rule for phrase length 0..31, up to the first 0 term.
  std::vector<uint16_t> WordRule(size_t length) const;

  // Key-function table: ActionCode of slot 0..511 (low word first).
  uint64_t KeyBinding(size_t slot) const;
  size_t ComboCount() const;  // clamped to 0..64
  ComboBinding Combo(size_t index) const;

 private:
  const uint8_t* p_ = nullptr;
};

class KmeGroupWriter {
 public:
  KmeGroupWriter() = default;
  explicit KmeGroupWriter(uint8_t* section) : p_(section) {}
  bool IsBound() const { return p_ != nullptr; }
  uint8_t* Data() const { return p_; }
  KmeGroup View() const { return KmeGroup(p_); }

  void SetFlags(uint32_t value) const;
  void SetFlagBits(uint32_t bits, bool on) const;
  void SetAutoCommitLength(uint8_t value) const;
  void SetEmptyTopCommitLength(uint8_t value) const;
  void SetEmptyClearLength(uint8_t value) const;
  void SetShowWordCodeLength(uint8_t value) const;
  void SetShowNextCodeLength(uint8_t value) const;
  void SetQueryKeySlot(uint8_t slot) const;
  void SetEnglishLeadSlot(uint8_t slot) const;
  void SetAuxLeadSlot(uint8_t slot) const;
  void SetSecondaryLeadSlot(uint8_t slot) const;
  void SetExtraLeadSlot(uint8_t slot) const;
  void SetKeyClass(size_t slot, uint8_t value) const;
  void SetKeyClassBits(size_t slot, uint8_t bits, bool on) const;

  // Stores up to 127 terms and the 0 that ends them; the rest of the rule is zeroed.
  void SetWordRule(size_t length, const std::vector<uint16_t>& terms) const;

  void SetKeyBinding(size_t slot, uint64_t action) const;
  void SetComboCount(size_t count) const;  // clamped to 0..64
  void SetCombo(size_t index, const ComboBinding& combo) const;

 private:
  uint8_t* p_ = nullptr;
};

// One word-rule term: character position (1..30), code-letter position (1..127), flag "F".
constexpr uint16_t MakeWordRuleTerm(unsigned charPos, unsigned letterPos, bool flagF = false) {
  return static_cast<uint16_t>(
      ((charPos & layout::word_rule::kCharMask) << layout::word_rule::kCharShift) |
      (letterPos & layout::word_rule::kLetterMask) | (flagF ? layout::word_rule::kFlagF : 0));
}

// ---- SkinGroup -------------------------------------------------------------------------------
class SkinGroup {
 public:
  SkinGroup() = default;
  explicit SkinGroup(const uint8_t* section) : p_(section) {}
  bool IsBound() const { return p_ != nullptr; }
  const uint8_t* Data() const { return p_; }

  uint32_t SkinFlags() const;
  bool HasSkinFlag(uint32_t bits) const { return (SkinFlags() & bits) == bits; }
  size_t VerticalPrefixCount() const;  // clamped to 0..16
  std::u16string VerticalPrefix(size_t index) const;
  // True when the code starts with one of the first count prefixes; an empty prefix matches
  // every code.
  bool StartsWithVerticalPrefix(std::u16string_view code) const;

  std::u16string CandidateFontName() const;
  uint32_t CandidateFontSize() const;
  std::u16string CodeFontName() const;
  uint32_t CodeFontSize() const;
  std::u16string SkinName() const;
  std::u16string SkinName2() const;

 private:
  const uint8_t* p_ = nullptr;
};

class SkinGroupWriter {
 public:
  SkinGroupWriter() = default;
  explicit SkinGroupWriter(uint8_t* section) : p_(section) {}
  bool IsBound() const { return p_ != nullptr; }
  uint8_t* Data() const { return p_; }
  SkinGroup View() const { return SkinGroup(p_); }

  void SetSkinFlags(uint32_t value) const;
  void SetSkinFlagBits(uint32_t bits, bool on) const;
  void SetVerticalPrefixCount(size_t count) const;  // clamped to 0..16
  void SetVerticalPrefix(size_t index, std::u16string_view prefix) const;
  void SetCandidateFont(std::u16string_view name, uint32_t size) const;
  void SetCodeFont(std::u16string_view name, uint32_t size) const;
  void SetSkinName(std::u16string_view name) const;
  void SetSkinName2(std::u16string_view name) const;

 private:
  uint8_t* p_ = nullptr;
};

// ---- SoftGroup -------------------------------------------------------------------------------
class SoftGroup {
 public:
  SoftGroup() = default;
  explicit SoftGroup(const uint8_t* section) : p_(section) {}
  bool IsBound() const { return p_ != nullptr; }
  const uint8_t* Data() const { return p_; }

  uint16_t LangId() const;  // low 16 bits of the stored word
  GuidBytes Guid() const;
  std::u16string DisplayName() const;
  std::u16string LanguageName() const;
  std::u16string ImeName() const;
  std::u16string InstallFolderName() const;
  std::u16string DisplayVersion() const;
  std::u16string Comments() const;
  std::u16string Publisher() const;
  std::u16string WebAddress() const;
  std::u16string InfoAddress() const;
  std::u16string UpdateInfoAddress() const;
  std::u16string Contact() const;
  std::u16string HelpTelephone() const;
  std::u16string PostInstallCommand() const;
  std::u16string UninstallCommand() const;
  uint32_t InstallFlags() const;
  bool ShowsLicence() const;
  std::u16string CategoryName(size_t category) const;  // 0..31
  uint32_t CategoryFlags(size_t category) const;
  uint32_t BuildNumber() const;
  uint32_t DataVersion() const;

 private:
  const uint8_t* p_ = nullptr;
};

class SoftGroupWriter {
 public:
  SoftGroupWriter() = default;
  explicit SoftGroupWriter(uint8_t* section) : p_(section) {}
  bool IsBound() const { return p_ != nullptr; }
  uint8_t* Data() const { return p_; }
  SoftGroup View() const { return SoftGroup(p_); }

  void SetLangId(uint32_t value) const;
  void SetGuid(const GuidBytes& guid) const;
  void SetDisplayName(std::u16string_view text) const;
  void SetLanguageName(std::u16string_view text) const;
  void SetImeName(std::u16string_view text) const;
  void SetInstallFolderName(std::u16string_view text) const;
  void SetDisplayVersion(std::u16string_view text) const;
  void SetComments(std::u16string_view text) const;
  void SetPublisher(std::u16string_view text) const;
  void SetWebAddress(std::u16string_view text) const;
  void SetInfoAddress(std::u16string_view text) const;
  void SetUpdateInfoAddress(std::u16string_view text) const;
  void SetContact(std::u16string_view text) const;
  void SetHelpTelephone(std::u16string_view text) const;
  void SetPostInstallCommand(std::u16string_view text) const;
  void SetUninstallCommand(std::u16string_view text) const;
  void SetInstallFlags(uint32_t value) const;
  void SetShowsLicence(bool on) const;
  void SetCategoryName(size_t category, std::u16string_view text) const;
  void SetCategoryFlags(size_t category, uint32_t flags) const;
  void SetBuildNumber(uint32_t value) const;
  void SetDataVersion(uint32_t value) const;

 private:
  uint8_t* p_ = nullptr;
};

}  // namespace kal::settings
