/*
 * Plays key scripts against a HostSession with a simulated clock, keyboard state and text box.
 * Waits only advance the clock, while other steps expand into key events. Each event updates the
 * keyboard before the session handles it, and the box receives the resulting text and any key the
 * session did not take. Keys the session wants injected run through the same path afterwards.
 */
#include "engine/host_simulation.h"

namespace kal::host {

namespace {

// Injected keys can cause more injected keys (a re-sent key that is taken again); a bound
// keeps odd settings from looping.
constexpr int kMaxInjectionDepth = 16;

}  // namespace

// Keys injected directly through the desktop are only recorded; those delivered again come from
// the session's notices.
void RecordingDesktop::InjectKeys(const std::vector<platform::KeyStroke>& keys) {
  strayKeys.insert(strayKeys.end(), keys.begin(), keys.end());
}

bool RecordingDesktop::ShellOpen(const std::u16string& file, const std::u16string& parameters,
                                 bool hidden) {
  shellRequests.push_back(ShellRequest{file, parameters, hidden});
  return true;
}

// Answers at once with the declining choice, so a script neither waits for a dialog nor confirms
// one.
platform::MessageBoxAnswer RecordingDesktop::ShowMessageBox(const std::u16string& text,
                                                            const std::u16string&,
                                                            platform::MessageBoxStyle style) {
  messages.push_back(text);
  return style == platform::MessageBoxStyle::YesNo ? platform::MessageBoxAnswer::No
                                                   : platform::MessageBoxAnswer::Cancel;
}

// The session is given the address of desktop_, which therefore has to outlive it.
SimulatedHost::SimulatedHost(const engine::ContextLocation* location) {
  SessionSetup setup;
  setup.location = location;
  setup.desktop = &desktop_;
  setup.systemImeHotKeys = true;
  session_ = std::make_unique<HostSession>(setup);
}

void SimulatedHost::Run(const ScriptStep& step) {
  if (step.kind == ScriptStepKind::Wait) {
    now_ += step.waitMilliseconds;
    return;
  }
  for (const KeyEvent& event : ExpandStep(step)) Deliver(event);
}

// The whole script is parsed before the first step runs, so a syntax error leaves the host
// untouched.
bool SimulatedHost::RunScript(std::string_view script, std::string* error) {
  std::vector<ScriptStep> steps;
  if (!ParseKeyScript(script, &steps, error)) return false;
  for (const auto& step : steps) Run(step);
  return true;
}

void SimulatedHost::Deliver(const KeyEvent& event) { DeliverOne(event, 0); }

void SimulatedHost::DeliverOne(const KeyEvent& event, int depth) {
  keyboard_.Apply(event);
  modifiers_ = keyboard_.Modifiers();
  const bool taken = session_->HandleKey(event, modifiers_, now_);
  // Collected first and delivered after the loop, because a nested HandleKey would otherwise run
  // while these notices are still being read.
  std::vector<KeyEvent> injected;
  for (const Notice& notice : session_->Notices()) {
    if (notice.kind == NoticeKind::Result) {
      box_.Insert(session_->NoticeText(notice));
    } else if (notice.kind == NoticeKind::InjectKeys) {
      for (const auto& key : session_->NoticeKeys(notice)) {
        injected.push_back(
            KeyEvent{static_cast<uint8_t>(key.virtualKey), key.scanCode, key.extended, key.keyUp});
      }
    }
  }
  // Comes after the results, so committed text stands in the box before an untaken key acts on it.
  if (!taken) box_.ReceiveKey(event, modifiers_);
  // The original key has depth 0. A key at depth 16 is still handled, but what it injects is
  // dropped.
  if (depth >= kMaxInjectionDepth) return;
  for (const KeyEvent& key : injected) DeliverOne(key, depth + 1);
}

}  // namespace kal::host
