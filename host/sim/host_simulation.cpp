/*
 * Drives an input-method session with key events and applies what comes of them to a simulated
 * edit control. Each event updates the tracked keyboard first, then goes to the session, whose
 * notices are read straight afterwards: committed text goes into the text box, and injected keys
 * come back through the same path one level deeper. A key the session declines goes on to the text
 * box. The clock advances only through wait steps, so timing is exact and repeatable.
 */
#include "host/sim/host_simulation.h"

#include <utility>

#include "engine/keys/keys.h"

namespace kal::host {

namespace {

// Injected keys can cause more injected keys (a re-sent key that is taken again); a bound
// keeps odd settings from looping.
constexpr int kMaxInjectionDepth = 16;
constexpr uint8_t kInsertKey = 0x2D;

// An injected stroke as the system delivers it: side-specific modifier codes arrive as the
// generic ones, and a stroke without a scan code gets the key's own (as SendInput does).
KeyEvent InjectedEvent(const platform::KeyStroke& key) {
  KeyEvent event{static_cast<uint8_t>(key.virtualKey), key.scanCode, key.extended, key.keyUp};
  switch (event.virtualKey) {
    case vk::kLeftShift:
    case vk::kRightShift:
      // Left and right Shift differ by scan code, whereas Ctrl and Alt below differ by the
      // extended flag. Once the virtual key is made generic, these are what still tells the side.
      event.scanCode = event.virtualKey == vk::kRightShift ? scan::kRightShift : scan::kLeftShift;
      event.virtualKey = vk::kShift;
      break;
    case vk::kLeftControl:
    case vk::kRightControl:
      event.extended = event.virtualKey == vk::kRightControl;
      event.virtualKey = vk::kControl;
      break;
    case vk::kLeftAlt:
    case vk::kRightAlt:
      event.extended = event.virtualKey == vk::kRightAlt;
      event.virtualKey = vk::kAlt;
      break;
    default:
      break;
  }
  // Runs after the switch so that the lookup sees the generic code and a Shift keeps the
  // side-specific scan code just set.
  if (event.scanCode == 0) event.scanCode = KeyEventFor(event.virtualKey, event.keyUp).scanCode;
  return event;
}

}  // namespace

void RecordingDesktop::InjectKeys(const std::vector<platform::KeyStroke>& keys) {
  strayKeys.insert(strayKeys.end(), keys.begin(), keys.end());
}

bool RecordingDesktop::ShellOpen(const std::u16string& file, const std::u16string& parameters,
                                 bool hidden) {
  shellRequests.push_back(ShellRequest{file, parameters, hidden});
  return true;
}

platform::MessageBoxAnswer RecordingDesktop::ShowMessageBox(const std::u16string& text,
                                                            const std::u16string&,
                                                            platform::MessageBoxStyle style) {
  messages.push_back(text);
  // Both answers decline, so a question put to the user in a simulated run never counts as agreed
  // to.
  return style == platform::MessageBoxStyle::YesNo ? platform::MessageBoxAnswer::No
                                                   : platform::MessageBoxAnswer::Cancel;
}

SimulatedHost::SimulatedHost(const engine::ContextLocation* location, platform::Desktop* desktop)
    : SimulatedHost(desktop, {}, location) {}

SimulatedHost::SimulatedHost(
    platform::Desktop* desktop,
    std::function<engine::InputContextPtr(const engine::ContextOptions&)> makeContext)
    : SimulatedHost(desktop, std::move(makeContext), nullptr) {}

// Both public constructors end here. With a null desktop, desktop_ points into this object, which
// must then stay at one address.
SimulatedHost::SimulatedHost(
    platform::Desktop* desktop,
    std::function<engine::InputContextPtr(const engine::ContextOptions&)> makeContext,
    const engine::ContextLocation* location)
    : desktop_(desktop != nullptr ? desktop : &ownDesktop_) {
  SessionSetup setup;
  setup.location = location;
  setup.desktop = desktop_;
  setup.systemImeHotKeys = true;
  setup.makeContext = std::move(makeContext);
  session_ = std::make_unique<HostSession>(setup);
}

void SimulatedHost::Run(const ScriptStep& step) {
  if (step.kind == ScriptStepKind::Wait) {
    now_ += step.waitMilliseconds;
    return;
  }
  if (step.kind == ScriptStepKind::WindowCommand) {
    session_->RunWindowCommand(step.command, step.commandA, step.commandB);
    // A command can commit text or inject keys just as a key press can, so its notices are handled
    // the same way, starting at depth 0.
    DeliverInjections(TakeNotices(), 0);
    return;
  }
  for (const KeyEvent& event : ExpandStep(step)) Deliver(event);
}

bool SimulatedHost::RunScript(std::string_view script, std::string* error) {
  std::vector<ScriptStep> steps;
  if (!ParseKeyScript(script, &steps, error)) return false;
  for (const auto& step : steps) Run(step);
  return true;
}

void SimulatedHost::Deliver(const KeyEvent& event) { DeliverOne(event, 0); }

bool SimulatedHost::DeliverOne(const KeyEvent& event, int depth) {
  keyboard_.Apply(event);
  modifiers_ = keyboard_.Modifiers();
  const bool taken = session_->HandleKey(event, modifiers_, now_);
  // Notices are read before anything else enters the session, because the injected keys below make
  // further session calls. Reading them also inserts committed text, which therefore lands ahead
  // of the character of a key that is let through.
  const auto injections = TakeNotices();
  if (!taken) ApplicationReceives(event);
  DeliverInjections(injections, depth);
  return taken;
}

std::vector<std::vector<KeyEvent>> SimulatedHost::TakeNotices() {
  std::vector<std::vector<KeyEvent>> injections;
  for (const Notice& notice : session_->Notices()) {
    if (notice.kind == NoticeKind::Result) {
      box_.Insert(session_->NoticeText(notice));
    } else if (notice.kind == NoticeKind::InjectKeys) {
      std::vector<KeyEvent>& keys = injections.emplace_back();
      for (const auto& key : session_->NoticeKeys(notice)) keys.push_back(InjectedEvent(key));
    }
  }
  return injections;
}

void SimulatedHost::DeliverInjections(const std::vector<std::vector<KeyEvent>>& injections,
                                      int depth) {
  // A real key runs at depth 0 and its injections at 1. Keys at depth 16 are still handled, but
  // whatever they inject in turn is dropped.
  if (depth >= kMaxInjectionDepth) return;
  for (const auto& keys : injections) {
    std::vector<KeyEvent> reached;
    for (const KeyEvent& key : keys) {
      if (!DeliverOne(key, depth + 1)) reached.push_back(key);
    }
    // The observer hears of a list after its keys have been applied. Lists injected by those keys
    // are therefore reported before this one.
    if (!reached.empty() && observer_) observer_(reached);
  }
}

void SimulatedHost::ApplicationReceives(const KeyEvent& event) {
  // An edit control pastes on Ctrl+V and Shift+Insert.
  const bool paste = !event.keyUp && !modifiers_.alt &&
                     ((event.virtualKey == 'V' && modifiers_.control && !modifiers_.shift) ||
                      (event.virtualKey == kInsertKey && modifiers_.shift && !modifiers_.control));
  if (paste) {
    // The paste key is used up even when the clipboard holds no text; it then changes nothing.
    if (const auto text = desktop_->ReadClipboardText()) box_.Insert(*text);
    return;
  }
  box_.ReceiveKey(event, modifiers_);
}

}  // namespace kal::host
