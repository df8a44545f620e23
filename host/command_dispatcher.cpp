/*
 * Routes a command id or a chosen menu entry to the session, the settings or the host, and reports
 * whether it was carried out. A menu entry that carries a UI command goes through the same
 * dispatcher as other commands, while skin and status-window entries are handled beside it. These
 * functions keep no state of their own. The host is told to deliver notices as soon as a session
 * call has returned, because the next session entry clears them.
 */
#include "host/command_dispatcher.h"

#include "engine/context_resources.h"
#include "settings/settings_layout.h"
#include "ui/skin.h"

namespace kal::host {

namespace {

namespace cmd = engine::ui_command;
namespace options = settings::layout::options;

}  // namespace

std::u16string_view ModeTipText(int command) {
  switch (command) {
    case cmd::kFullWidthOn:
      return u"全";
    case cmd::kFullWidthOff:
      return u"半";
    case cmd::kEnglishPunctuation:
      return u".,";
    case cmd::kChinesePunctuation:
      return u"。，";
    // The empty view tells DispatchUiCommand that there is no tip: kChineseInput, for example,
    // refreshes the language bar without showing one.
    default:
      return {};
  }
}

// Under TSF the same set decides whether the tip and the language bar are updated. The four ids
// with a text in ModeTipText must stay in it, or their tips would not appear.
bool IsModeCommand(int command) {
  switch (command) {
    case cmd::kChineseInput:
    case cmd::kEnglishInput:
    case cmd::kCloseComposition:
    case cmd::kFullWidthOn:
    case cmd::kFullWidthOff:
    case cmd::kEnglishPunctuation:
    case cmd::kChinesePunctuation:
    case cmd::kTraditionalOutput:
    case cmd::kSimplifiedOutput:
      return true;
    default:
      return false;
  }
}

bool DispatchUiCommand(HostSession& session, const engine::UiCommand& command, CommandHost& host) {
  engine::InputContext* context = session.Context();
  if (context == nullptr) return false;
  engine::UiCommand c = command;
  if (c.id == cmd::kEnglishPunctuationTsf) {
    if (!host.IsTsf()) return false;
    // The id is changed on the local copy, so the session, IsModeCommand and ModeTipText all see
    // the ordinary punctuation command.
    c.id = cmd::kEnglishPunctuation;
  }
  switch (c.id) {
    case cmd::kToggleOpen:
      session.SetOpenStatus(!session.OpenStatus());
      host.DeliverNotices();
      if (host.IsTsf()) host.RefreshLanguageBar();
      return true;
    case cmd::kToggleStatusEmbedding: {
      if (!host.IsTsf()) return false;
      const auto ime = engine::Ime(*context);
      // Writes the opposite of the bit just read. The host is told after the write, so what it
      // rebuilds can read the new value.
      engine::WriteIme(*context).SetBits(
          settings::ime_field::kOptions, options::kEmbedStatusWindow,
          !ime.Has(settings::ime_field::kOptions, options::kEmbedStatusWindow));
      host.StatusEmbeddingChanged();
      return true;
    }
    default:
      break;
  }
  if (!session.RunWindowCommand(c.id, c.a, c.b)) return false;
  host.DeliverNotices();
  if (host.IsTsf() && IsModeCommand(c.id)) {
    const std::u16string_view tip = ModeTipText(c.id);
    if (!tip.empty()) host.ShowModeTip(tip);
    host.RefreshLanguageBar();
  }
  return true;
}

bool RunMenuEntry(HostSession& session, const ui::MenuEntry& entry, CommandHost& host) {
  engine::InputContext* context = session.Context();
  if (context == nullptr) return false;
  switch (entry.action) {
    case ui::MenuAction::None:
      return false;
    case ui::MenuAction::Command:
      return DispatchUiCommand(session, entry.command, host);
    case ui::MenuAction::Skin: {
      if (!ui::IsBareSkinFileName(entry.skinFile)) return false;
      const ui::SkinSources sources = ui::ContextSkinSources(*context);
      if (!sources.settings.IsBound()) return false;
      // A name longer than kSkinNameChars is cut, not refused. The setting is stored even when the
      // host keeps no loaded skin, and SkinChanged follows only when the reload reports a change.
      sources.settings.SetText(settings::skin_field::kSkinName,
                               std::u16string_view(entry.skinFile).substr(0, ui::kSkinNameChars));
      if (ui::SkinPackage* skin = host.Skin()) {
        if (ui::ReloadSkinIfChanged(sources, skin)) host.SkinChanged();
      }
      return true;
    }
    case ui::MenuAction::StatusWindow: {
      const ui::StatusWindowState state = host.StatusWindow();
      if (state == ui::StatusWindowState::None) return false;
      // Works as a toggle: Hidden asks for the window to be shown, and a state other than Hidden
      // or None asks for it to be hidden.
      host.ShowStatusWindow(state == ui::StatusWindowState::Hidden);
      return true;
    }
  }
  return false;
}

ui::MenuSituation MenuSituationFor(const HostSession& session, ui::MenuKind kind,
                                   const CommandHost& host, int candidateSlot) {
  ui::MenuSituation situation;
  situation.tsf = host.IsTsf();
  situation.statusWindow = host.StatusWindow();
  situation.candidateSlot = candidateSlot;
  const engine::InputContext* context = session.Context();
  if (kind == ui::MenuKind::Main && context != nullptr) {
    situation.skins = ui::ListSkins(ui::ContextSkinSources(*context));
  }
  return situation;
}

}  // namespace kal::host
