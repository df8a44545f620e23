// The `KeyAction`s of the key-function table, their names, and action lists as text
// ("清除输入,撤销输入,").
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/key_code.h"

namespace kal::settings {

// One action: its name and the bits it sets. Indexed actions carry their index in
// kActionIndexMask.
struct KeyAction {
  std::u16string_view name;
  ActionCode code;
};

// Every action in the order of the bit tables (low word first), which is also the order of
// FormatActions.
std::span<const KeyAction> AllKeyActions();

// The action named exactly `name`, or null.
const KeyAction* FindKeyAction(std::u16string_view name);

// True when `action` (a single KeyAction code) is part of `code`.
bool HasAction(ActionCode code, ActionCode action);

// Names are found as substrings anywhere; order and separators do not matter. Within a group
// of exclusive actions only the first name found counts, and the index field holds at most one
// indexed action: the first found (commit, then frequency, delete, custom candidate).
ActionCode ParseActions(std::u16string_view text);

// The names of all set actions, each followed by "," except "定制1" to "定制3".
std::u16string FormatActions(ActionCode code);

}  // namespace kal::settings
