/*
 * Builds the default settings container in memory and writes it to a file. BuildDefaultContainer
 * takes the sections from kSections, enters each one's offset in the container header, writes the
 * section header and calls the fill function for its type. The fill functions first store the
 * values declared in the field tables; those for ime, kme and soft then add entries such as
 * punctuation, word rules and category names. They all work on zeroed bytes, and whatever they
 * leave alone stays zero.
 */
#include "settings/default_settings.h"

#include <cstring>
#include <string_view>

#include "settings/field_access.h"
#include "settings/guid_text.h"
#include "settings/key_defaults.h"
#include "settings/settings_container.h"
#include "settings/settings_groups.h"

namespace kal::settings {

namespace L = layout;

namespace {

// The size covers the section with its header, so it is also the distance to the next section.
struct SectionPlan {
  L::GroupType type;
  const char* name;
  size_t size;
};

// In file order: ime, kme, skin, soft, each right after the previous one.
constexpr SectionPlan kSections[] = {
    {L::GroupType::Ime, L::kImeSectionName, L::ime::kSize},
    {L::GroupType::Kme, L::kKmeSectionName, L::kme::kSize},
    {L::GroupType::Skin, L::kSkinSectionName, L::skin::kSize},
    {L::GroupType::Soft, L::kSoftSectionName, L::soft::kSize},
};

// The shipped values that the field tables declare.
template <GroupId G>
void FillShippedFields(std::span<const Field<G>* const> fields, uint8_t* section) {
  // Zero numbers and empty texts are skipped, which is correct only because the section is zeroed
  // beforehand.
  for (const Field<G>* f : fields) {
    if (f->width == FieldWidth::Text) {
      if (!f->shippedText.empty()) StoreText(section, f->offset, f->chars, f->shippedText);
    } else if (f->shipped != 0) {
      WriteField(section, *f, f->shipped);
    }
  }
}

// ---- ImeGroup --------------------------------------------------------------------------------

struct PunctDefault {
  char key;
  uint16_t kind;
  std::u16string_view text;    // kinds 1 and 3
  std::u16string_view second;  // kind 2: text is the first
};

// No key is both here and in kPunctuationAsItself. Together they cover the 32 ASCII punctuation
// marks and the ten digits; letters and the space get no entry.
constexpr PunctDefault kPunctuation[] = {
    {'!', L::ime::kPunctSingle, u"！", {}},      {'"', L::ime::kPunctPair, u"“", u"”"},
    {'\'', L::ime::kPunctPair, u"‘", u"’"},      {'$', L::ime::kPunctSingle, u"￥", {}},
    {'(', L::ime::kPunctSingle, u"（", {}},      {')', L::ime::kPunctSingle, u"）", {}},
    {',', L::ime::kPunctSingle, u"，", {}},      {'.', L::ime::kPunctSingle, u"。", {}},
    {':', L::ime::kPunctSingle, u"：", {}},      {';', L::ime::kPunctSingle, u"；", {}},
    {'?', L::ime::kPunctSingle, u"？", {}},      {'\\', L::ime::kPunctSingle, u"、", {}},
    {'^', L::ime::kPunctSingle, u"……", {}},      {'_', L::ime::kPunctSingle, u"——", {}},
    {'<', L::ime::kPunctSingle, u"《〈", {}},    {'>', L::ime::kPunctSingle, u"〉》", {}},
    {'[', L::ime::kPunctCaretLeft, u"[]", {}},   {']', L::ime::kPunctCaretLeft, u"{}", {}},
    {'{', L::ime::kPunctCaretLeft, u"《》", {}}, {'}', L::ime::kPunctCaretLeft, u"〈〉", {}},
};

// Keys whose entry is the key itself.
constexpr std::string_view kPunctuationAsItself = "#%&*+-/=@`|~0123456789";

void FillImeGroup(uint8_t* section) {
  FillShippedFields<GroupId::Ime>(kImeFields, section);
  const ImeGroupWriter ime(section);
  for (const PunctDefault& entry : kPunctuation) {
    // The character code is the slot number, so '!' fills slot 33. Keys must be ASCII: a negative
    // char would turn into a huge index.
    const auto slot = static_cast<size_t>(entry.key);
    if (entry.kind == L::ime::kPunctPair) {
      ime.SetPunctPair(slot, entry.text, entry.second);
    } else {
      ime.SetPunctText(slot, entry.kind, entry.text);
    }
  }
  for (char key : kPunctuationAsItself) {
    // The 0 marks the end of the text, so '#' is stored as a single unit in slot 35.
    const char16_t text[] = {static_cast<char16_t>(key), 0};
    ime.SetPunctText(static_cast<size_t>(key), L::ime::kPunctSingle, text);
  }
}

// ---- KmeGroup --------------------------------------------------------------------------------

std::vector<uint16_t> ShippedWordRule(size_t length) {
  std::vector<uint16_t> terms;
  switch (length) {
    case 2:
      terms = {MakeWordRuleTerm(1, 1), MakeWordRuleTerm(2, 1), MakeWordRuleTerm(1, 2),
               MakeWordRuleTerm(1, 3), MakeWordRuleTerm(2, 2), MakeWordRuleTerm(2, 3)};
      break;
    case 3:
      terms = {MakeWordRuleTerm(1, 1), MakeWordRuleTerm(2, 1), MakeWordRuleTerm(3, 1),
               MakeWordRuleTerm(1, 2), MakeWordRuleTerm(2, 2), MakeWordRuleTerm(3, 2)};
      break;
    case 4:
      terms = {MakeWordRuleTerm(1, 1), MakeWordRuleTerm(2, 1), MakeWordRuleTerm(3, 1),
               MakeWordRuleTerm(4, 1), MakeWordRuleTerm(1, 2), MakeWordRuleTerm(2, 2)};
      break;
    case 5:
      for (unsigned c = 1; c <= 5; ++c) terms.push_back(MakeWordRuleTerm(c, 1));
      terms.push_back(MakeWordRuleTerm(1, 2));
      break;
    default:
      // From 6 on the rule no longer depends on the length: 6 and 30 both give (1,1) to (6,1).
      if (length >= 6 && length <= 30) {
        for (unsigned c = 1; c <= 6; ++c) terms.push_back(MakeWordRuleTerm(c, 1));
      }
      break;
  }
  return terms;
}

void FillKmeGroup(uint8_t* section) {
  FillShippedFields<GroupId::Kme>(kKmeFields, section);
  const KmeGroupWriter kme(section);
  kme.SetKeyClass(',', L::key_class::kEnglishAfterDigit);
  kme.SetKeyClass('.', L::key_class::kEnglishAfterDigit);
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    // Both flags go in as one combined value; only lower-case letters are set here.
    kme.SetKeyClass(static_cast<size_t>(letter),
                    L::key_class::kCodeElement | L::key_class::kCheckedCodeElement);
  }
  // The upper bound matches the one in ShippedWordRule; a longer length would be given an empty
  // rule.
  for (size_t length = 2; length <= 30; ++length) kme.SetWordRule(length, ShippedWordRule(length));
  // Slot 0 is the text reader's working area; it holds the last rule read.
  kme.SetWordRule(0, ShippedWordRule(30));
  FillDefaultKeyTable(section, L::kme::kSize);
}

// ---- SkinGroup -------------------------------------------------------------------------------

// The status-bar position's (-1, -1) is the shipped file's eight 0xFF bytes at 692.
void FillSkinGroup(uint8_t* section) { FillShippedFields<GroupId::Skin>(kSkinFields, section); }

// ---- SoftGroup -------------------------------------------------------------------------------

struct CategoryDefault {
  size_t category;
  std::u16string_view name;
  uint32_t flags;
};

// The category number is stated in each row, not taken from its position: 3 has no row, so this
// table leaves it untouched.
constexpr CategoryDefault kCategories[] = {
    {0, u"主码", 0},
    {1, u"系统码表", 0},
    {2, u"用户码表", L::soft::kCategoryWritable},
    {4, u"辅码码表", 0},
};

void FillSoftGroup(uint8_t* section) {
  FillShippedFields<GroupId::Soft>(kSoftFields, section);
  const SoftGroupWriter soft(section);
  // If the text does not parse, the GUID bytes stay as the field table left them.
  if (const auto guid = ParseGuidText(kShippedGuidText)) soft.SetGuid(*guid);
  for (const CategoryDefault& category : kCategories) {
    soft.SetCategoryName(category.category, category.name);
    soft.SetCategoryFlags(category.category, category.flags);
  }
}

}  // namespace

std::vector<uint8_t> BuildDefaultContainer() {
  // The header and the four sections add up to 132 + 21892 + 13888 + 732 + 7676 = 44320 bytes.
  size_t total = L::kContainerHeaderSize;
  for (const SectionPlan& plan : kSections) total += plan.size;
  std::vector<uint8_t> bytes(total, 0);
  // Stays valid throughout, because the vector is not resized after this point.
  uint8_t* base = bytes.data();
  StoreU32(base, L::kSectionCount, static_cast<uint32_t>(std::size(kSections)));
  size_t offset = L::kContainerHeaderSize;
  for (size_t i = 0; i < std::size(kSections); ++i) {
    const SectionPlan& plan = kSections[i];
    // Offsets count from the start of the container and take four bytes each: the second one is
    // 132 + 21892 = 22024.
    StoreU32(base, L::kSectionOffsets + 4 * i, static_cast<uint32_t>(offset));
    uint8_t* section = base + offset;
    WriteSectionHeader(section, {static_cast<uint32_t>(plan.size), static_cast<uint8_t>(plan.type),
                                 std::string(plan.name)});
    // There is no default case, so a type added to kSections also needs a case here, or its
    // section would hold only a header and zeros.
    switch (plan.type) {
      case L::GroupType::Ime:
        FillImeGroup(section);
        break;
      case L::GroupType::Kme:
        FillKmeGroup(section);
        break;
      case L::GroupType::Skin:
        FillSkinGroup(section);
        break;
      case L::GroupType::Soft:
        FillSoftGroup(section);
        break;
    }
    offset += plan.size;
  }
  return bytes;
}

// The container is complete in memory before the file is touched, and the result is that of the
// write.
bool WriteDefaultContainer(const platform::Path& path) {
  const std::vector<uint8_t> bytes = BuildDefaultContainer();
  return platform::WriteFileBytes(path, bytes);
}

}  // namespace kal::settings
