// A simulated application edit control: the text and caret that keys and commits reach when
// the input method runs outside a real desktop (the command-line host and tests).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_key_event.h"

namespace kal::host {

// The character a key types on a US layout with the given live states, as the system's key
// translation would deliver it to the application; nothing for keys that type none.
// Enter gives '\n', Tab '\t'; keys typed with Ctrl or Alt give nothing.
std::optional<char16_t> TypedCharacter(uint8_t virtualKey, const ModifierState& modifiers);

class SimulatedTextBox {
 public:
  const std::u16string& Text() const { return text_; }
  size_t Caret() const { return caret_; }  // in UTF-16 units

  void Insert(std::u16string_view text);
  void Backspace();
  void Delete();
  void MoveLeft();
  void MoveRight();
  void MoveHome();  // start of the caret's line
  void MoveEnd();   // end of the caret's line

  // A key-down that the input method let through, handled as an edit control does.
  void ReceiveKey(const KeyEvent& event, const ModifierState& modifiers);

 private:
  std::u16string text_;
  size_t caret_ = 0;
};

}  // namespace kal::host
