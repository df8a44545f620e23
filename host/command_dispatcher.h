// Carries out the UI commands of buttons, popup menus and language-bar items on a host session.
// What only touches the engine context runs there; what belongs to the host (the open status,
// the language bar, the status window, the loaded skin, telling the application) goes through
// the small CommandHost interface that each host completes with its own notifications.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/keys/ui_commands.h"
#include "host/host_session.h"
#include "ui/menu/popup_menu.h"

namespace kal::ui {
struct SkinPackage;
}

namespace kal::host {

class CommandHost {
 public:
  virtual ~CommandHost() = default;
  // TSF carries out the TSF-only commands and shows the mode tips.
  virtual bool IsTsf() const { return false; }
  // The session's notices of the command are complete: tell the application (IMM32: the
  // conversion-mode notice becomes ImmSetConversionStatus and IMN_SETCONVERSIONMODE).
  virtual void DeliverNotices() = 0;
  // TSF: a short tip near the caret after the width and punctuation commands.
  virtual void ShowModeTip(std::u16string_view text) { (void)text; }
  // TSF: the language-bar items show the new modes.
  virtual void RefreshLanguageBar() {}
  // TSF: "是否嵌入状态栏窗口" was toggled: rebuild the items and the status window.
  virtual void StatusEmbeddingChanged() {}
  // The status-window entry of the main menu.
  virtual ui::StatusWindowState StatusWindow() const { return ui::StatusWindowState::None; }
  virtual void ShowStatusWindow(bool show) { (void)show; }
  // The context's loaded skin (null when the host keeps none), and the news that it changed:
  // the windows lay themselves out again.
  virtual ui::SkinPackage* Skin() { return nullptr; }
  virtual void SkinChanged() {}
  // Around a modal loop (a popup menu): the host stays alive until the loop is left, and
  // leaving answers whether it is still the same live host; when not (TSF: the service was
  // deactivated or released meanwhile) nothing of the session may be touched any more.
  virtual void EnterModalLoop() {}
  virtual bool LeaveModalLoop() { return true; }
};

// The tip shown under TSF after commands 8193 to 8196 ("全", "半", ".,", "。，"); empty for others.
std::u16string_view ModeTipText(int command);

// Whether the IMM32 host rewrites the conversion mode after the command.
bool IsModeCommand(int command);

// Runs one UI command. False when the command is not one of the set (or not for this host).
bool DispatchUiCommand(HostSession& session, const engine::UiCommand& command, CommandHost& host);

// Runs the menu entry the user chose: its UI command, a skin choice ("使用皮肤名称" becomes
// the package's file name, then the skin is reloaded when it differs), or the status window.
// False for entries without an action ("取消(&C)").
bool RunMenuEntry(HostSession& session, const ui::MenuEntry& entry, CommandHost& host);

// The situation a menu is built in, as the host sees it (skins listed for the main menu only).
ui::MenuSituation MenuSituationFor(const HostSession& session, ui::MenuKind kind,
                                   const CommandHost& host, int candidateSlot = 1);

}  // namespace kal::host
