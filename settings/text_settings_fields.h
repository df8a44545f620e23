// The text form of a group's scalar fields, by walking the group's field table
// (settings_fields.h): one line applied to the group, or the group's lines written in table
// order with their comments.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "settings/settings_field.h"

namespace kal::settings {

// Applies a "key=value" line to the field whose key or alias it names. False when no field takes
// the key, or the field needs a capability that `features` (the ImeGroup Features word; 0 for
// the other groups) lacks; nothing changes then.
template <GroupId G>
bool ApplyFieldLine(std::span<const Field<G>* const> fields, uint8_t* group, uint32_t features,
                    std::u16string_view key, std::u16string_view value);

// The lines of every field with a text key that `features` lets show, each ended by CR LF.
template <GroupId G>
std::u16string FormatFields(std::span<const Field<G>* const> fields, const uint8_t* group,
                            uint32_t features);

// The value a Choice field stores for a text: the named choice, else the field's otherValue.
template <GroupId G>
uint32_t ChoiceValue(const Field<G>& field, std::u16string_view value);

}  // namespace kal::settings
