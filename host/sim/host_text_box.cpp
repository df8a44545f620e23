/*
 * Models an edit control as one UTF-16 string and a caret index into it. Key-downs either edit or
 * move the caret, or insert the character that a US layout gives for the current modifiers.
 * Deleting and moving treat a surrogate pair as one character, and the caret stays between 0 and
 * the text length.
 */
#include "host/sim/host_text_box.h"

namespace kal::host {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::optional<char16_t> TypedCharacter(uint8_t key, const ModifierState& m) {
  if (m.control || m.alt) return std::nullopt;
  if (key >= 'A' && key <= 'Z') {
    // Caps Lock inverts Shift for letters only: with both active, A types "a".
    const bool upper = m.shift != m.capsLock;
    return static_cast<char16_t>(upper ? key : key - 'A' + 'a');
  }
  if (key >= '0' && key <= '9') {
    // Indexed by the digit, so Shift+2 picks entry 2, the "@".
    static constexpr char16_t kShifted[] = u")!@#$%^&*(";
    return m.shift ? kShifted[key - '0'] : static_cast<char16_t>(key);
  }
  if (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9) {
    return static_cast<char16_t>(u'0' + key - vk::kNumpad0);
  }
  struct Oem {
    uint8_t key;
    char16_t plain, shifted;
  };
  static constexpr Oem kOem[] = {{0xBA, u';', u':'}, {0xBB, u'=', u'+'}, {0xBC, u',', u'<'},
                                 {0xBD, u'-', u'_'}, {0xBE, u'.', u'>'}, {0xBF, u'/', u'?'},
                                 {0xC0, u'`', u'~'}, {0xDB, u'[', u'{'}, {0xDC, u'\\', u'|'},
                                 {0xDD, u']', u'}'}, {0xDE, u'\'', u'"'}};
  // Caps Lock plays no part here; Shift alone chooses the column.
  for (const auto& o : kOem) {
    if (o.key == key) return m.shift ? o.shifted : o.plain;
  }
  switch (key) {
    case vk::kSpace:
      return u' ';
    case vk::kEnter:
      return u'\n';
    case vk::kTab:
      return u'\t';
    case vk::kMultiply:
      return u'*';
    case vk::kAdd:
      return u'+';
    case vk::kSubtract:
      return u'-';
    case vk::kDecimal:
      return u'.';
    case vk::kDivide:
      return u'/';
    default:
      return std::nullopt;
  }
}

void SimulatedTextBox::Insert(std::u16string_view text) {
  text_.insert(caret_, text);
  caret_ += text.size();
}

void SimulatedTextBox::Backspace() {
  if (caret_ == 0) return;
  size_t from = caret_ - 1;
  // With a pair at units 0 and 1 and the caret at 2, from drops from 1 to 0 and both units go.
  if (from > 0 && IsLowSurrogate(text_[from]) && IsHighSurrogate(text_[from - 1])) --from;
  text_.erase(from, caret_ - from);
  caret_ = from;
}

void SimulatedTextBox::Delete() {
  if (caret_ >= text_.size()) return;
  size_t count = 1;
  if (IsHighSurrogate(text_[caret_]) && caret_ + 1 < text_.size() &&
      IsLowSurrogate(text_[caret_ + 1])) {
    count = 2;
  }
  text_.erase(caret_, count);
}

void SimulatedTextBox::MoveLeft() {
  if (caret_ == 0) return;
  --caret_;
  // The caret has already moved one unit; if it now stands between the halves of a pair, it takes
  // one more step.
  if (caret_ > 0 && IsLowSurrogate(text_[caret_]) && IsHighSurrogate(text_[caret_ - 1])) --caret_;
}

void SimulatedTextBox::MoveRight() {
  if (caret_ >= text_.size()) return;
  ++caret_;
  if (caret_ < text_.size() && IsLowSurrogate(text_[caret_]) &&
      IsHighSurrogate(text_[caret_ - 1])) {
    ++caret_;
  }
}

void SimulatedTextBox::MoveHome() {
  // The search starts before the caret, so a newline right at the caret belongs to the current
  // line's end. In "ab\ncd" with caret 4 it finds index 2 and the caret goes to 3. At caret 0 the
  // subtraction would wrap, hence the guard.
  const size_t nl = caret_ == 0 ? std::u16string::npos : text_.rfind(u'\n', caret_ - 1);
  caret_ = nl == std::u16string::npos ? 0 : nl + 1;
}

void SimulatedTextBox::MoveEnd() {
  const size_t nl = text_.find(u'\n', caret_);
  caret_ = nl == std::u16string::npos ? text_.size() : nl;
}

void SimulatedTextBox::ReceiveKey(const KeyEvent& event, const ModifierState& modifiers) {
  if (event.keyUp) return;
  // Editing keys are matched without regard to modifiers, so Ctrl+Left moves a single character.
  switch (event.virtualKey) {
    case vk::kBackspace:
      Backspace();
      return;
    case vk::kDelete:
      Delete();
      return;
    case vk::kLeft:
      MoveLeft();
      return;
    case vk::kRight:
      MoveRight();
      return;
    case vk::kHome:
      MoveHome();
      return;
    case vk::kEnd:
      MoveEnd();
      return;
    default:
      break;
  }
  if (const auto c = TypedCharacter(event.virtualKey, modifiers))
    Insert(std::u16string_view(&*c, 1));
}

}  // namespace kal::host
