#include "settings/settings_groups.h"

#include <algorithm>
#include <cstring>

#include "settings/field_access.h"

namespace kal::settings {

namespace L = layout;

namespace {

size_t PunctOffset(size_t slot) { return L::ime::kPunctTable + slot * L::ime::kPunctEntrySize; }
size_t KeyRootOffset(size_t slot) {
  return L::ime::kKeyRootTable + slot * L::ime::kKeyRootChars * 2;
}
size_t WordRuleOffset(size_t length) { return L::kme::kWordRules + length * L::kme::kWordRuleSize; }
size_t ComboOffset(size_t index) { return L::kme::kCombos + index * L::kme::kComboSize; }
size_t PrefixOffset(size_t index) {
  return L::skin::kVerticalPrefixes + index * L::skin::kVerticalPrefixChars * 2;
}
size_t CategoryNameOffset(size_t category) {
  return L::soft::kCategoryNames + category * L::soft::kCategoryNameChars * 2;
}

uint32_t WithBits(uint32_t value, uint32_t bits, bool on) {
  return on ? value | bits : value & ~bits;
}

}  // namespace

// ---- ImeGroup --------------------------------------------------------------------------------

uint32_t ImeGroup::Options() const { return LoadU32(p_, L::ime::kOptions); }
uint32_t ImeGroup::Visibility() const { return LoadU32(p_, L::ime::kVisibility); }
uint32_t ImeGroup::SettingsPageMask() const {
  const uint32_t mask = Visibility();
  return mask == 0 ? L::visibility::kAllPages : mask;
}
uint32_t ImeGroup::ListOptions() const { return LoadU32(p_, L::ime::kListOptions); }
uint32_t ImeGroup::Features() const { return LoadU32(p_, L::ime::kFeatures); }
uint32_t ImeGroup::SentenceMode() const { return LoadU32(p_, L::ime::kSentenceMode); }
uint32_t ImeGroup::ConversionMode() const { return LoadU32(p_, L::ime::kConversionMode); }

uint32_t ImeGroup::SchemeBits(const SearchOverrides& overrides) const {
  if (overrides.schemeBits) return *overrides.schemeBits & L::options::kSchemeMask;
  return Options() & L::options::kSchemeMask;
}

bool ImeGroup::SearchesSecondary(const SearchOverrides& overrides) const {
  if (overrides.searchSecondary) return *overrides.searchSecondary;
  return (Options() & L::options::kSearchSecondary) != 0;
}

uint32_t ImeGroup::FrequencyMode() const { return ListOptions() & L::list_options::kFrequencyMask; }

uint32_t ImeGroup::CandidateDisplayCount() const {
  const uint32_t count = ListOptions() >> L::list_options::kDisplayCountShift;
  return count >= 1 && count <= 10 ? count : L::list_options::kDefaultDisplayCount;
}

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
  return static_cast<size_t>(std::clamp<int32_t>(count, 0, L::ime::kHistoryMax));
}

const uint8_t* ImeGroup::HistoryEntry(size_t index) const {
  if (index >= L::ime::kHistoryMax) return nullptr;
  return p_ + L::ime::kHistory + index * L::ime::kHistoryEntrySize;
}

std::u16string ImeGroup::LastMacroText() const {
  return LoadText(p_, L::ime::kLastMacroText, L::ime::kLastMacroTextChars);
}

uint64_t ImeGroup::BootStamp() const { return LoadU64(p_, L::ime::kBootStamp); }

void ImeGroupWriter::SetOptions(uint32_t value) const { StoreU32(p_, L::ime::kOptions, value); }
void ImeGroupWriter::SetOptionBits(uint32_t bits, bool on) const {
  SetOptions(WithBits(View().Options(), bits, on));
}
void ImeGroupWriter::SetVisibility(uint32_t value) const {
  StoreU32(p_, L::ime::kVisibility, value);
}
void ImeGroupWriter::SetListOptions(uint32_t value) const {
  StoreU32(p_, L::ime::kListOptions, value);
}
void ImeGroupWriter::SetFeatures(uint32_t value) const { StoreU32(p_, L::ime::kFeatures, value); }
void ImeGroupWriter::SetFeatureBits(uint32_t bits, bool on) const {
  SetFeatures(WithBits(View().Features(), bits, on));
}
void ImeGroupWriter::SetSentenceMode(uint32_t value) const {
  StoreU32(p_, L::ime::kSentenceMode, value);
}
void ImeGroupWriter::SetConversionMode(uint32_t value) const {
  StoreU32(p_, L::ime::kConversionMode, value);
}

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

void ImeGroupWriter::SetPunctKind(size_t slot, uint16_t kind) const {
  if (slot >= L::ime::kPunctEntryCount) return;
  StoreU16(p_, PunctOffset(slot) + L::ime::kPunctKind, kind);
}

void ImeGroupWriter::SetKeyRoot(size_t slot, std::u16string_view text) const {
  if (slot >= L::ime::kKeyRootCount) return;
  StoreText(p_, KeyRootOffset(slot), L::ime::kKeyRootChars, text);
}

void ImeGroupWriter::SetHistoryCount(size_t count) const {
  StoreI32(p_, L::ime::kHistoryCount,
           static_cast<int32_t>(std::min<size_t>(count, L::ime::kHistoryMax)));
}

uint8_t* ImeGroupWriter::HistoryEntry(size_t index) const {
  if (index >= L::ime::kHistoryMax) return nullptr;
  return p_ + L::ime::kHistory + index * L::ime::kHistoryEntrySize;
}

void ImeGroupWriter::SetBootStamp(uint64_t stamp) const { StoreU64(p_, L::ime::kBootStamp, stamp); }

// ---- KmeGroup --------------------------------------------------------------------------------

uint32_t KmeGroup::Flags() const { return LoadU32(p_, L::kme::kFlags); }
uint8_t KmeGroup::AutoCommitLength() const { return LoadU8(p_, L::kme::kAutoCommitLength); }
uint8_t KmeGroup::EmptyTopCommitLength() const { return LoadU8(p_, L::kme::kEmptyTopCommitLength); }
uint8_t KmeGroup::EmptyClearLength() const { return LoadU8(p_, L::kme::kEmptyClearLength); }
uint8_t KmeGroup::ShowWordCodeLength() const { return LoadU8(p_, L::kme::kShowWordCodeLength); }
uint8_t KmeGroup::ShowNextCodeLength() const { return LoadU8(p_, L::kme::kShowNextCodeLength); }

uint8_t KmeGroup::QueryKeySlot(const SearchOverrides& overrides) const {
  if (overrides.queryKeySlot) return *overrides.queryKeySlot;
  return LoadU8(p_, L::kme::kQueryKey);
}
uint8_t KmeGroup::EnglishLeadSlot() const { return LoadU8(p_, L::kme::kEnglishLeadKey); }
uint8_t KmeGroup::AuxLeadSlot() const { return LoadU8(p_, L::kme::kAuxLeadKey); }
uint8_t KmeGroup::SecondaryLeadSlot() const { return LoadU8(p_, L::kme::kSecondaryLeadKey); }
uint8_t KmeGroup::ExtraLeadSlot() const { return LoadU8(p_, L::kme::kExtraLeadKey); }

uint8_t KmeGroup::KeyClass(size_t slot) const {
  if (slot >= L::kme::kKeyClassCount) return 0;
  return LoadU8(p_, L::kme::kKeyClasses + slot);
}

std::vector<uint16_t> KmeGroup::WordRule(size_t length) const {
  std::vector<uint16_t> terms;
  if (length >= L::kme::kWordRuleCount) return terms;
  const size_t at = WordRuleOffset(length);
  for (size_t i = 0; i < L::kme::kWordRuleTerms; ++i) {
    const uint16_t term = LoadU16(p_, at + 2 * i);
    if (term == 0) break;
    terms.push_back(term);
  }
  return terms;
}

uint64_t KmeGroup::KeyBinding(size_t slot) const {
  if (slot >= L::kme::kKeyTableSlots) return 0;
  return LoadU64(p_, L::kme::kKeyTable + 8 * slot);
}

size_t KmeGroup::ComboCount() const {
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

void KmeGroupWriter::SetFlags(uint32_t value) const { StoreU32(p_, L::kme::kFlags, value); }
void KmeGroupWriter::SetFlagBits(uint32_t bits, bool on) const {
  SetFlags(WithBits(View().Flags(), bits, on));
}
void KmeGroupWriter::SetAutoCommitLength(uint8_t value) const {
  StoreU8(p_, L::kme::kAutoCommitLength, value);
}
void KmeGroupWriter::SetEmptyTopCommitLength(uint8_t value) const {
  StoreU8(p_, L::kme::kEmptyTopCommitLength, value);
}
void KmeGroupWriter::SetEmptyClearLength(uint8_t value) const {
  StoreU8(p_, L::kme::kEmptyClearLength, value);
}
void KmeGroupWriter::SetShowWordCodeLength(uint8_t value) const {
  StoreU8(p_, L::kme::kShowWordCodeLength, value);
}
void KmeGroupWriter::SetShowNextCodeLength(uint8_t value) const {
  StoreU8(p_, L::kme::kShowNextCodeLength, value);
}
void KmeGroupWriter::SetQueryKeySlot(uint8_t slot) const { StoreU8(p_, L::kme::kQueryKey, slot); }
void KmeGroupWriter::SetEnglishLeadSlot(uint8_t slot) const {
  StoreU8(p_, L::kme::kEnglishLeadKey, slot);
}
void KmeGroupWriter::SetAuxLeadSlot(uint8_t slot) const { StoreU8(p_, L::kme::kAuxLeadKey, slot); }
void KmeGroupWriter::SetSecondaryLeadSlot(uint8_t slot) const {
  StoreU8(p_, L::kme::kSecondaryLeadKey, slot);
}
void KmeGroupWriter::SetExtraLeadSlot(uint8_t slot) const {
  StoreU8(p_, L::kme::kExtraLeadKey, slot);
}

void KmeGroupWriter::SetKeyClass(size_t slot, uint8_t value) const {
  if (slot >= L::kme::kKeyClassCount) return;
  StoreU8(p_, L::kme::kKeyClasses + slot, value);
}

void KmeGroupWriter::SetKeyClassBits(size_t slot, uint8_t bits, bool on) const {
  if (slot >= L::kme::kKeyClassCount) return;
  SetKeyClass(slot, static_cast<uint8_t>(WithBits(View().KeyClass(slot), bits, on)));
}

void KmeGroupWriter::SetWordRule(size_t length, const std::vector<uint16_t>& terms) const {
  if (length >= L::kme::kWordRuleCount) return;
  const size_t at = WordRuleOffset(length);
  size_t n = 0;
  for (; n < terms.size() && n + 1 < L::kme::kWordRuleTerms && terms[n] != 0; ++n) {
    StoreU16(p_, at + 2 * n, terms[n]);
  }
  std::memset(p_ + at + 2 * n, 0, L::kme::kWordRuleSize - 2 * n);
}

void KmeGroupWriter::SetKeyBinding(size_t slot, uint64_t action) const {
  if (slot >= L::kme::kKeyTableSlots) return;
  StoreU64(p_, L::kme::kKeyTable + 8 * slot, action);
}

void KmeGroupWriter::SetComboCount(size_t count) const {
  StoreU8(p_, L::kme::kComboCount,
          static_cast<uint8_t>(std::min<size_t>(count, L::kme::kComboMax)));
}

void KmeGroupWriter::SetCombo(size_t index, const ComboBinding& combo) const {
  if (index >= L::kme::kComboMax) return;
  const size_t at = ComboOffset(index);
  StoreU32(p_, at + L::kme::kComboKeyCode, combo.keyCode);
  StoreU32(p_, at + L::kme::kComboReserved, combo.reserved);
  StoreU32(p_, at + L::kme::kComboActionLow, combo.actionLow);
  StoreU32(p_, at + L::kme::kComboActionHigh, combo.actionHigh);
}

// ---- SkinGroup -------------------------------------------------------------------------------

uint32_t SkinGroup::SkinFlags() const { return LoadU32(p_, L::skin::kSkinFlags); }

size_t SkinGroup::VerticalPrefixCount() const {
  const int32_t count = LoadI32(p_, L::skin::kVerticalPrefixCount);
  return static_cast<size_t>(std::clamp<int32_t>(count, 0, L::skin::kVerticalPrefixMax));
}

std::u16string SkinGroup::VerticalPrefix(size_t index) const {
  if (index >= L::skin::kVerticalPrefixMax) return {};
  return LoadText(p_, PrefixOffset(index), L::skin::kVerticalPrefixChars);
}

bool SkinGroup::StartsWithVerticalPrefix(std::u16string_view code) const {
  const size_t count = VerticalPrefixCount();
  for (size_t i = 0; i < count; ++i) {
    if (code.starts_with(VerticalPrefix(i))) return true;
  }
  return false;
}

std::u16string SkinGroup::CandidateFontName() const {
  return LoadText(p_, L::skin::kCandidateFontName, L::skin::kFontNameChars);
}
uint32_t SkinGroup::CandidateFontSize() const { return LoadU32(p_, L::skin::kCandidateFontSize); }
std::u16string SkinGroup::CodeFontName() const {
  return LoadText(p_, L::skin::kCodeFontName, L::skin::kFontNameChars);
}
uint32_t SkinGroup::CodeFontSize() const { return LoadU32(p_, L::skin::kCodeFontSize); }
std::u16string SkinGroup::SkinName() const {
  return LoadText(p_, L::skin::kSkinName, L::skin::kSkinNameChars);
}
std::u16string SkinGroup::SkinName2() const {
  return LoadText(p_, L::skin::kSkinName2, L::skin::kSkinNameChars);
}

void SkinGroupWriter::SetSkinFlags(uint32_t value) const {
  StoreU32(p_, L::skin::kSkinFlags, value);
}
void SkinGroupWriter::SetSkinFlagBits(uint32_t bits, bool on) const {
  SetSkinFlags(WithBits(View().SkinFlags(), bits, on));
}
void SkinGroupWriter::SetVerticalPrefixCount(size_t count) const {
  StoreI32(p_, L::skin::kVerticalPrefixCount,
           static_cast<int32_t>(std::min<size_t>(count, L::skin::kVerticalPrefixMax)));
}
void SkinGroupWriter::SetVerticalPrefix(size_t index, std::u16string_view prefix) const {
  if (index >= L::skin::kVerticalPrefixMax) return;
  StoreText(p_, PrefixOffset(index), L::skin::kVerticalPrefixChars, prefix);
}
void SkinGroupWriter::SetCandidateFont(std::u16string_view name, uint32_t size) const {
  StoreText(p_, L::skin::kCandidateFontName, L::skin::kFontNameChars, name);
  StoreU32(p_, L::skin::kCandidateFontSize, size);
}
void SkinGroupWriter::SetCodeFont(std::u16string_view name, uint32_t size) const {
  StoreText(p_, L::skin::kCodeFontName, L::skin::kFontNameChars, name);
  StoreU32(p_, L::skin::kCodeFontSize, size);
}
void SkinGroupWriter::SetSkinName(std::u16string_view name) const {
  StoreText(p_, L::skin::kSkinName, L::skin::kSkinNameChars, name);
}
void SkinGroupWriter::SetSkinName2(std::u16string_view name) const {
  StoreText(p_, L::skin::kSkinName2, L::skin::kSkinNameChars, name);
}

// ---- SoftGroup -------------------------------------------------------------------------------

uint16_t SoftGroup::LangId() const { return static_cast<uint16_t>(LoadU32(p_, L::soft::kLangId)); }

GuidBytes SoftGroup::Guid() const {
  GuidBytes guid{};
  std::memcpy(guid.data(), p_ + L::soft::kGuid, guid.size());
  return guid;
}

#define KAL_SOFT_TEXT(Name, Offset, Chars) \
  std::u16string SoftGroup::Name() const { return LoadText(p_, Offset, Chars); }
KAL_SOFT_TEXT(DisplayName, L::soft::kDisplayName, L::soft::kNameChars)
KAL_SOFT_TEXT(LanguageName, L::soft::kLanguageName, L::soft::kNameChars)
KAL_SOFT_TEXT(ImeName, L::soft::kImeName, L::soft::kNameChars)
KAL_SOFT_TEXT(InstallFolderName, L::soft::kInstallFolderName, L::soft::kNameChars)
KAL_SOFT_TEXT(DisplayVersion, L::soft::kDisplayVersion, L::soft::kDisplayVersionChars)
KAL_SOFT_TEXT(Comments, L::soft::kComments, L::soft::kNameChars)
KAL_SOFT_TEXT(Publisher, L::soft::kPublisher, L::soft::kNameChars)
KAL_SOFT_TEXT(WebAddress, L::soft::kWebAddress, L::soft::kAddressChars)
KAL_SOFT_TEXT(InfoAddress, L::soft::kInfoAddress, L::soft::kAddressChars)
KAL_SOFT_TEXT(UpdateInfoAddress, L::soft::kUpdateInfoAddress, L::soft::kAddressChars)
KAL_SOFT_TEXT(Contact, L::soft::kContact, L::soft::kNameChars)
KAL_SOFT_TEXT(HelpTelephone, L::soft::kHelpTelephone, L::soft::kNameChars)
KAL_SOFT_TEXT(PostInstallCommand, L::soft::kPostInstallCommand, L::soft::kCommandChars)
KAL_SOFT_TEXT(UninstallCommand, L::soft::kUninstallCommand, L::soft::kCommandChars)
#undef KAL_SOFT_TEXT

uint32_t SoftGroup::InstallFlags() const { return LoadU32(p_, L::soft::kInstallFlags); }
bool SoftGroup::ShowsLicence() const { return LoadU8(p_, L::soft::kShowLicence) != 0; }

std::u16string SoftGroup::CategoryName(size_t category) const {
  if (category >= L::soft::kCategoryCount) return {};
  return LoadText(p_, CategoryNameOffset(category), L::soft::kCategoryNameChars);
}

uint32_t SoftGroup::CategoryFlags(size_t category) const {
  if (category >= L::soft::kCategoryCount) return 0;
  return LoadU32(p_, L::soft::kCategoryFlags + 4 * category);
}

uint32_t SoftGroup::BuildNumber() const { return LoadU32(p_, L::soft::kBuildNumber); }
uint32_t SoftGroup::DataVersion() const { return LoadU32(p_, L::soft::kDataVersion); }

void SoftGroupWriter::SetLangId(uint32_t value) const { StoreU32(p_, L::soft::kLangId, value); }

void SoftGroupWriter::SetGuid(const GuidBytes& guid) const {
  std::memcpy(p_ + L::soft::kGuid, guid.data(), guid.size());
}

#define KAL_SOFT_SET_TEXT(Name, Offset, Chars)                      \
  void SoftGroupWriter::Set##Name(std::u16string_view text) const { \
    StoreText(p_, Offset, Chars, text);                             \
  }
KAL_SOFT_SET_TEXT(DisplayName, L::soft::kDisplayName, L::soft::kNameChars)
KAL_SOFT_SET_TEXT(LanguageName, L::soft::kLanguageName, L::soft::kNameChars)
KAL_SOFT_SET_TEXT(ImeName, L::soft::kImeName, L::soft::kNameChars)
KAL_SOFT_SET_TEXT(InstallFolderName, L::soft::kInstallFolderName, L::soft::kNameChars)
KAL_SOFT_SET_TEXT(DisplayVersion, L::soft::kDisplayVersion, L::soft::kDisplayVersionChars)
KAL_SOFT_SET_TEXT(Comments, L::soft::kComments, L::soft::kNameChars)
KAL_SOFT_SET_TEXT(Publisher, L::soft::kPublisher, L::soft::kNameChars)
KAL_SOFT_SET_TEXT(WebAddress, L::soft::kWebAddress, L::soft::kAddressChars)
KAL_SOFT_SET_TEXT(InfoAddress, L::soft::kInfoAddress, L::soft::kAddressChars)
KAL_SOFT_SET_TEXT(UpdateInfoAddress, L::soft::kUpdateInfoAddress, L::soft::kAddressChars)
KAL_SOFT_SET_TEXT(Contact, L::soft::kContact, L::soft::kNameChars)
KAL_SOFT_SET_TEXT(HelpTelephone, L::soft::kHelpTelephone, L::soft::kNameChars)
KAL_SOFT_SET_TEXT(PostInstallCommand, L::soft::kPostInstallCommand, L::soft::kCommandChars)
KAL_SOFT_SET_TEXT(UninstallCommand, L::soft::kUninstallCommand, L::soft::kCommandChars)
#undef KAL_SOFT_SET_TEXT

void SoftGroupWriter::SetInstallFlags(uint32_t value) const {
  StoreU32(p_, L::soft::kInstallFlags, value);
}
void SoftGroupWriter::SetShowsLicence(bool on) const {
  StoreU8(p_, L::soft::kShowLicence, on ? 1 : 0);
}

void SoftGroupWriter::SetCategoryName(size_t category, std::u16string_view text) const {
  if (category >= L::soft::kCategoryCount) return;
  StoreText(p_, CategoryNameOffset(category), L::soft::kCategoryNameChars, text);
}

void SoftGroupWriter::SetCategoryFlags(size_t category, uint32_t flags) const {
  if (category >= L::soft::kCategoryCount) return;
  StoreU32(p_, L::soft::kCategoryFlags + 4 * category, flags);
}

void SoftGroupWriter::SetBuildNumber(uint32_t value) const {
  StoreU32(p_, L::soft::kBuildNumber, value);
}
void SoftGroupWriter::SetDataVersion(uint32_t value) const {
  StoreU32(p_, L::soft::kDataVersion, value);
}

}  // namespace kal::settings
