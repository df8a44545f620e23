/*
 * Turns a typed key script into steps, expands steps into raw key events, and turns raw key events
 * back into script text. Parsing walks the script one character at a time: plain ASCII becomes a
 * key press, a braced group is tried as a window command, then a wait, then a chord or modifier
 * tap. Each press step stores the virtual key, its scan code and the modifiers to hold, so that
 * expansion needs no further lookup. The way back follows the event stream, tracking which
 * modifiers are down to tell text, chords and lone taps apart. Both directions share the name
 * table, while the US-layout character tables exist twice and must agree.
 */
#include "host/sim/host_key_script.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>

#include "engine/input_context.h"

namespace kal::host {

namespace {

// The extended flag is part of the identity of a key: 0x49 with the flag is Page Up, without it
// keypad 9.
struct ScanCode {
  uint16_t code;
  bool extended;
};

// Expects a virtual key of the US layout. Letters are found by their position in a keyboard row,
// the other keys by ranges and a switch; an unlisted key gives code 0.
ScanCode ScanCodeOf(uint8_t key) {
  // Letters in keyboard order give their set-1 scan codes.
  static constexpr std::string_view kRowQ = "QWERTYUIOP";
  static constexpr std::string_view kRowA = "ASDFGHJKL";
  static constexpr std::string_view kRowZ = "ZXCVBNM";
  if (key >= 'A' && key <= 'Z') {
    // The position in the row is added to the code of the row's first key: W is at index 1, so
    // 0x10 + 1 = 0x11.
    if (auto p = kRowQ.find(static_cast<char>(key)); p != std::string_view::npos) {
      return {static_cast<uint16_t>(0x10 + p), false};
    }
    if (auto p = kRowA.find(static_cast<char>(key)); p != std::string_view::npos) {
      return {static_cast<uint16_t>(0x1E + p), false};
    }
    // No check for npos is needed: the three rows together hold all 26 letters, so a letter
    // missing from the first two is in this one.
    return {static_cast<uint16_t>(0x2C + kRowZ.find(static_cast<char>(key))), false};
  }
  // 1 to 9 run from 0x02 to 0x0A. 0 sits to the right of 9 on the keyboard and has 0x0B, so the
  // switch handles it.
  if (key >= '1' && key <= '9') return {static_cast<uint16_t>(0x02 + key - '1'), false};
  // Only F1 to F10 have consecutive codes, 0x3B to 0x44. F11 and F12 continue at 0x57 and are
  // listed in the switch.
  if (key >= vk::kF1 && key < vk::kF1 + 10)
    return {static_cast<uint16_t>(0x3B + key - vk::kF1), false};
  // Keypad digits 0..9 in virtual-key order.
  static constexpr std::array<uint16_t, 10> kPad = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                    0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (key >= vk::kNumpad0 && key < vk::kNumpad0 + 10) return {kPad[key - vk::kNumpad0], false};
  switch (key) {
    case '0':
      return {0x0B, false};
    case vk::kBackspace:
      return {0x0E, false};
    case vk::kTab:
      return {0x0F, false};
    case vk::kEnter:
      return {0x1C, false};
    // The generic Shift, Ctrl and Alt keys count as the left ones. Right Shift has a scan code of
    // its own, whereas right Ctrl and right Alt share the left key's code and differ by the
    // extended flag.
    case vk::kShift:
      return {scan::kLeftShift, false};
    case vk::kLeftShift:
      return {scan::kLeftShift, false};
    case vk::kRightShift:
      return {scan::kRightShift, false};
    case vk::kControl:
      return {scan::kControl, false};
    case vk::kLeftControl:
      return {scan::kControl, false};
    case vk::kRightControl:
      return {scan::kControl, true};
    case vk::kAlt:
      return {scan::kAlt, false};
    case vk::kLeftAlt:
      return {scan::kAlt, false};
    case vk::kRightAlt:
      return {scan::kAlt, true};
    case vk::kCapsLock:
      return {scan::kCapsLock, false};
    case vk::kEscape:
      return {0x01, false};
    case vk::kSpace:
      return {0x39, false};
    case vk::kPageUp:
      return {0x49, true};
    case vk::kPageDown:
      return {0x51, true};
    case vk::kEnd:
      return {0x4F, true};
    case vk::kHome:
      return {0x47, true};
    case vk::kLeft:
      return {0x4B, true};
    case vk::kUp:
      return {0x48, true};
    case vk::kRight:
      return {0x4D, true};
    case vk::kDown:
      return {0x50, true};
    case 0x2D:
      return {0x52, true};  // Insert
    case vk::kDelete:
      return {0x53, true};
    case vk::kMultiply:
      return {0x37, false};
    case vk::kAdd:
      return {0x4E, false};
    case vk::kSubtract:
      return {0x4A, false};
    case vk::kDecimal:
      return {0x53, false};
    case vk::kDivide:
      return {0x35, true};
    case vk::kF1 + 10:
      return {0x57, false};
    case vk::kF1 + 11:
      return {0x58, false};
    case 0xBA:
      return {0x27, false};  // ;
    case 0xBB:
      return {0x0D, false};  // =
    case 0xBC:
      return {0x33, false};  // ,
    case 0xBD:
      return {0x0C, false};  // -
    case 0xBE:
      return {0x34, false};  // .
    case 0xBF:
      return {0x35, false};  // /
    case 0xC0:
      return {0x29, false};  // `
    case 0xDB:
      return {0x1A, false};  // [
    case 0xDC:
      return {0x2B, false};  // backslash
    case 0xDD:
      return {0x1B, false};  // ]
    case 0xDE:
      return {0x28, false};  // '
    default:
      return {0, false};
  }
}

// shift means that the character itself needs Shift, apart from any modifier a chord names.
struct TypedKey {
  uint8_t virtualKey;
  bool shift;
};

// The US-layout key that types an ASCII character.
std::optional<TypedKey> KeyForCharacter(char c) {
  if (c >= 'a' && c <= 'z') return TypedKey{static_cast<uint8_t>(c - 'a' + 'A'), false};
  if (c >= 'A' && c <= 'Z') return TypedKey{static_cast<uint8_t>(c), true};
  if (c >= '0' && c <= '9') return TypedKey{static_cast<uint8_t>(c), false};
  // The index is the digit whose key carries the symbol: % is at index 5, so it becomes Shift+5.
  static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  if (auto p = kShiftedDigits.find(c); p != std::string_view::npos) {
    return TypedKey{static_cast<uint8_t>('0' + p), true};
  }
  // These three tables run in parallel, 11 entries each, and must keep the same order: { is at
  // index 7 of the shifted row, which gives key 0xDB with Shift.
  static constexpr std::string_view kPlain = ";=,-./`[\\]'";
  static constexpr std::string_view kShifted = ":+<_>?~{|}\"";
  static constexpr std::array<uint8_t, 11> kKeys = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
                                                    0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
  if (auto p = kPlain.find(c); p != std::string_view::npos) return TypedKey{kKeys[p], false};
  if (auto p = kShifted.find(c); p != std::string_view::npos) return TypedKey{kKeys[p], true};
  if (c == ' ') return TypedKey{vk::kSpace, false};
  return std::nullopt;
}

struct NamedKey {
  std::string_view name;
  uint8_t virtualKey;
};

// Used in both directions: FindKey looks up a name ignoring case, and KeyNameOf writes the name
// exactly as spelled here.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", vk::kEnter},
    {"Esc", vk::kEscape},
    {"Backspace", vk::kBackspace},
    {"Delete", vk::kDelete},
    {"Tab", vk::kTab},
    {"Left", vk::kLeft},
    {"Right", vk::kRight},
    {"Up", vk::kUp},
    {"Down", vk::kDown},
    {"Home", vk::kHome},
    {"End", vk::kEnd},
    {"PageUp", vk::kPageUp},
    {"PageDown", vk::kPageDown},
    {"CapsLock", vk::kCapsLock},
    {"Space", vk::kSpace},
    {"Insert", 0x2D},
    {"NumAdd", vk::kAdd},
    {"NumSub", vk::kSubtract},
    {"NumMul", vk::kMultiply},
    {"NumDiv", vk::kDivide},
    {"NumDecimal", vk::kDecimal},
};

// A tap sends the generic virtual key, so the side survives only in the scan code and the extended
// flag. held is the bit the modifier adds when it leads a chord.
struct ModifierName {
  std::string_view name;
  uint8_t tapKey;  // the generic VK a tap sends
  uint16_t scanCode;
  bool extended;
  uint8_t held;
};

// A name without a side means the left key, so Shift and LShift give identical steps.
constexpr ModifierName kModifiers[] = {
    {"Shift", vk::kShift, scan::kLeftShift, false, kHeldLeftShift},
    {"LShift", vk::kShift, scan::kLeftShift, false, kHeldLeftShift},
    {"RShift", vk::kShift, scan::kRightShift, false, kHeldRightShift},
    {"Ctrl", vk::kControl, scan::kControl, false, kHeldLeftControl},
    {"LCtrl", vk::kControl, scan::kControl, false, kHeldLeftControl},
    {"RCtrl", vk::kControl, scan::kControl, true, kHeldRightControl},
    {"Alt", vk::kAlt, scan::kAlt, false, kHeldLeftAlt},
    {"LAlt", vk::kAlt, scan::kAlt, false, kHeldLeftAlt},
    {"RAlt", vk::kAlt, scan::kAlt, true, kHeldRightAlt},
};

// Folds ASCII letters only and does not depend on the locale; other bytes must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

const ModifierName* FindModifier(std::string_view name) {
  for (const auto& m : kModifiers) {
    if (EqualsIgnoringCase(m.name, name)) return &m;
  }
  return nullptr;
}

// A named key (case-insensitive) or, when one character, the key that types it.
std::optional<TypedKey> FindKey(std::string_view name) {
  // A single character brings its own Shift: {Ctrl+A} also holds Shift, {Ctrl+a} does not. This
  // also makes {F} the letter key and not a function key.
  if (name.size() == 1) return KeyForCharacter(name[0]);
  for (const auto& k : kNamedKeys) {
    if (EqualsIgnoringCase(k.name, name)) return TypedKey{k.virtualKey, false};
  }
  // Reads the number after a prefix and gives -1 when the name does not fit. count is exclusive,
  // so 13 admits F12 and rejects F13.
  auto numbered = [&](std::string_view prefix, int count) -> int {
    // The name must be longer than the prefix, which guarantees that digits[0] below exists.
    if (name.size() <= prefix.size() ||
        !EqualsIgnoringCase(name.substr(0, prefix.size()), prefix)) {
      return -1;
    }
    int n = 0;
    const auto digits = name.substr(prefix.size());
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Rejects trailing text, overflow and leading zeros, so F05 is no key. A lone 0 is let through
    // for Num0.
    if (ec != std::errc{} || end != digits.data() + digits.size() || digits[0] == '0') {
      if (digits == "0") return 0;
      return -1;
    }
    return n < count ? n : -1;
  };
  // F0 comes back as 0 and a negative number stays negative; the lower bound here turns both away.
  if (int f = numbered("F", 13); f >= 1)
    return TypedKey{static_cast<uint8_t>(vk::kF1 + f - 1), false};
  if (int n = numbered("Num", 10); n >= 0) {
    return TypedKey{static_cast<uint8_t>(vk::kNumpad0 + n), false};
  }
  return std::nullopt;
}

// Builds a complete press step, with the scan code looked up now so that ExpandStep can copy it.
ScriptStep PressStep(std::string label, TypedKey key, uint8_t held) {
  ScriptStep step;
  step.kind = ScriptStepKind::Press;
  step.label = std::move(label);
  step.virtualKey = key.virtualKey;
  const ScanCode sc = ScanCodeOf(key.virtualKey);
  step.scanCode = sc.code;
  step.extended = sc.extended;
  step.held = held;
  // Left Shift is added only when the chord holds neither Shift, so {RShift+A} keeps the right one
  // alone.
  if (key.shift && !(held & (kHeldLeftShift | kHeldRightShift))) step.held |= kHeldLeftShift;
  return step;
}

// Up to `count` decimal integers separated by ':' (at least one); false when anything else is
// there. Numbers left out stay as they were.
bool ParseNumbers(std::string_view text, std::span<int> numbers) {
  size_t n = 0;
  for (;;) {
    // Reached with a full span only after another colon, so a fourth number in a span of three
    // fails. On failure the numbers already read stay written, and the callers then give up.
    if (n == numbers.size()) return false;
    const size_t colon = text.find(':');
    const std::string_view part = text.substr(0, colon);
    // from_chars takes a minus sign but no plus sign or leading blank. The callers check the range
    // themselves.
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), numbers[n]);
    if (part.empty() || ec != std::errc{} || end != part.data() + part.size()) return false;
    ++n;
    if (colon == std::string_view::npos) return true;
    text = text.substr(colon + 1);
  }
}

// "Command:N[:A[:B]]" or "Menu:ITEM[:SLOT]"; nullopt when inner is neither, else whether it
// parsed (why says what is wrong).
std::optional<bool> ParseWindowCommand(std::string_view inner, std::string label, ScriptStep* step,
                                       std::string* why) {
  constexpr std::string_view kCommand = "Command:";
  constexpr std::string_view kMenu = "Menu:";
  const bool menu =
      inner.size() >= kMenu.size() && EqualsIgnoringCase(inner.substr(0, kMenu.size()), kMenu);
  const bool command = inner.size() >= kCommand.size() &&
                       EqualsIgnoringCase(inner.substr(0, kCommand.size()), kCommand);
  // nullopt tells ParseBraced to go on with the other forms, while false stops it with the message
  // in why.
  if (!menu && !command) return std::nullopt;
  // The step is filled in before the numbers are checked, so it must be discarded when the result
  // is false.
  step->kind = ScriptStepKind::WindowCommand;
  step->label = std::move(label);
  if (command) {
    int numbers[3] = {0, 0, 0};
    if (!ParseNumbers(inner.substr(kCommand.size()), numbers) || numbers[0] < 0) {
      *why = "a window command is {Command:N}, {Command:N:A} or {Command:N:A:B} with integers";
      return false;
    }
    step->command = numbers[0];
    step->commandA = numbers[1];
    step->commandB = numbers[2];
    return true;
  }
  int numbers[2] = {0, 0};
  // A slot left out stays 0, which stands for the selected candidate: {Menu:3} gives item 3 and
  // slot 0.
  if (!ParseNumbers(inner.substr(kMenu.size()), numbers) || numbers[0] < 1 ||
      numbers[0] > kCandidateMenuItems || numbers[1] < 0 || numbers[1] > engine::kMaxPageSlots) {
    *why =
        "a candidate-menu command is {Menu:ITEM} or {Menu:ITEM:SLOT} with ITEM 1..9 and SLOT "
        "0..10 (0: the selected candidate)";
    return false;
  }
  // A menu choice travels as an ordinary window command, with the item in commandA and the slot in
  // commandB.
  step->command = kCandidateMenuCommand;
  step->commandA = numbers[0];
  step->commandB = numbers[1];
  return true;
}

// Parses the text between braces; false with a message on failure.
bool ParseBraced(std::string_view inner, std::string label, ScriptStep* step, std::string* why) {
  // label is copied here, not moved, because the forms below still need it when this one does not
  // match.
  if (const auto parsed = ParseWindowCommand(inner, label, step, why)) return *parsed;
  constexpr std::string_view kWait = "Wait:";
  // The strict comparison demands at least one character after the colon; a bare {Wait:} falls
  // through and ends as an unknown key name.
  if (inner.size() > kWait.size() && EqualsIgnoringCase(inner.substr(0, kWait.size()), kWait)) {
    const auto digits = inner.substr(kWait.size());
    uint32_t ms = 0;
    // The target is unsigned, so a minus sign is refused, as is a value too large for 32 bits.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    if (ec != std::errc{} || end != digits.data() + digits.size()) {
      *why = "bad wait time";
      return false;
    }
    step->kind = ScriptStepKind::Wait;
    step->label = std::move(label);
    step->waitMilliseconds = ms;
    return true;
  }
  uint8_t held = 0;
  std::string_view rest = inner;
  // Leading "Modifier+" parts; what remains is the key (which may itself be "+").
  for (;;) {
    const size_t plus = rest.find('+');
    // A plus at the start or end of the rest is not a separator. In {Ctrl++} the first plus splits
    // off Ctrl, and the remaining "+" is the key, typed as Shift with the = key.
    if (plus == std::string_view::npos || plus == 0 || plus + 1 == rest.size()) break;
    const ModifierName* m = FindModifier(rest.substr(0, plus));
    if (!m) break;
    held |= m->held;
    rest = rest.substr(plus + 1);
  }
  // A modifier as the last part is a tap when it stands alone, as in {Shift}; after other
  // modifiers, as in {Ctrl+Shift}, it is an error.
  if (const ModifierName* m = FindModifier(rest)) {
    if (held != 0) {
      *why = "a chord must end with a key that is not a modifier";
      return false;
    }
    step->kind = ScriptStepKind::ModifierTap;
    step->label = std::move(label);
    step->virtualKey = m->tapKey;
    step->scanCode = m->scanCode;
    step->extended = m->extended;
    return true;
  }
  const auto key = FindKey(rest);
  if (!key) {
    *why = "unknown key name";
    return false;
  }
  *step = PressStep(std::move(label), *key, held);
  return true;
}

}  // namespace

// Replaces the contents of steps. On failure error names the byte offset, and steps keeps what was
// parsed before that point.
bool ParseKeyScript(std::string_view script, std::vector<ScriptStep>* steps, std::string* error) {
  steps->clear();
  size_t i = 0;
  while (i < script.size()) {
    const char c = script[i];
    if (c == '{' || c == '}') {
      // Doubled braces are tested first, so {{ types a brace and never opens a group. The lookup
      // always has a value, as both braces are in the shifted table of KeyForCharacter.
      if (i + 1 < script.size() && script[i + 1] == c) {
        steps->push_back(PressStep(std::string(1, c), *KeyForCharacter(c), 0));
        i += 2;
        continue;
      }
      if (c == '}') {
        *error = "unmatched } at offset " + std::to_string(i) + " (type a brace as }})";
        return false;
      }
      // The group ends at the first closing brace, so a chord cannot name } directly;
      // {Ctrl+Shift+]} reaches the same key.
      const size_t close = script.find('}', i + 1);
      if (close == std::string_view::npos) {
        *error = "unclosed { at offset " + std::to_string(i);
        return false;
      }
      const std::string_view inner = script.substr(i + 1, close - i - 1);
      std::string label(script.substr(i, close - i + 1));
      ScriptStep step;
      std::string why;
      if (!ParseBraced(inner, label, &step, &why)) {
        *error = why + " " + label + " at offset " + std::to_string(i);
        return false;
      }
      steps->push_back(std::move(step));
      i = close + 1;
      continue;
    }
    // Line breaks and tabs have no entry in KeyForCharacter, so they are errors; Enter and Tab
    // need their braced names.
    const auto key = KeyForCharacter(c);
    if (!key) {
      *error = "character at offset " + std::to_string(i) +
               " cannot be typed as a key (use printable ASCII or a {Name})";
      return false;
    }
    steps->push_back(PressStep(std::string(1, c), *key, 0));
    ++i;
  }
  return true;
}

namespace {

// ---- writing events back as a script ----

enum ModifierKind : uint8_t { kNoModifier, kModShift, kModControl, kModAlt, kModWindows };

// right is false for the left key, which is also the side written without a prefix.
struct ModifierKey {
  ModifierKind kind;
  bool right;
};

// Accepts both the generic and the sided virtual keys. For the generic ones the side comes from
// the scan code for Shift and from the extended flag for Ctrl and Alt.
ModifierKey ModifierOf(const KeyEvent& event) {
  switch (event.virtualKey) {
    case vk::kShift:
      return {kModShift, event.scanCode == scan::kRightShift};
    case vk::kLeftShift:
    case vk::kRightShift:
      return {kModShift, event.virtualKey == vk::kRightShift};
    case vk::kControl:
    case vk::kAlt:
      return {event.virtualKey == vk::kControl ? kModControl : kModAlt, event.extended};
    case vk::kLeftControl:
    case vk::kRightControl:
      return {kModControl, event.virtualKey == vk::kRightControl};
    case vk::kLeftAlt:
    case vk::kRightAlt:
      return {kModAlt, event.virtualKey == vk::kRightAlt};
    case 0x5B:  // the Windows keys
    case 0x5C:
      return {kModWindows, event.virtualKey == 0x5C};
    default:
      return {kNoModifier, false};
  }
}

// From here on the plain name ModifierName means this function; it hides the struct of the same
// name, which would have to be written as struct ModifierName.
std::string_view ModifierName(ModifierKey m) {
  switch (m.kind) {
    case kModShift:
      return m.right ? "RShift" : "Shift";
    case kModControl:
      return m.right ? "RCtrl" : "Ctrl";
    case kModAlt:
      return m.right ? "RAlt" : "Alt";
    case kModWindows:
      return m.right ? "RWin" : "Win";
    case kNoModifier:
      break;
  }
  return {};
}

// The ASCII character a key types with or without Shift; 0 for keys that type none here.
char CharacterOfKey(uint8_t key, bool shift) {
  if (key >= 'A' && key <= 'Z') return static_cast<char>(shift ? key : key - 'A' + 'a');
  if (key >= '0' && key <= '9') {
    static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
    return shift ? kShiftedDigits[key - '0'] : static_cast<char>(key);
  }
  // The same three parallel tables as in KeyForCharacter, searched by key instead of by character;
  // a change to one set must be made to the other.
  static constexpr std::string_view kPlain = ";=,-./`[\\]'";
  static constexpr std::string_view kShifted = ":+<_>?~{|}\"";
  static constexpr std::array<uint8_t, 11> kKeys = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
                                                    0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i] == key) return shift ? kShifted[i] : kPlain[i];
  }
  return 0;
}

// The name a key has inside braces: "Enter", "F5", "Num3", "a", or "VK:5B".
std::string KeyNameOf(uint8_t key) {
  if (key == vk::kSpace) return "Space";
  for (const auto& named : kNamedKeys) {
    if (named.virtualKey == key) return std::string(named.name);
  }
  if (key >= vk::kF1 && key < vk::kF1 + 12) return "F" + std::to_string(key - vk::kF1 + 1);
  if (key >= vk::kNumpad0 && key < vk::kNumpad0 + 10) {
    return "Num" + std::to_string(key - vk::kNumpad0);
  }
  // The unshifted character is used because the chord spells out Shift itself. It also keeps } out
  // of the group, where it would end the group early.
  if (const char c = CharacterOfKey(key, false)) return std::string(1, c);
  char hex[8];
  std::snprintf(hex, sizeof hex, "VK:%02X", key);
  return hex;
}

}  // namespace

// Writes text for key-down events and for modifier taps. Caps Lock state is not considered, so
// letter case follows Shift alone.
std::string KeyScriptText(std::span<const KeyEvent> events) {
  // Held modifiers by kind and side: bit (kind * 2 + right).
  uint32_t held = 0;
  // Two bits per kind, left then right: Ctrl has kind 2, so left is bit 4 and right is bit 5.
  auto bit = [](ModifierKey m) { return 1u << (m.kind * 2 + (m.right ? 1 : 0)); };
  auto isHeld = [&](ModifierKind kind) { return (held & (3u << (kind * 2))) != 0; };
  // The last modifier newly pressed, as long as nothing has happened since that rules out a tap.
  std::optional<ModifierKey> tapCandidate;
  std::string out;
  for (const KeyEvent& event : events) {
    const ModifierKey modifier = ModifierOf(event);
    if (modifier.kind != kNoModifier) {
      if (!event.keyUp) {
        // Auto-repeat sends further key-downs for a modifier already held. Without this test, a
        // repeat after Shift+A would make Shift a tap candidate again.
        if (!(held & bit(modifier))) tapCandidate = modifier;
        held |= bit(modifier);
      } else {
        if (tapCandidate && tapCandidate->kind == modifier.kind &&
            tapCandidate->right == modifier.right) {
          out += "{" + std::string(ModifierName(modifier)) + "}";
        }
        // Any modifier release ends the candidate, so after Shift down, Ctrl down, Ctrl up, Shift
        // up only {Ctrl} is written.
        tapCandidate.reset();
        held &= ~bit(modifier);
      }
      continue;
    }
    // Releases of ordinary keys are skipped before the reset below, so letting go of a letter
    // during a Shift tap does not spoil the tap.
    if (event.keyUp) continue;
    tapCandidate.reset();
    const bool shift = isHeld(kModShift);
    const bool chord = isHeld(kModControl) || isHeld(kModAlt) || isHeld(kModWindows);
    const char typed = CharacterOfKey(event.virtualKey, shift);
    // Shift is absorbed by the character, so Shift+a is written as A. Space types the same with
    // Shift, so Shift+Space must be written as a chord to keep the Shift.
    if (!chord && (typed != 0 || (event.virtualKey == vk::kSpace && !shift))) {
      // A literal brace is doubled, as ParseKeyScript expects.
      if (typed == '{' || typed == '}') out.push_back(typed);
      out.push_back(typed != 0 ? typed : ' ');
      continue;
    }
    std::string name = "{";
    // The order is fixed whatever the order of the presses: Shift, then Ctrl, then c gives
    // {Ctrl+Shift+c}.
    for (const ModifierKind kind : {kModControl, kModAlt, kModShift, kModWindows}) {
      if (!isHeld(kind)) continue;
      // A side is named only when the right-hand key alone is held.
      const bool rightOnly = (held & (3u << (kind * 2))) == (2u << (kind * 2));
      name += std::string(ModifierName({kind, rightOnly})) + "+";
    }
    out += name + KeyNameOf(event.virtualKey) + "}";
  }
  return out;
}

// A generic modifier key gets the left key's scan code, and a key ScanCodeOf does not list gets 0.
KeyEvent KeyEventFor(uint8_t virtualKey, bool keyUp) {
  const ScanCode sc = ScanCodeOf(virtualKey);
  return KeyEvent{virtualKey, sc.code, sc.extended, keyUp};
}

// Produces a balanced sequence: every key pressed here is released again before it ends.
std::vector<KeyEvent> ExpandStep(const ScriptStep& step) {
  std::vector<KeyEvent> events;
  // These steps have no key events; the empty list leaves the wait or the command to the caller.
  if (step.kind == ScriptStepKind::Wait || step.kind == ScriptStepKind::WindowCommand) {
    return events;
  }
  if (step.kind == ScriptStepKind::ModifierTap) {
    events.push_back({step.virtualKey, step.scanCode, step.extended, false});
    events.push_back({step.virtualKey, step.scanCode, step.extended, true});
    return events;
  }
  struct Held {
    uint8_t bit;
    uint8_t key;
    uint16_t scanCode;
    bool extended;
  };
  // Press order of the held modifiers. The virtual keys are generic, so the side shows in the scan
  // code or the extended flag, as ModifierOf reads it.
  static constexpr Held kOrder[] = {
      {kHeldLeftControl, vk::kControl, scan::kControl, false},
      {kHeldRightControl, vk::kControl, scan::kControl, true},
      {kHeldLeftAlt, vk::kAlt, scan::kAlt, false},
      {kHeldRightAlt, vk::kAlt, scan::kAlt, true},
      {kHeldLeftShift, vk::kShift, scan::kLeftShift, false},
      {kHeldRightShift, vk::kShift, scan::kRightShift, false},
  };
  for (const auto& h : kOrder) {
    if (step.held & h.bit) events.push_back({h.key, h.scanCode, h.extended, false});
  }
  events.push_back({step.virtualKey, step.scanCode, step.extended, false});
  events.push_back({step.virtualKey, step.scanCode, step.extended, true});
  // Modifiers go up in reverse, after the key. {Ctrl+A} expands to Ctrl down, Shift down, A down,
  // A up, Shift up, Ctrl up.
  for (auto it = std::rbegin(kOrder); it != std::rend(kOrder); ++it) {
    if (step.held & it->bit) events.push_back({it->key, it->scanCode, it->extended, true});
  }
  return events;
}

}  // namespace kal::host
