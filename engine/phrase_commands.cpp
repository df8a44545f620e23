/*
 * Recognises command phrases by their fixed prefix, closing parenthesis and minimum length, while
 * expanding or running one just reports false.
 */
#include "engine/phrase_commands.h"

#include <cstring>

#include "engine/input_context.h"
#include "engine/text_buffer.h"

namespace kal::engine {

bool IsPhraseCommand(const uint8_t* phrase, int length) {
  static constexpr char kPrefix[] = "$klcmd(";
  constexpr int kPrefixLength = sizeof(kPrefix) - 1;
  if (phrase == nullptr || length < 11) return false;
  if (std::memcmp(phrase, kPrefix, kPrefixLength) != 0 || phrase[length - 1] != ')') return false;
  // Bytes are not characters: the prefix, one three-byte character and ")" make 11 bytes but 9
  // characters.
  return CountUtf8Chars(phrase, length) >= 11;
}

bool ExpandPhraseCommand(InputContext&, const uint8_t*, int, char16_t*, int*, char16_t*, int*) {
  return false;
}

bool RunPhraseCommand(InputContext&) { return false; }

}  // namespace kal::engine
