// ImeConfigure: the system's "properties" of the input method start the configuration program.
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <string>

#include "engine/input_context.h"
#include "host/entry_barrier.h"
#include "host/win32/imm_api.h"
#include "platform/win32/wide.h"
#include "settings/install_locations.h"

extern "C" BOOL WINAPI ImeConfigure(HKL /*layout*/, HWND window, DWORD /*mode*/, LPVOID /*data*/) {
  return kal::host::GuardEntry<BOOL>(FALSE, [&]() -> BOOL {
    using kal::platform::win32::Wide;
    const std::u16string_view guid = kal::engine::kImeGuidText;
    // The program folder is all that is needed: the configuration program also has to start when
    // the data folder is broken, to repair it.
    const auto locations = kal::settings::ReadInstallLocations(guid);
    if (!locations) return FALSE;
    const std::wstring program = Wide(locations->installLocation) + L"config.exe";
    const std::wstring parameters = L"/n '" + Wide(guid) + L"'";
    ShellExecuteW(window, L"open", program.c_str(), parameters.c_str(), nullptr, SW_SHOW);
    return FALSE;
  });
}
