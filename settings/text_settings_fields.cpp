/*
 * Moves settings between text and the bytes of a group by following a table of field descriptors,
 * whose rule picks the conversion. On reading, ApplyFieldLine looks the key up in an index built
 * once per group type, then lets the field's own parse function or ApplyValue write the group. On
 * writing, FormatFields walks the table in order, filters with Shown and gets the text from
 * ValueText. The two switches over the rule mirror each other, so a new rule needs a case in both.
 */
#include "settings/text_settings_fields.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "settings/key_slot.h"
#include "settings/settings_layout.h"
#include "settings/text_settings_values.h"

namespace kal::settings {

namespace {

bool HasPart(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// All bits of `needs` must be present; a `needs` of 0 passes even when features is 0.
bool Allowed(uint32_t features, uint32_t needs) { return (features & needs) == needs; }

// shownWithout hides the field once features holds all of its bits. Its 0 is tested apart because
// Allowed accepts 0, which would hide the fields that set no such condition.
template <GroupId G>
bool Shown(const Field<G>& f, uint32_t features) {
  if (f.rule == TextRule::None || f.key.empty() || !Allowed(features, f.needs)) return false;
  if (!Allowed(features, f.shownWith)) return false;
  return f.shownWithout == 0 || !Allowed(features, f.shownWithout);
}

// The list replaces the former one: the field's bit is cleared in every key class, then set for
// the keys named. Other bits of the class bytes stay as they are. Characters without a slot are
// skipped, and an empty value leaves the bit clear everywhere.
template <GroupId G>
void ApplyKeyList(const Field<G>& f, uint8_t* group, std::u16string_view value) {
  const auto bit = static_cast<uint8_t>(f.mask);
  uint8_t* classes = group + f.offset;
  for (size_t slot = 0; slot < layout::kme::kKeyClassCount; ++slot) classes[slot] &= ~bit;
  for (char16_t c : value) {
    if (const auto slot = TextKeySlot(c)) classes[*slot] |= bit;
  }
}

template <GroupId G>
std::u16string KeyListText(const Field<G>& f, const uint8_t* group) {
  std::u16string keys;
  // Slots 1..127 are the ones a key character can name.
  for (size_t slot = 1; slot < 128; ++slot) {
    if (group[f.offset + slot] & f.mask) keys += KeySlotText(static_cast<uint8_t>(slot));
  }
  return keys;
}

// The first choice whose bits are all set in v wins, so table order matters: with the values 1 and
// 3 in that order, v = 3 gives the text of 1. A choice of value 0 matches any v and hides the
// choices after it.
template <GroupId G>
std::u16string ChoiceText(const Field<G>& f, uint32_t v) {
  for (const FieldChoice& c : f.choices) {
    if ((v & c.value) == c.value) return std::u16string(c.text);
  }
  return std::u16string(f.otherText);
}

// Matches A and B give "A,B,", the last comma included. ApplyValue searches the value for the
// choice texts instead of splitting it, so the commas play no part in reading.
template <GroupId G>
std::u16string ChoiceSetText(const Field<G>& f, uint32_t v) {
  std::u16string text;
  for (const FieldChoice& c : f.choices) {
    if ((v & c.value) == c.value) {
      text += c.text;
      text += u',';
    }
  }
  return text.empty() ? std::u16string(f.otherText) : text;
}

template <GroupId G>
std::u16string ValueText(const Field<G>& f, const uint8_t* group) {
  switch (f.rule) {
    case TextRule::Bool:
      return std::u16string(YesNo(ReadField(group, f) != 0));
    case TextRule::Choice:
      return ChoiceText(f, ReadField(group, f));
    case TextRule::ChoiceSet:
      return ChoiceSetText(f, ReadField(group, f));
    case TextRule::Number:
      return DecimalText(ReadField(group, f));
    case TextRule::KeyChar:
      return KeySlotText(static_cast<uint8_t>(ReadField(group, f)));
    case TextRule::KeyList:
      return KeyListText(f, group);
    case TextRule::TextValue:
      return LoadText(group, f.offset, f.chars);
    case TextRule::Fixed:
      return std::u16string(f.otherText);
    case TextRule::Custom:
      // A Custom field without a format function falls back to its stored number.
      return f.format != nullptr ? f.format(group) : DecimalText(ReadField(group, f));
    case TextRule::None:
      break;
  }
  return {};
}

template <GroupId G>
void ApplyValue(const Field<G>& f, uint8_t* group, std::u16string_view value) {
  switch (f.rule) {
    case TextRule::Bool: {
      // The stored state goes to the parser along with the text, since a toggle can only be worked
      // out from the state before it.
      const bool current = ReadField(group, f) != 0;
      const bool on = ParseSettingBool(value, current, f.boolRules & (kAllowToggle | kAllowShi),
                                       (f.boolRules & kShiLowerCaseOnly) != 0);
      return WriteField(group, f, on ? 1 : 0);
    }
    case TextRule::Choice:
      return WriteField(group, f, ChoiceValue(f, value));
    case TextRule::ChoiceSet: {
      // Building from 0 clears the choices that the text leaves out. The search matches anywhere,
      // so a choice text contained in a longer one is set by the longer one too.
      uint32_t v = 0;
      for (const FieldChoice& c : f.choices) {
        if (HasPart(value, c.text)) v |= c.value;
      }
      return WriteField(group, f, v);
    }
    case TextRule::Number:
      return WriteField(group, f, ParseSettingByte(value));
    case TextRule::KeyChar:
      return WriteField(group, f, LeadKeySlot(value));
    case TextRule::KeyList:
      return ApplyKeyList(f, group, value);
    case TextRule::TextValue:
      return StoreText(group, f.offset, f.chars, value.substr(0, f.textMax));
    // Custom values are written by the field's parse function, which ApplyFieldLine calls in place
    // of this switch; Fixed and None fields are skipped there before a value is looked at.
    case TextRule::Fixed:
    case TextRule::Custom:
    case TextRule::None:
      return;
  }
}

}  // namespace

// Compares the whole text, unlike the ChoiceSet search for parts. It stands outside the unnamed
// namespace because the window style parser of the IME group calls it as well.
template <GroupId G>
uint32_t ChoiceValue(const Field<G>& field, std::u16string_view value) {
  for (const FieldChoice& c : field.choices) {
    if (SameText(value, c.text)) return c.value;
  }
  return field.otherValue;
}

namespace {

// The fields that take lines, by key with ASCII letters lowered (as SameText compares) and by
// exact alias, each entry with its place in the table: every line of a settings text is looked
// up, and a pass over the whole table per line cost most of reading it.
template <GroupId G>
struct FieldIndex {
  using Entry = std::pair<std::u16string, size_t>;
  std::span<const Field<G>* const> fields;
  std::vector<Entry> byKey;
  std::vector<Entry> byAlias;
  // Length of the longest key or alias in the index. It lets Find turn away longer keys and tells
  // Usable whether Find's fixed buffer is large enough.
  size_t longest = 0;

  // Pairs sort by text and then by place, so among equal keys the lowest place comes first.
  // lower_bound in First then lands on the field that a walk through the table would meet first.
  explicit FieldIndex(std::span<const Field<G>* const> table) : fields(table) {
    for (size_t i = 0; i < table.size(); ++i) {
      const Field<G>* f = table[i];
      if (f->rule == TextRule::None || f->rule == TextRule::Fixed) continue;
      std::u16string lowered(f->key);
      for (char16_t& c : lowered) c = LowerAscii(c);
      byKey.emplace_back(std::move(lowered), i);
      if (!f->alias.empty()) byAlias.emplace_back(std::u16string(f->alias), i);
      longest = std::max({longest, f->key.size(), f->alias.size()});
    }
    std::sort(byKey.begin(), byKey.end());
    std::sort(byAlias.begin(), byAlias.end());
  }

  // The first entry (lowest place) for `text`, else `none`.
  static size_t First(const std::vector<Entry>& entries, std::u16string_view text, size_t none) {
    const auto at = std::lower_bound(
        entries.begin(), entries.end(), text,
        [](const Entry& e, std::u16string_view t) { return std::u16string_view(e.first) < t; });
    return at != entries.end() && at->first == text ? at->second : none;
  }

  // The place of the first field that takes `key`; fields.size() when none does.
  size_t Find(std::u16string_view key) const {
    const size_t none = fields.size();
    // This test also guards the copy below: once Usable holds, a key that passes has at most
    // kMaxKey characters and fits the buffer. ApplyFieldLine checks Usable before it calls Find.
    if (key.size() > longest) return none;
    char16_t lowered[kMaxKey];
    for (size_t i = 0; i < key.size(); ++i) lowered[i] = LowerAscii(key[i]);
    // Keys are looked up lowered and aliases as typed, and the lower place wins: a key at 7 and an
    // alias at 3 give 3. A miss counts as fields.size(), so it loses to a real hit.
    return std::min(First(byKey, std::u16string_view(lowered, key.size()), none),
                    First(byAlias, key, none));
  }

  static constexpr size_t kMaxKey = 128;
  bool Usable() const { return longest <= kMaxKey; }
};

}  // namespace

template <GroupId G>
bool ApplyFieldLine(std::span<const Field<G>* const> fields, uint8_t* group, uint32_t features,
                    std::u16string_view key, std::u16string_view value) {
  // Callers pass their group's one table; any other table is walked as it is.
  static const FieldIndex<G> index(fields);
  // The static index belongs to the table of the first call for this group type. Start and length
  // show whether this call passes the same table; if not, the walk begins at 0.
  const bool indexed = index.Usable() && index.fields.data() == fields.data() &&
                       index.fields.size() == fields.size();
  const size_t first = indexed ? index.Find(key) : 0;
  // The index supplies just the starting place, and the names are compared again here, so both
  // ways share one loop. After a miss, first equals fields.size() and the loop does not run.
  for (size_t i = first; i < fields.size(); ++i) {
    const Field<G>* f = fields[i];
    if (f->rule == TextRule::None || f->rule == TextRule::Fixed) continue;
    if (!SameText(key, f->key) && (f->alias.empty() || key != f->alias)) continue;
    // The first field with a matching name decides: a missing capability ends the search before
    // the group is touched, and later fields of the same name are not tried.
    if (!Allowed(features, f->needs)) return false;
    if (f->parse != nullptr) return f->parse(group, value);
    ApplyValue(*f, group, value);
    return true;
  }
  return false;
}

template <GroupId G>
std::u16string FormatFields(std::span<const Field<G>* const> fields, const uint8_t* group,
                            uint32_t features) {
  SettingsTextBuilder out;
  for (const Field<G>* f : fields) {
    if (!Shown(*f, features)) continue;
    std::u16string_view before = f->before;
    // `before` can hold several lines parted by \n: "a\nb" gives two comment lines. A final \n
    // adds no blank line, because nothing remains after it.
    while (!before.empty()) {
      const size_t end = before.find(u'\n');
      out.Line(before.substr(0, end));
      before = end == std::u16string_view::npos ? std::u16string_view() : before.substr(end + 1);
    }
    out.Setting(f->key, ValueText(*f, group), f->spaced);
  }
  return out.Take();
}

// The template bodies live in this file, so other files can link only to the group types
// instantiated here. A further group needs its own line below.
#define KAL_FIELD_TEXT(G)                                                                   \
  template uint32_t ChoiceValue<G>(const Field<G>&, std::u16string_view);                   \
  template bool ApplyFieldLine<G>(std::span<const Field<G>* const>, uint8_t*, uint32_t,     \
                                  std::u16string_view, std::u16string_view);                \
  template std::u16string FormatFields<G>(std::span<const Field<G>* const>, const uint8_t*, \
                                          uint32_t);
KAL_FIELD_TEXT(GroupId::Ime)
KAL_FIELD_TEXT(GroupId::Kme)
KAL_FIELD_TEXT(GroupId::Skin)
#undef KAL_FIELD_TEXT

}  // namespace kal::settings
