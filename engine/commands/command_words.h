// The command words of phrase-command output texts and the small parsers of their arguments.
// Everything here is text in, values out; running the commands is phrase_commands.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace kal::engine {

enum class CommandWord {
  None,          // plain text
  Run,           // run(program, document or address)
  ReadFile,      // readfile(path): the file onto the clipboard, then Ctrl+V
  Help,          // help(page[,width,height])
  Set,           // set(section,key=value)
  Convert,       // convert(mode,value)
  SoftKeyboard,  // skbd(...)
  Config,        // config(command)
  Keyboard,      // text, then keyboard(<vk>...)
  NewKey,        // text, then newkey(...): the text becomes the code
};

// Commit kinds of the command words.
namespace command_kind {
inline constexpr uint32_t kRun = 0x12000;
inline constexpr uint32_t kReadFile = 0x802000;
inline constexpr uint32_t kHelp = 0x42000;
inline constexpr uint32_t kSet = 0x202000;
inline constexpr uint32_t kConvert = 0x102000;
inline constexpr uint32_t kSoftKeyboard = 0x402000;
inline constexpr uint32_t kConfig = 0x22000;
inline constexpr uint32_t kKeyboardAfterText = 0x83000;
inline constexpr uint32_t kKeyboard = 0x82000;
inline constexpr uint32_t kNewKey = 0x4000;
}  // namespace command_kind

inline constexpr size_t kMaxCommandArgumentChars = 511;

struct CommandMatch {
  CommandWord word = CommandWord::None;
  size_t wordStart = 0;  // where the command word begins: the text before it (keyboard, newkey)
  std::u16string_view argument;  // between its "(" and the last ")", at most 511 characters
};

// Recognises the command of an output text: the words that must begin it (letter case
// ignored), then "keyboard(" and "newkey(" anywhere.
CommandMatch FindCommandWord(std::u16string_view text);
// The commit kind of a recognised command; 0x1000 (plain text) for none.
uint32_t CommitKindOf(const CommandMatch& match);

// An argument that begins with "%apppath%" has that word, and one backslash after it, replaced
// by the program folder (which ends with a separator).
std::u16string WithProgramFolder(std::u16string_view argument, std::u16string_view programFolder);

// A web address for "run(": every character above U+007F as the "%XX" bytes of its UTF-8 form;
// at most 511 characters (an encoding that does not fit whole is left out with the rest).
std::u16string PercentEncodeAddress(std::u16string_view address);
bool IsWebAddress(std::u16string_view target);  // begins with "http://", letter case ignored

// Virtual keys the keyboard command presses for its modifiers.
inline constexpr uint16_t kVkShift = 0x10;
inline constexpr uint16_t kVkControl = 0x11;
inline constexpr uint16_t kVkAlt = 0x12;
inline constexpr uint16_t kVkLeftWindows = 0x5B;
inline constexpr uint16_t kVkV = 0x56;

// The keystrokes of a "keyboard(" argument: each token "<vk>" or "<vk.count>" (decimal), with
// "+Shift", "+Alt", "+Ctrl", "+Win" anywhere inside, presses Windows, Ctrl, Shift, Alt as named,
// then vk down and up count times (1..256, else 1), then releases Ctrl, Shift, Alt, Windows.
// Text outside tokens, and tokens without a virtual key 1..254, are ignored.
std::vector<platform::KeyStroke> KeyboardKeyStrokes(std::u16string_view argument);

// "set(" section,key=value; each part may be in double quotes. Unquoted, the section ends at
// the first ",", the key at the first "=", the value at the first ")".
struct SetArgument {
  std::u16string_view section, key, value;
};
bool ParseSetArgument(std::u16string_view argument, SetArgument* out);

// "help(" page[,width,height].
struct HelpArgument {
  std::u16string_view page;
  int width = 0, height = 0;
};
HelpArgument ParseHelpArgument(std::u16string_view argument);

// "convert(" mode,value (no "," gives an empty value).
struct ConvertArgument {
  std::u16string_view mode, value;
};
ConvertArgument ParseConvertArgument(std::u16string_view argument);

// The extension of a path after its last "." (none when a separator follows it), lower case.
std::u16string LowerExtension(std::u16string_view path);

}  // namespace kal::engine
