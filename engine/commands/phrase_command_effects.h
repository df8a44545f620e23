// What each command word of a phrase command does when it runs (RunCommand). The argument has
// "%apppath%" already replaced. Every effect fails silently.
#pragma once

#include <string_view>

namespace kal::engine {

struct InputContext;

// "run(": opens the argument through the shell ("open", shown normally); a web address is
// percent-encoded first. The whole argument is the thing opened: it is never split into a
// program and parameters.
void RunProgram(InputContext& context, std::u16string_view argument);
// "readfile(": a picture, bitmap, document or text file onto the clipboard, then Ctrl+V.
void PasteFile(InputContext& context, std::u16string_view argument);
// "help(": a page of main.chm, in the configuration program when a size is given.
void ShowHelp(InputContext& context, std::u16string_view argument);
// "set(": one text-settings line applied to the live settings.
void ApplySetting(InputContext& context, std::u16string_view argument);
// "convert(": punctuation, width, or simplified/traditional output.
void ConvertMode(InputContext& context, std::u16string_view argument);
// "skbd(": window command 513 with a layout beyond the last, which switches it off.
void SwitchSoftKeyboard(InputContext& context);
// "config(": the configuration program with the argument as its command.
void StartConfiguration(InputContext& context, std::u16string_view argument);
// "keyboard(": the key presses of the argument's tokens.
void PressKeys(InputContext& context, std::u16string_view argument);

}  // namespace kal::engine
