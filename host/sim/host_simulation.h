// A host without a desktop: a host session, a simulated keyboard and clock, and a simulated
// edit control that receives whatever the input method lets through or commits. Keys that the
// engine injects (Backspaces of an erase, the marker key, a re-sent key, Caps Lock restores,
// the keys of a phrase command) go back through the session as a real key stream would; those
// the session does not take reach the edit control, which also pastes the desktop's clipboard
// text on Ctrl+V and Shift+Insert. Used by `kalime type`, `kalime shell` and the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_session.h"
#include "host/sim/host_key_script.h"
#include "host/sim/host_text_box.h"
#include "platform/desktop.h"

namespace kal::host {

// Remembers what the engine asked of the desktop instead of doing it.
class RecordingDesktop final : public platform::Desktop {
 public:
  struct ShellRequest {
    std::u16string file, parameters;
    bool hidden = false;
  };
  std::optional<std::u16string> ReadClipboardText() override { return clipboard; }
  bool WriteClipboardText(const std::u16string& text) override {
    clipboard = text;
    return true;
  }
  void InjectKeys(const std::vector<platform::KeyStroke>& keys) override;
  bool ShellOpen(const std::u16string& file, const std::u16string& parameters,
                 bool hidden) override;
  platform::MessageBoxAnswer ShowMessageBox(const std::u16string& text,
                                            const std::u16string& caption,
                                            platform::MessageBoxStyle style) override;

  std::optional<std::u16string> clipboard;
  std::vector<ShellRequest> shellRequests;
  std::vector<std::u16string> messages;
  std::vector<platform::KeyStroke> strayKeys;  // injected outside the session (not expected)
};

class SimulatedHost {
 public:
  // location null: the registry's locations, as a real host. desktop null: a RecordingDesktop
  // of the host's own (Desktop()); otherwise the engine's clipboard, shell and message boxes go
  // to that desktop, which must outlive the host.
  explicit SimulatedHost(const engine::ContextLocation* location,
                         platform::Desktop* desktop = nullptr);
  // The same with the session's context made by makeContext (see SessionSetup).
  SimulatedHost(platform::Desktop* desktop,
                std::function<engine::InputContextPtr(const engine::ContextOptions&)> makeContext);

  HostSession& Session() { return *session_; }
  const HostSession& Session() const { return *session_; }
  const SimulatedTextBox& TextBox() const { return box_; }
  const RecordingDesktop& Desktop() const { return ownDesktop_; }

  // Told, once per injection, about the injected keys that the session did not take and that
  // therefore reached the application (the events of those keys, in order).
  using InjectedKeysObserver = std::function<void(std::span<const KeyEvent>)>;
  void ObserveInjectedKeys(InjectedKeysObserver observer) { observer_ = std::move(observer); }
  uint64_t Now() const { return now_; }
  const ModifierState& Modifiers() const { return modifiers_; }

  // One step of a key script with everything it causes, injected keys included. A window
  // command goes to the session as a click in the module's windows would.
  void Run(const ScriptStep& step);
  // Parses and runs a whole script; false (and nothing typed) when it does not parse.
  bool RunScript(std::string_view script, std::string* error);
  // One raw event, as the keyboard would send it.
  void Deliver(const KeyEvent& event);

 private:
  SimulatedHost(platform::Desktop* desktop,
                std::function<engine::InputContextPtr(const engine::ContextOptions&)> makeContext,
                const engine::ContextLocation* location);
  // Returns whether the session took the key.
  bool DeliverOne(const KeyEvent& event, int depth);
  // Applies the result texts of the session's last entry call to the edit control and returns
  // the keys it asked to inject, one list per notice.
  std::vector<std::vector<KeyEvent>> TakeNotices();
  void DeliverInjections(const std::vector<std::vector<KeyEvent>>& injections, int depth);
  void ApplicationReceives(const KeyEvent& event);

  RecordingDesktop ownDesktop_;
  platform::Desktop* desktop_;
  InjectedKeysObserver observer_;
  std::unique_ptr<HostSession> session_;
  KeyStateTracker keyboard_;
  ModifierState modifiers_;
  SimulatedTextBox box_;
  uint64_t now_ = 100000;  // any start; only differences matter
};

}  // namespace kal::host
