// The forms a typed number is offered in during temporary English: Chinese numerals, capital
// amounts, dates, digit-by-digit readings, thousands separators and the enclosed-digit symbols.
#pragma once

#include <string_view>

namespace kal::engine {

inline constexpr int kMaxNumberForms = 11;
inline constexpr int kMaxNumberFormUnits = 128;

// The forms of one number, in the order they are offered; forms that cannot be built are left out.
struct NumberForms {
  int count = 0;
  int length[kMaxNumberForms] = {};
  char16_t text[kMaxNumberForms][kMaxNumberFormUnits + 1] = {};
};

// number holds ASCII digits and full stops only (the caller maps keypad keys first). A number
// without any digit has no forms.
void BuildNumberForms(std::u16string_view number, NumberForms* forms);

}  // namespace kal::engine
