/*
 * Opens the configuration program or a web address through the desktop's ShellOpen and passes on
 * its result. Without a desktop or resources nothing is started and the answer is false.
 */
#include "engine/commands/config_program.h"

#include <string>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "platform/desktop.h"

namespace kal::engine {

bool StartConfigProgram(InputContext& context, std::u16string_view command) {
  if (context.desktop == nullptr || context.resources == nullptr) return false;
  const std::u16string program =
      platform::PathToUtf16(context.resources->locations.ConfigProgram());
  std::u16string parameters = u"/n ";
  parameters += context.resources->guidText;
  parameters += u' ';
  parameters += command;
  return context.desktop->ShellOpen(program, parameters, false);
}

bool ShowKeyboardMap(InputContext& context) {
  // Checked here because the install location is read before StartConfigProgram makes its own
  // checks.
  if (context.resources == nullptr) return false;
  std::u16string command = u"/showurl 'mk:@MSITStore:";
  command += context.resources->locations.installLocation;
  // The file name is joined on directly, so the install location must end with a separator.
  command += u"main.chm::/keyboardmap.html' /showurlCX 600 /showurlCY 500";
  return StartConfigProgram(context, command);
}

bool OpenWebPage(InputContext& context) {
  if (context.desktop == nullptr || context.resources == nullptr) return false;
  const std::u16string address = Soft(context).Text(settings::soft_field::kWebAddress);
  // An empty address setting means there is no page to open.
  if (address.empty()) return false;
  return context.desktop->ShellOpen(address, u"", false);
}

}  // namespace kal::engine
