// Starting the configuration program (config.exe in the install folder) through the desktop's
// shell, as "/n {GUID} command".
#pragma once

#include <string_view>

namespace kal::engine {

struct InputContext;

bool StartConfigProgram(InputContext& context, std::u16string_view command);
// The keyboard-map page of the help file, shown by the configuration program.
bool ShowKeyboardMap(InputContext& context);
// The input method's web page kept in the soft settings.
bool OpenWebPage(InputContext& context);

}  // namespace kal::engine
