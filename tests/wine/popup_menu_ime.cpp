// The IMM32 host's UI commands and popup menus under Wine, on the test installation
// (ime_install): a button's command and an entry chosen from the input menu run their UI
// command, rewrite the input context's conversion mode and reach the application as
// IMN_SETCONVERSIONMODE; the main menu's first entry starts the configuration program with its
// command line.
#include <string>
#include <vector>

#include "engine/input_context.h"
#include "host/win32/imc_lock.h"
#include "host/win32/imm_api.h"
#include "host/win32/imm_context.h"
#include "host/win32/popup_menus.h"
#include "platform/files.h"
#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"

namespace kal::wine_test {
namespace {

std::vector<WPARAM> g_notifications;
std::vector<WPARAM> g_keys;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_IME_NOTIFY) g_notifications.push_back(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (!menu) return;
  KillTimer(nullptr, id);
  for (WPARAM key : g_keys) {
    PostMessageW(menu, WM_KEYDOWN, key, 0);
    PostMessageW(menu, WM_KEYUP, key, 0xC0000000);
  }
}

bool Choose(host::win32::ImmContext& state, ui::MenuKind kind, std::vector<WPARAM> keys) {
  g_keys = std::move(keys);
  SetTimer(nullptr, 0, 100, OnTimer);
  return host::win32::ShowPopupMenu(state, kind, 1, nullptr);
}

bool Has(WPARAM notification) {
  for (WPARAM n : g_notifications) {
    if (n == notification) return true;
  }
  return false;
}

void Run(HWND window, HIMC imc) {
  std::unique_ptr<host::win32::ImmContext> state = host::win32::CreateImmContext();
  if (!KAL_CHECK(state != nullptr)) return;
  {
    host::win32::ImcLock context(imc);
    if (!KAL_CHECK(static_cast<bool>(context))) return;
    host::win32::NoteHandles(*state, imc, *context);
    context->fdwConversion = state->session.ConversionMode();
  }
  host::win32::AddLiveImmContext(state.get());
  const HWND foreground = GetForegroundWindow();

  // Input menu: the second entry is "英文输入" (260).
  g_notifications.clear();
  KAL_CHECK(Choose(*state, ui::MenuKind::Input, {VK_DOWN, VK_DOWN, VK_RETURN}));
  KAL_CHECK(state->session.Context()->modes & engine::kModeEnglish);
  {
    host::win32::ImcLock context(imc);
    KAL_CHECK(context && (context->fdwConversion & IME_CMODE_NOCONVERSION));
  }
  KAL_CHECK(Has(IMN_SETCONVERSIONMODE));

  // Then the first, "中文输入" (259).
  g_notifications.clear();
  KAL_CHECK(Choose(*state, ui::MenuKind::Input, {VK_DOWN, VK_RETURN}));
  KAL_CHECK(!(state->session.Context()->modes & engine::kModeEnglish));
  {
    host::win32::ImcLock context(imc);
    KAL_CHECK(context && !(context->fdwConversion & IME_CMODE_NOCONVERSION));
  }
  KAL_CHECK(Has(IMN_SETCONVERSIONMODE));

  // A button's command through the engine context, as the module's windows send it.
  g_notifications.clear();
  KAL_CHECK(
      host::win32::RunUiCommand(*state->session.Context(), {engine::ui_command::kFullWidthOn}));
  {
    host::win32::ImcLock context(imc);
    KAL_CHECK(context && (context->fdwConversion & IME_CMODE_FULLSHAPE));
  }
  KAL_CHECK(Has(IMN_SETCONVERSIONMODE));
  KAL_CHECK(!host::win32::RunUiCommand(*state, {12345}));

  // Esc chooses nothing and changes nothing.
  g_notifications.clear();
  KAL_CHECK(!Choose(*state, ui::MenuKind::Input, {VK_ESCAPE}));
  KAL_CHECK(g_notifications.empty());

  // The menus themselves never move the foreground (the configuration program started next
  // may take it, as a program started normally does).
  KAL_CHECK(GetForegroundWindow() == foreground || GetForegroundWindow() == window);

  // Main menu, first entry "属性设置(&S)": the configuration program's main page.
  ForgetConfigCall();
  KAL_CHECK(Choose(*state, ui::MenuKind::Main, {VK_DOWN, VK_RETURN}));
  const std::string called = WaitForConfigCall();
  if (!KAL_CHECK(called.find("/n {3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}") != std::string::npos)) {
    std::printf("  configuration program called with '%s'\n", called.c_str());
  }
  host::win32::RemoveLiveImmContext(state.get());
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"kal-popup-menu-ime";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"kal-popup-menu-ime", WS_OVERLAPPEDWINDOW, 10,
                                10, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
  if (!KAL_CHECK(window != nullptr)) return Finish();
  ShowWindow(window, SW_SHOW);
  HIMC imc = ImmCreateContext();
  KAL_CHECK(imc != nullptr);
  if (imc) {
    const HIMC previous = ImmAssociateContext(window, imc);
    Run(window, imc);
    ImmAssociateContext(window, previous);
    ImmDestroyContext(imc);
  }
  DestroyWindow(window);
  return Finish();
}
