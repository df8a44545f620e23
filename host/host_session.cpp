/*
 * Drives one input context for a host: keys, mode changes and commands come in, the engine does
 * the work, and what happened is queued as notices for the host to read. Work on the context is
 * bracketed by BeginEntry, which empties the queue, and EndEntry, which adds what changed on
 * display. A key is first tested, which fills the pending key and decides whether it is taken, and
 * then performed from what the test left behind. Classification, actions and searches end in
 * ActOnClass, ActOnAction and ActOnSearch, which call one another.
 */
#include "host/host_session.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "engine/commands/phrase_commands.h"
#include "engine/commit/commit.h"
#include "engine/commit/punctuation.h"
#include "engine/context_resources.h"
#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/modes.h"
#include "engine/text/punctuation_text.h"
#include "settings/key_code.h"
#include "settings/key_names.h"
#include "settings/key_slot.h"
#include "settings/key_table.h"
#include "settings/settings_container.h"
#include "settings/settings_layout.h"

namespace kal::host {

namespace {

namespace options = settings::layout::options;
namespace features = settings::layout::features;
namespace key_class = settings::layout::key_class;
using engine::InputContext;
using engine::KeyClass;
using engine::SearchOutcome;

// The pending action of the erase marker: put the replacement text.
constexpr uint32_t kMarkerAction = 0x100;
// "清除输入": still switches the soft keyboard off while a layout types its characters.
constexpr uint32_t kClearInputAction = 0x4;

// The last key-down scan code (with 0x100 for the extended flag) and its time, for modifier
// taps. One for the process, shared by all its input contexts: a key pressed in one context
// breaks a tap begun in another.
std::atomic<uint32_t> g_lastScan{0};
// Holds the time of the first down. Auto-repeat has the same scan code and leaves it alone, so a
// modifier held too long is no tap.
std::atomic<uint64_t> g_lastScanTime{0};

// Zero stands for no key, so the release of a modifier with a real scan code finds no matching
// press. The time can stay as it is, because it is looked at after the scan code has matched.
void ForgetLastScan() { g_lastScan.store(0, std::memory_order_relaxed); }

// Guards against settings that would make a top commit restart forever.
constexpr int kMaxRestartDepth = 4;

uint32_t Options(const InputContext& context) {
  return engine::SettingsOf(context).Ime().Get(settings::ime_field::kOptions);
}
uint32_t Features(const InputContext& context) {
  return engine::SettingsOf(context).Ime().Get(settings::ime_field::kFeatures);
}

bool IsUpperAsciiLetter(char16_t c) { return c >= u'A' && c <= u'Z'; }

// Zero means the key is no modifier. TestKeyInternal uses this to keep modifiers out of the lookup
// when they go down and to look for taps when they come up.
uint32_t FamilyOf(uint8_t virtualKey) {
  switch (virtualKey) {
    case vk::kShift:
    case vk::kLeftShift:
    case vk::kRightShift:
      return vk::kShift;
    case vk::kControl:
    case vk::kLeftControl:
    case vk::kRightControl:
      return vk::kControl;
    case vk::kAlt:
    case vk::kLeftAlt:
    case vk::kRightAlt:
      return vk::kAlt;
    default:
      return 0;
  }
}

uint32_t HashSlots(const engine::CandidateList& list) {
  // FNV-1a over what the page shows (texts and code hints): enough to notice a new page.
  uint32_t h = 2166136261u;
  auto mix = [&h](uint32_t v) { h = (h ^ v) * 16777619u; };
  // The list's own counts are capped by the array sizes, so a larger count cannot read past the
  // arrays.
  for (int i = 0; i < list.onPage && i < engine::kMaxPageSlots; ++i) {
    const auto& slot = list.slots[i];
    for (int j = 0; j < slot.displayLength && j < engine::kMaxTextUnits; ++j) mix(slot.display[j]);
    // Separates the slots, so that the texts "ab", "c" and "a", "bc" do not feed the hash the same
    // sequence.
    mix(0xFFFFu);
    if (slot.candidate >= 0 && slot.candidate < std::min(list.count, engine::kMaxCandidates)) {
      const auto& entry = list.entries[slot.candidate];
      mix(entry.hint[0]);
      mix(entry.hint[1]);
      mix(entry.kind);
    }
  }
  return h;
}

}  // namespace

// ---- creation and deselection ------------------------------------------------------------

HostSession::HostSession(const SessionSetup& setup)
    : desktop_(setup.desktop), systemImeHotKeys_(setup.systemImeHotKeys) {
  // The buffers are emptied and filled again at each entry, so space reserved here can be reused
  // from key to key.
  notices_.reserve(32);
  textPool_.reserve(1024);
  keyPool_.reserve(256);
  engine::ContextOptions options;
  options.guidText = engine::kImeGuidText;
  // Engine requests for the clipboard, message boxes and injected keys come back to this object,
  // which turns injected keys into notices and forwards the others to desktop_.
  options.desktop = this;
  options.host = this;
  options.hostProfile = setup.hostProfile;
  // A factory in the setup comes first, then a given location, then the default. The result may be
  // null, and the entry points that use the context test for that.
  context_ = setup.makeContext ? setup.makeContext(options)
             : setup.location  ? engine::CreateInputContextAt(*setup.location, options)
                               : engine::CreateInputContext(options);
  if (context_) SelectInitialModes();
}

HostSession::~HostSession() {
  Deselect();
  // The context was given this object as its host and desktop, so it is destroyed here, while the
  // members its callbacks use still exist.
  context_.reset();
}

void HostSession::Deselect() {
  // The flag makes this run once: the destructor calls it too, perhaps after the host has already
  // done so.
  if (!context_ || deselected_) return;
  deselected_ = true;
  BeginEntry();
  // "<last.2>" refers to what was being typed when the input method went away.
  engine::RememberDeselectedComposition(*context_);
  // Removed before the mode is saved, so a session that starts from the saved value starts open
  // and not in English.
  conversionMode_ &= ~conversion::kNoConversion;
  const auto ime = engine::SettingsOf(*context_).Ime();
  if (ime.IsBound() && ime.Has(settings::ime_field::kFeatures,
                               features::kCustomInitialMode | features::kSaveInitialMode)) {
    const auto writer = engine::SettingsOf(*context_).WriteIme();
    writer.Set(settings::ime_field::kConversionMode, conversionMode_);
    writer.Set(settings::ime_field::kSentenceMode, sentenceMode_);
  }
  Close();
  EndEntry();
}

void HostSession::SelectInitialModes() {
  const auto ime = engine::SettingsOf(*context_).Ime();
  if (ime.Has(settings::ime_field::kFeatures, features::kCustomInitialMode)) {
    conversionMode_ = ime.Get(settings::ime_field::kConversionMode);
    sentenceMode_ = ime.Get(settings::ime_field::kSentenceMode);
    open_ = (conversionMode_ & conversion::kNoConversion) == 0;
    if (open_) {
      // Whatever the stored value held, the native bit ends up set for an open session and cleared
      // for a closed one.
      conversionMode_ |= conversion::kNative;
    } else {
      conversionMode_ = (conversionMode_ & ~conversion::kNative) | conversion::kNoConversion;
    }
  } else {
    open_ = true;
  }
  // The closed bit has to be in place before the modes are derived, because
  // DeriveModesFromConversion leaves the English bit alone while it is set.
  context_->modes = open_ ? 0u : static_cast<uint32_t>(engine::kModeClosed);
  DeriveModesFromConversion();
}

// Carries the conversion bits over to the engine's mode bits; MirrorModesToConversion goes the
// other way. The symbol bit has the reverse sense: when it is clear, the engine's English
// punctuation bit is set.
void HostSession::DeriveModesFromConversion() {
  uint32_t& modes = context_->modes;
  auto set = [&](uint32_t bit, bool on) { modes = on ? (modes | bit) : (modes & ~bit); };
  // While the input method is closed "no conversion" stands for closed: English mode keeps
  // what it was, so that opening again does not land in English.
  if (!(modes & engine::kModeClosed)) {
    const bool english = (conversionMode_ & conversion::kNoConversion) != 0;
    // Entering English resets the punctuation pairs and the angle-quote nesting, as the
    // engine's own switch does.
    if (english && !(modes & engine::kModeEnglish)) engine::ResetPunctuationToggles();
    set(engine::kModeEnglish, english);
  }
  set(engine::kModeFullWidth, (conversionMode_ & conversion::kFullShape) != 0);
  set(engine::kModeEnglishPunctuation, (conversionMode_ & conversion::kSymbol) == 0);
}

// This direction merges two states, since English and closed both become "no conversion". The
// engine's own bits still tell them apart, which is why deriving checks the closed bit first.
// Conversion bits other than these three are kept.
void HostSession::MirrorModesToConversion() {
  const uint32_t modes = context_->modes;
  auto set = [&](uint32_t bit, bool on) {
    conversionMode_ = on ? (conversionMode_ | bit) : (conversionMode_ & ~bit);
  };
  set(conversion::kNoConversion, (modes & (engine::kModeEnglish | engine::kModeClosed)) != 0);
  set(conversion::kFullShape, (modes & engine::kModeFullWidth) != 0);
  set(conversion::kSymbol, (modes & engine::kModeEnglishPunctuation) == 0);
}

// ---- notices ------------------------------------------------------------------------------

void HostSession::BeginEntry() {
  // NoticeText and NoticeKeys return views into these pools, so the host must finish reading one
  // entry's notices before it makes the next entry.
  notices_.clear();
  textPool_.clear();
  keyPool_.clear();
}

void HostSession::EndEntry() {
  if (context_) Flush();
}

void HostSession::Add(NoticeKind kind) { notices_.push_back(Notice{kind, 0, 0}); }

void HostSession::AddText(NoticeKind kind, const char16_t* text, int length) {
  // The notice stores an offset and not a pointer, because the pool may move as it grows. With 3
  // units already pooled, a text of 2 units gives first 3 and count 2. A negative length counts as
  // zero.
  const auto first = static_cast<uint32_t>(textPool_.size());
  textPool_.append(text, static_cast<size_t>(std::max(length, 0)));
  notices_.push_back(Notice{kind, first, static_cast<uint32_t>(std::max(length, 0))});
}

std::u16string_view HostSession::NoticeText(const Notice& notice) const {
  // Notices of other kinds carry no text, and one kept from an earlier entry may reach beyond the
  // present pool; both give an empty view.
  if (notice.kind != NoticeKind::Result || notice.first + notice.count > textPool_.size()) {
    return {};
  }
  return std::u16string_view(textPool_).substr(notice.first, notice.count);
}

std::span<const platform::KeyStroke> HostSession::NoticeKeys(const Notice& notice) const {
  if (notice.kind != NoticeKind::InjectKeys || notice.first + notice.count > keyPool_.size()) {
    return {};
  }
  return std::span<const platform::KeyStroke>(keyPool_).subspan(notice.first, notice.count);
}

namespace {
// Every unit counts, also past the terminator: what was shown is compared as it was copied.
template <typename Buffer>
bool SameAsShown(const Buffer& shown, const Buffer& now) {
  return shown.length == now.length && shown.cursor == now.cursor &&
         std::memcmp(shown.units, now.units, sizeof(shown.units)) == 0;
}
}  // namespace

// Compares the context with shown_, queues the differences and then remembers the new state, so
// calling it again with nothing new adds nothing. CompositionEnded and ResultReady call it before
// adding their own notice, which keeps the notices in the order in which things happened.
void HostSession::Flush() {
  const InputContext& c = *context_;
  const auto& list = c.candidates;
  const bool open = c.compositionOpen;
  // Candidates count as shown only within an open composition, so a composition that closes takes
  // its list with it and CandidatesClosed is reported.
  const bool candidates = open && list.onPage > 0;
  const uint32_t hash = candidates ? HashSlots(list) : 0;

  if (open) {
    // The first flush of a composition counts as a change even when its text equals that of the
    // one before.
    const bool changed = !shown_.compositionOpen || !SameAsShown(shown_.code, c.code) ||
                         !SameAsShown(shown_.composition, c.composition);
    if (changed) Add(NoticeKind::CompositionChanged);
  }
  if (candidates && !shown_.candidatesShown) {
    Add(NoticeKind::CandidatesOpened);
  } else if (candidates) {
    if (shown_.count != list.count || shown_.pageFirst != list.pageFirst ||
        shown_.onPage != list.onPage || shown_.selection != list.selection ||
        shown_.slotsHash != hash) {
      Add(NoticeKind::CandidatesChanged);
    }
  } else if (shown_.candidatesShown) {
    Add(NoticeKind::CandidatesClosed);
  }

  // Stored for a closed composition too; otherwise the next one could look unchanged and go
  // unreported.
  shown_.compositionOpen = open;
  shown_.candidatesShown = candidates;
  shown_.code = c.code;
  shown_.composition = c.composition;
  shown_.count = list.count;
  shown_.pageFirst = list.pageFirst;
  shown_.onPage = list.onPage;
  shown_.selection = list.selection;
  shown_.slotsHash = hash;
}

// ---- engine::HostEvents --------------------------------------------------------------------

void HostSession::CompositionStarted(InputContext&) {
  // Nothing is shown before a composition starts, so there is nothing to flush first.
  Add(NoticeKind::CompositionStarted);
}

void HostSession::CompositionEnded(InputContext&) {
  Flush();
  Add(NoticeKind::CompositionEnded);
}

void HostSession::ResultReady(InputContext& context) {
  // Pending display changes go ahead of the result. The text is then copied into the pool, so two
  // results within one entry each keep their own.
  Flush();
  AddText(NoticeKind::Result, context.result.units,
          std::min(context.result.length, engine::kMaxResultUnits));
}

void HostSession::ConversionModeChanged(InputContext&) {
  // The engine has changed its own bits; the conversion mode must follow before the notice is
  // queued, so that both agree when the host reads it.
  MirrorModesToConversion();
  Add(NoticeKind::ConversionModeChanged);
}

void HostSession::WindowsChanged(InputContext&) { Add(NoticeKind::WindowsChanged); }

// Answers from the state passed in with the latest key, not from the live keyboard. That is why
// the key entries store modifiers_ before they call the engine.
bool HostSession::IsCapsLockOn(const InputContext&) { return modifiers_.capsLock; }

// ---- platform::Desktop ---------------------------------------------------------------------

std::optional<std::u16string> HostSession::ReadClipboardText() {
  // Without a desktop there is no text to read; the writing methods and ShellOpen answer false in
  // the same case.
  return desktop_ ? desktop_->ReadClipboardText() : std::nullopt;
}

bool HostSession::WriteClipboardText(const std::u16string& text) {
  return desktop_ && desktop_->WriteClipboardText(text);
}

bool HostSession::WriteClipboardPicture(int width, int height, std::span<const uint32_t> pixels) {
  return desktop_ && desktop_->WriteClipboardPicture(width, height, pixels);
}

bool HostSession::WriteClipboardBitmapFile(const std::u16string& path) {
  return desktop_ && desktop_->WriteClipboardBitmapFile(path);
}

void HostSession::InjectKeys(const std::vector<platform::KeyStroke>& keys) {
  // Nothing is sent from here. The strokes wait as a notice and so keep their place among the
  // results and composition notices of the same entry.
  const auto first = static_cast<uint32_t>(keyPool_.size());
  keyPool_.insert(keyPool_.end(), keys.begin(), keys.end());
  notices_.push_back(Notice{NoticeKind::InjectKeys, first, static_cast<uint32_t>(keys.size())});
}

bool HostSession::ShellOpen(const std::u16string& file, const std::u16string& parameters,
                            bool hidden) {
  return desktop_ && desktop_->ShellOpen(file, parameters, hidden);
}

namespace {

// With nobody to ask, the answer that changes nothing.
platform::MessageBoxAnswer UnaskedAnswer(platform::MessageBoxStyle style) {
  return style == platform::MessageBoxStyle::YesNo ? platform::MessageBoxAnswer::No
                                                   : platform::MessageBoxAnswer::Cancel;
}

}  // namespace

platform::MessageBoxAnswer HostSession::ShowMessageBox(const std::u16string& text,
                                                       const std::u16string& caption,
                                                       platform::MessageBoxStyle style) {
  return desktop_ ? desktop_->ShowMessageBox(text, caption, style) : UnaskedAnswer(style);
}

platform::MessageBoxAnswer HostSession::ShowMessageBoxWithIcon(const std::u16string& text,
                                                               const std::u16string& caption,
                                                               platform::MessageBoxStyle style,
                                                               platform::MessageBoxIcon icon) {
  return desktop_ ? desktop_->ShowMessageBoxWithIcon(text, caption, style, icon)
                  : UnaskedAnswer(style);
}

// ---- entry points --------------------------------------------------------------------------

bool HostSession::HandleKey(const KeyEvent& event, const ModifierState& modifiers,
                            uint64_t timeMs) {
  BeginEntry();
  modifiers_ = modifiers;
  if (!context_) return false;
  // Hot keys act on the way down and come before the ordinary test, so a chord that matches is not
  // looked up as a plain key as well. TestKey has no such step; RunHotKeyAction is the separate
  // way in.
  if (!event.keyUp && (TryHotKey(event) || TrySystemImeHotKey(event))) {
    EndEntry();
    return true;
  }
  const bool taken = TestKeyInternal(event, timeMs);
  if (taken) PerformKeyInternal(event);
  EndEntry();
  return taken;
}

bool HostSession::TestKey(const KeyEvent& event, const ModifierState& modifiers, uint64_t timeMs) {
  BeginEntry();
  modifiers_ = modifiers;
  if (!context_) return false;
  const bool taken = TestKeyInternal(event, timeMs);
  EndEntry();
  return taken;
}

void HostSession::PerformKey(const KeyEvent& event, const ModifierState& modifiers) {
  BeginEntry();
  modifiers_ = modifiers;
  if (!context_) return;
  // Depends on a TestKey for the same event just before: the pending key, hasPending_ and
  // markerDown_ are set there and are not rebuilt here.
  PerformKeyInternal(event);
  EndEntry();
}

void HostSession::SetOpenStatus(bool open) {
  BeginEntry();
  open_ = open;
  if (!context_) return;
  ApplyOpenStatus();
  EndEntry();
}

void HostSession::ApplyOpenStatus() {
  uint32_t& modes = context_->modes;
  // Works from open_, which the callers set first. The closed bit must change before the modes are
  // mirrored, since the "no conversion" bit is worked out from it.
  modes = open_ ? (modes & ~engine::kModeClosed) : (modes | engine::kModeClosed);
  // Switching off resets the punctuation pairs and the nesting, as "输入法打开/关闭" does.
  if (!open_) engine::ResetPunctuationToggles();
  MirrorModesToConversion();
  Add(NoticeKind::ConversionModeChanged);
  // Applies when switching on as well as off: a composition that is open is committed as typed
  // code if the option asks for it, and otherwise closed.
  if (context_->compositionOpen && (Options(*context_) & options::kCommitCodeOnSwitch)) {
    CommitAndClose(engine::kSlotTypedCode);
  } else {
    Close();
  }
}

void HostSession::SetConversionMode(uint32_t mode) {
  BeginEntry();
  // The host's value is taken whole and the engine's bits follow. open_ is left alone, so "no
  // conversion" set while the context is closed does not change the English bit.
  conversionMode_ = mode;
  if (!context_) return;
  DeriveModesFromConversion();
  Add(NoticeKind::ConversionModeChanged);
  EndEntry();
}

bool HostSession::CompleteComposition() {
  BeginEntry();
  // A pending erase still waits for its marker key to put the replacement, so the request is
  // refused until that is settled.
  if (!context_ || !context_->compositionOpen || context_->erase.pending) return false;
  Close();
  EndEntry();
  return true;
}

bool HostSession::RunWindowCommand(int command, int a, int b) {
  BeginEntry();
  if (!context_) return false;
  const engine::ActionResult result = engine::RunWindowCommand(*context_, command, a, b);
  // An unhandled command passes through here too, and a composition left without any code is then
  // closed.
  ActOnAction(result);
  EndEntry();
  return result.handled;
}

void HostSession::ForgetModifierTap() { ForgetLastScan(); }

void HostSession::RunHotKeyAction(uint64_t action) {
  BeginEntry();
  if (!context_) return;
  RunHotKeyActionInternal(action);
  EndEntry();
}

void HostSession::RunHotKeyActionInternal(uint64_t action) {
  // A hot key has no key text: it is an action only.
  InputContext& c = *context_;
  c.pending = engine::PendingKey{};
  c.pending.SetAction(action);
  hasPending_ = false;
  if (action != 0) ActOnAction(engine::RunKeyAction(c));
  // A hot key caught by TryHotKey does not reach TestKeyInternal, so the modifier would still be
  // recorded as the last key pressed. Without this, letting go of Ctrl soon after the chord would
  // count as a tap.
  ForgetLastScan();
}

namespace {

// The tables that other processes grow while this context is in the background.
std::array<store::CodeTable*, 4> GrowingTables(store::Store& store) {
  return {store.main.get(), store.temp.get(), store.engl.get(), store.sysl.get()};
}

bool TableHasGrown(const store::CodeTable& table) {
  // Any difference in size counts, not just a larger file.
  return table.IsMapped() && table.file.CurrentFileSize() != table.size;
}

}  // namespace

void HostSession::Activate(bool active) {
  BeginEntry();
  if (!context_) return;
  // Losing the focus ends the composition, and the tables are left as they are until the context
  // becomes active again.
  if (!active) {
    Close();
    EndEntry();
    return;
  }
  auto tables = GrowingTables(context_->resources->store);
  // Candidates refer to records in place: a table that moves takes the composition with it.
  if (context_->compositionOpen &&
      std::any_of(tables.begin(), tables.end(),
                  [](const store::CodeTable* t) { return t && TableHasGrown(*t); })) {
    Close();
  }
  for (store::CodeTable* table : tables) {
    if (table) store::RefreshTable(*table);
  }
  EndEntry();
}

// ---- the key test --------------------------------------------------------------------------

bool HostSession::TryHotKey(const KeyEvent& event) {
  // Combination bindings arrive as system hot keys: registered only while the context is
  // neither closed nor disabled and combination keys are not switched off.
  InputContext& c = *context_;
  if (c.modes & (engine::kModeClosed | engine::kModeDisabled)) return false;
  if (Options(c) & options::kNoComboKeys) return false;
  const settings::KmeGroup kme = engine::Kme(c);
  const ModifierState& m = modifiers_;
  const size_t count = kme.ComboCount();
  for (size_t i = 0; i < count; ++i) {
    // Most bindings are for other keys: their key code alone says so.
    const settings::KeyCode key = kme.ComboKeyCode(i);
    if (key == settings::kNoKey || settings::VirtualKeyOf(key) != event.virtualKey) continue;
    const settings::ComboBinding binding = kme.Combo(i);
    struct {
      settings::KeyCode key;
      settings::ActionCode action;
    } combo{binding.keyCode, binding.Action()};
    // A binding without an action is passed over, so a later one for the same keys can still
    // match. The first binding that passes all the tests below wins.
    if (combo.action == 0 || combo.key == settings::kNoKey) continue;
    if (settings::VirtualKeyOf(combo.key) != event.virtualKey) continue;
    // The system matches the generic modifiers exactly; a side named in the binding must be
    // the side that is held.
    if (((combo.key & settings::kKeyShift) != 0) != m.shift ||
        ((combo.key & settings::kKeyCtrl) != 0) != m.control ||
        ((combo.key & settings::kKeyAlt) != 0) != m.alt) {
      continue;
    }
    auto sideOk = [&](settings::KeyCode left, settings::KeyCode right, bool leftHeld,
                      bool rightHeld) {
      // The whole mask must be present: a binding that has just some of its bits names no side and
      // accepts either.
      if ((combo.key & left) == left && !leftHeld) return false;
      if ((combo.key & right) == right && !rightHeld) return false;
      return true;
    };
    if (!sideOk(settings::kKeyLeftShift, settings::kKeyRightShift, m.leftShift, m.rightShift) ||
        !sideOk(settings::kKeyLeftCtrl, settings::kKeyRightCtrl, m.leftControl, m.rightControl) ||
        !sideOk(settings::kKeyLeftAlt, settings::kKeyRightAlt, m.leftAlt, m.rightAlt)) {
      continue;
    }
    RunHotKeyActionInternal(combo.action);
    return true;
  }
  return false;
}

bool HostSession::TrySystemImeHotKey(const KeyEvent& event) {
  if (!systemImeHotKeys_) return false;
  const ModifierState& m = modifiers_;
  // Tested before the check on open_, because this chord must also work while the input method is
  // closed, to open it again.
  if (m.control && !m.shift && !m.alt && event.virtualKey == vk::kSpace) {
    open_ = !open_;
    ApplyOpenStatus();
    ForgetLastScan();  // a chord, so releasing Ctrl afterwards is no tap
    return true;
  }
  // Shape and punctuation toggles act only while the input method is open.
  if (!open_) return false;
  uint32_t toggle = 0;
  if (m.shift && !m.control && !m.alt && event.virtualKey == vk::kSpace) {
    toggle = conversion::kFullShape;
  } else if (m.control && !m.shift && !m.alt && event.virtualKey == vk::kOemPeriod) {
    toggle = conversion::kSymbol;
  }
  if (toggle == 0) return false;
  // Flips the one bit and lets the engine's modes follow: with the symbol bit set, Ctrl and the
  // period key clear it, and English punctuation comes on.
  conversionMode_ ^= toggle;
  DeriveModesFromConversion();
  Add(NoticeKind::ConversionModeChanged);
  ForgetLastScan();
  return true;
}

bool HostSession::TestKeyInternal(const KeyEvent& event, uint64_t timeMs) {
  InputContext& c = *context_;
  // Whatever the previous key left is dropped first. A path that sets nothing leaves hasPending_
  // false, and PerformKeyInternal then runs no action.
  c.pending = engine::PendingKey{};
  hasPending_ = false;
  markerDown_ = false;

  // While an erase is in flight its Backspaces belong to the application and the marker key
  // tells us when they have arrived.
  if (c.erase.pending) {
    if (event.virtualKey == vk::kBackspace) return false;
    if (event.virtualKey == vk::kEraseMarker) {
      if (!event.keyUp) {
        // The marker is bound to nothing, so it gets an action value of its own. It is markerDown_
        // that sends PerformKeyInternal to CommitReplacement.
        c.pending.actionLow = kMarkerAction;
        hasPending_ = true;
        markerDown_ = true;
      } else {
        engine::EndErase(c);
      }
      return true;
    }
    // Another key, its release included, gives up the erase and then goes through the ordinary
    // test.
    engine::EndErase(c);
  }

  const settings::KmeGroup kme = engine::Kme(c);
  // The extended flag becomes bit 0x100 and so tells the sides of Ctrl and Alt apart: with scan
  // code 0x1D for Ctrl, the left one gives 0x1D and the right one 0x11D.
  const uint32_t scan = event.scanCode | (event.extended ? 0x100u : 0u);
  const uint32_t family = FamilyOf(event.virtualKey);
  if (!event.keyUp) {
    if (scan != g_lastScan.load(std::memory_order_relaxed)) {
      g_lastScan.store(scan, std::memory_order_relaxed);
      g_lastScanTime.store(timeMs, std::memory_order_relaxed);
    }
    // With Ctrl or Alt held there is no lookup and nothing becomes pending, so the key is left to
    // the application. Combinations are matched in TryHotKey instead.
    if (!modifiers_.alt && !modifiers_.control && family == 0) {
      const bool shifted =
          settings::KeyCountsAsShifted(event.virtualKey, modifiers_.shift, modifiers_.capsLock);
      const settings::ActionCode action = settings::LookupKey(kme, event.virtualKey, shifted);
      c.pending.SetAction(action);
      // Shifted keys are numbered 256 above unshifted ones: virtual key 65 stays 65 without shift
      // and becomes 321 with it. The name lookup further down splits the two again.
      c.pending.keyCode = static_cast<uint16_t>(event.virtualKey + (shifted ? 256 : 0));
      hasPending_ = true;
    }
  } else {
    // The release must belong to the last key pressed and come within the time limit. Shift down,
    // A down, Shift up is no tap, because A has replaced the recorded scan code.
    if (family != 0 && scan == g_lastScan.load(std::memory_order_relaxed) &&
        timeMs - g_lastScanTime.load(std::memory_order_relaxed) < settings::kTapTimeLimitMs) {
      // A modifier tap: the side-specific binding first, then the binding of either side.
      struct TapRow {
        uint32_t family;
        uint32_t scan;  // 0: any scan code of the family
        uint16_t keyCode;
      };
      static constexpr TapRow kRows[] = {
          {vk::kShift, scan::kLeftShift, vk::kLeftShift},
          {vk::kShift, scan::kRightShift, vk::kRightShift},
          {vk::kShift, 0, vk::kShift},
          {vk::kControl, scan::kControl, vk::kLeftControl},
          {vk::kControl, scan::kControl | 0x100u, vk::kRightControl},
          {vk::kControl, 0, vk::kControl},
          {vk::kAlt, scan::kAlt, vk::kLeftAlt},
          {vk::kAlt, scan::kAlt | 0x100u, vk::kRightAlt},
          {vk::kAlt, 0, vk::kAlt},
      };
      // A right Ctrl tap without a binding of its own skips the left row by scan code and the
      // right row for want of an action, then reaches the row for either side.
      for (const auto& row : kRows) {
        if (row.family != family || (row.scan != 0 && row.scan != scan)) continue;
        const settings::ActionCode action = settings::LookupKey(kme, row.keyCode, false);
        if (action == 0) continue;
        c.pending.SetAction(action);
        c.pending.keyCode = row.keyCode;
        hasPending_ = true;
        break;
      }
    }
    // The release of any key ends the watch, so a key that was already held and comes up during a
    // modifier press also breaks the tap.
    ForgetLastScan();
  }

  bool taken = false;
  if (hasPending_) {
    c.pending.scanCode = event.scanCode;
    const uint16_t keyCode = c.pending.keyCode;
    const std::u16string_view name = keyCode >= 256 ? settings::ShiftedKeyName(keyCode - 256)
                                                    : settings::UnshiftedKeyName(keyCode);
    // KeyCharacter reads the first unit of this text, so it has to be set before DecideTaken asks
    // what the key types.
    c.pending.SetText(name);
    engine::NoteArrivingKey(c, c.pending.text[0]);
    taken = DecideTaken();
  }

  // Caps Lock may stand for the punctuation switch.
  if (event.virtualKey == vk::kCapsLock && !event.keyUp &&
      engine::ApplyCapsLockPunctuation(c, modifiers_.capsLock)) {
    // The engine has already switched its punctuation bit, and the conversion mode follows in the
    // reverse sense. Whether the key is taken was settled before this and does not change.
    if (c.modes & engine::kModeEnglishPunctuation) {
      conversionMode_ &= ~conversion::kSymbol;
    } else {
      conversionMode_ |= conversion::kSymbol;
    }
    Add(NoticeKind::ConversionModeChanged);
  }

  // Noted on the way down only, so that the release of the same key is not counted as more output.
  if (!event.keyUp && !taken) RecordUntakenKey(event);
  return taken;
}

bool HostSession::KeyTypesCharacter() const { return context_->pending.TypesCharacter(); }

char16_t HostSession::KeyCharacter() const { return context_->pending.text[0]; }

bool HostSession::DecideTaken() {
  InputContext& c = *context_;
  const settings::ActionCode action =
      settings::MakeActionCode(c.pending.actionLow, c.pending.actionHigh);
  // Stands ahead of the check for the closed mode, so that an action of this group can be reached
  // while the input method is closed. The order of all these tests matters: each one settles its
  // case before the later ones are asked.
  if (action & settings::kAlwaysTakenActions) return true;
  if (c.modes & engine::kModeSoftKeyboard) {
    if (action & settings::kActionClearInput) return true;
    // A key without a character on the layout belongs to the application.
    if (SoftKeyboardTypesOwnCharacters()) return SoftKeyboardCharacter() != 0;
  }
  if (c.modes & (engine::kModeDisabled | engine::kModeClosed)) return false;
  if (c.modes & engine::kModeEnglishAny) return engine::TakesKeyInEnglish(c);

  const bool typesChar = KeyTypesCharacter();
  // The zero at text[1] demands a text of one letter, which keeps out keys whose name merely
  // begins with a capital.
  if ((Options(c) & options::kCapitalStartsEnglish) && !modifiers_.capsLock && modifiers_.shift &&
      IsUpperAsciiLetter(KeyCharacter()) && c.pending.text[1] == 0) {
    return true;
  }
  if (c.compositionOpen) {
    if (c.modes & engine::kModeAssociation) {
      const unsigned index = settings::ActionIndex(action);
      // While an association is open, its own actions, the commits other than kCommitEnglish and
      // typed characters are taken.
      if ((action & settings::kAssociationActions) ||
          ((action & settings::kActionCommit) && index != settings::kCommitEnglish) || typesChar) {
        return true;
      }
      // Here the test itself changes state: a key that means nothing to the association closes it
      // and still goes to the application.
      Close();
      return false;
    }
    return (action & settings::kCompositionActions) || typesChar;
  }
  if (action & settings::kOutputActions) {
    // An action on the last output needs some output to work on; with none, the application gets
    // the key.
    return c.lastOutput.length > 0;
  }
  if (!typesChar) return false;
  const auto& settings = engine::SettingsOf(c);
  const auto slot = settings::KeySlotFromChar(KeyCharacter());
  if (slot) {
    const auto kme = settings.Kme();
    for (uint8_t lead :
         {kme.Get(settings::kme_field::kQueryKey), kme.Get(settings::kme_field::kEnglishLeadKey),
          kme.Get(settings::kme_field::kAuxLeadKey),
          kme.Get(settings::kme_field::kSecondaryLeadKey)}) {
      // Zero means that no lead key is set and must not match. A lead key or a code element can
      // start a composition, so it is taken although none is open yet.
      if (lead != 0 && lead == *slot) return true;
    }
    if (kme.HasKeyClass(*slot, key_class::kCodeElement)) return true;
  }
  // In full width even a plain character has to be put out in another form, so none may pass to
  // the application untouched.
  if (c.modes & engine::kModeFullWidth) return true;
  if (!(c.modes & engine::kModeEnglishPunctuation) && slot &&
      settings.Ime().PunctKind(*slot) != settings::layout::ime::kPunctNone) {
    return true;
  }
  return false;
}

void HostSession::RecordUntakenKey(const KeyEvent& event) {
  InputContext& c = *context_;
  // A key pressed with Ctrl or Alt has nothing pending, so it is not noted as the letter on its
  // cap. Unless it is Enter or Home, it is noted as empty text.
  if (hasPending_ && KeyTypesCharacter()) {
    const char16_t typed = KeyCharacter();
    engine::NoteOutputPassedThrough(c, std::u16string_view(&typed, 1));
  } else if (event.virtualKey == vk::kEnter) {
    engine::NoteOutputPassedThrough(c, u"\r\n");
  } else if (event.virtualKey == vk::kHome) {
    engine::NoteOutputPassedThrough(c, u"\n");
  } else {
    engine::NoteOutputPassedThrough(c, u"");
  }
}

// ---- the key itself ------------------------------------------------------------------------

void HostSession::PerformKeyInternal(const KeyEvent& event) {
  InputContext& c = *context_;
  if (c.modes & engine::kModeAssociation) {
    Add(NoticeKind::CompositionStarted);
  } else {
    engine::ForgetAssociationKey(c);
  }
  // A taken key can have nothing pending: the release of the erase marker has done its work in the
  // test and is merely swallowed here.
  if (!hasPending_) return;
  if (markerDown_) {
    CommitReplacement();
  } else if (SoftKeyboardTypesOwnCharacters() && !(c.pending.actionLow & kClearInputAction) &&
             (KeyTypesCharacter() || SoftKeyboardCharacter() != 0)) {
    // A key that types no character still runs its action below (a plain key or a modifier
    // tap bound to "软键盘切换" or "输入法打开/关闭" would otherwise be taken and lost).
    CommitSoftKeyboardCharacter();
  } else if (!KeyTypesCharacter()) {
    const engine::ActionResult result = engine::RunKeyAction(c);
    if (result.handled && event.virtualKey == vk::kCapsLock) InjectCapsLockRestore();
    if (!result.handled && (c.modes & engine::kModeAssociation) && c.compositionOpen) {
      // Closed directly, because ActOnAction leaves an association open.
      Close();
    } else {
      ActOnAction(result);
    }
  } else {
    HandleCharacterKey();
  }
}

void HostSession::HandleCharacterKey() {
  InputContext& c = *context_;
  if (c.modes & engine::kModeEnglishAny) {
    ActOnClass(static_cast<KeyClass>(engine::EnglishKeyClass(c)));
    return;
  }
  if ((Options(c) & options::kCapitalStartsEnglish) && !modifiers_.capsLock && modifiers_.shift &&
      IsUpperAsciiLetter(KeyCharacter()) && c.pending.text[1] == 0) {
    // A capital letter starts temporary English: the selected candidate of what was typed
    // goes out first, and the letter starts afresh.
    if (c.code.length > 0) CommitAndClose(engine::kSlotSelected);
    // Needed even after a commit: with no code typed nothing was committed, and an association may
    // still be open.
    Close();
    engine::StartTemporaryEnglish(c);
    ActOnClass(static_cast<KeyClass>(engine::EnglishKeyClass(c)));
    return;
  }
  ActOnClass(engine::ClassifyKeyChar(c, KeyCharacter()));
}

void HostSession::CommitReplacement() {
  InputContext& c = *context_;
  // The replacement goes out as a small composition of its own, started, filled and ended, with
  // the text taken from lastOutput.
  Add(NoticeKind::CompositionStarted);
  AddText(NoticeKind::Result, c.lastOutput.units,
          std::min(c.lastOutput.length, engine::kMaxTextUnits));
  Add(NoticeKind::CompositionEnded);
  // A key that arrived while the erase was running is handled now.
  if (engine::TakeQueuedKey(c)) {
    // From here the pending key is the queued one and no longer the marker, so it goes by the same
    // split between text and action as a fresh key.
    if (KeyTypesCharacter()) {
      HandleCharacterKey();
    } else {
      ActOnAction(engine::RunKeyAction(c));
    }
  }
}

void HostSession::InjectCapsLockRestore() {
  // The key ran an action, so the system's Caps Lock toggle goes back to where it was. The
  // strokes carry Caps Lock's own scan code: with Alt's, hooks see an Alt press.
  std::vector<platform::KeyStroke> keys{
      {vk::kCapsLock, scan::kCapsLock, true, false},
      {vk::kCapsLock, scan::kCapsLock, false, false},
  };
  InjectKeys(keys);
  Add(NoticeKind::ConversionModeChanged);
}

// ---- outcomes ------------------------------------------------------------------------------

void HostSession::ActOnClass(KeyClass outcome) {
  InputContext& c = *context_;
  switch (outcome) {
    case KeyClass::Code:
      ActAsCodeKey();
      return;
    // The key's binding has the first say. If nothing handles it, the key is put out as text
    // during an association and treated as a code character otherwise.
    case KeyClass::ActionFirst: {
      const engine::ActionResult result = engine::RunKeyAction(c);
      if (result.handled) {
        ActOnAction(result);
      } else if (c.modes & engine::kModeAssociation) {
        engine::CommitPunctuation(c, c.pending.text);
      } else {
        ActAsCodeKey();
      }
      return;
    }
    case KeyClass::CommitWithKey:
      engine::CommitPunctuation(c, c.pending.text);
      return;
    case KeyClass::CommitNow:
      // With no candidate to commit, the typed code itself goes out.
      CommitAndClose(c.candidates.count > 0 ? engine::kSlotSelected : engine::kSlotTypedCode);
      return;
    case KeyClass::NotCode:
      ActOnNotCode();
      return;
  }
}

void HostSession::ActAsCodeKey() {
  InputContext& c = *context_;
  if (c.modes & engine::kModeAssociation) {
    // A code key drops the association before it starts a new code.
    engine::LeaveAssociationForCode(c);
  }
  // Called for later code characters as well as the first, so it also meets a composition that is
  // already open.
  engine::OpenComposition(c);
  // The search runs only if the character was accepted. Its outcome may commit, start again or
  // close, so nothing may follow here that expects the composition to be unchanged.
  if (engine::InsertCodeChar(c)) ActOnSearch(engine::SearchCode(c));
}

void HostSession::ActOnNotCode() {
  InputContext& c = *context_;
  // The same rule serves cases (a) and (c): 1 keeps what was typed, 4 closes the composition, and
  // another nonzero value commits together with the key. With 0, a space in case (a) moves on to
  // the later cases, and a key that reaches case (c) is swallowed.
  const uint32_t spaceRule = Features(c) & features::kEmptySpaceMask;
  const bool noCandidates = c.candidates.count == 0;
  // (a) A space after a code that found nothing.
  if (KeyCharacter() == u' ' && c.code.length > 0 && noCandidates && spaceRule != 0) {
    if (spaceRule == 1) {
      CommitAndClose(engine::kSlotTypedCode);
    } else if (spaceRule == 4) {
      Close();
    } else {
      engine::CommitPunctuation(c, c.pending.text);
    }
    return;
  }
  // (b) The key's own action.
  const engine::ActionResult result = engine::RunKeyAction(c);
  if (result.handled) {
    ActOnAction(result);
    return;
  }
  // (c) A key that is not part of any code, typed after a code.
  if (c.compositionOpen && c.code.length > 0 &&
      (noCandidates || !(Options(c) & options::kNonCodeKeyTopCommit))) {
    if (spaceRule == 1) {
      // Kept as typed: the key joins the code and the list empties, without a search.
      engine::AppendCodeCharUnsearched(c);
    } else if (spaceRule == 4) {
      // Closing first drops the code, so that what goes out is the key's text alone. In case (a)
      // the same rule puts out nothing, not even the space.
      Close();
      engine::CommitPunctuation(c, c.pending.text);
    } else if (spaceRule != 0) {
      engine::CommitPunctuation(c, c.pending.text);
    }
    return;
  }
  // (d) Punctuation: commits the selected candidate first, then the key's text.
  engine::CommitPunctuation(c, c.pending.text);
}

void HostSession::ActOnAction(const engine::ActionResult& result) {
  // ActOnSearch decides for itself whether the composition stays open, so the check below must not
  // run as well.
  if (result.searched) {
    ActOnSearch(result.search);
    return;
  }
  InputContext& c = *context_;
  // An edit that leaves nothing to show ends the composition.
  if (c.compositionOpen && !(c.modes & engine::kModeAssociation) && c.code.length == 0) Close();
}

void HostSession::ActOnSearch(SearchOutcome outcome, int depth) {
  InputContext& c = *context_;
  switch (outcome) {
    case SearchOutcome::Unpackable:
    case SearchOutcome::Normal:
      if (c.compositionOpen && !(c.modes & engine::kModeAssociation) &&
          (c.code.length == 0 || c.composition.length == 0)) {
        Close();
      }
      return;
    case SearchOutcome::Clear:
      Close();
      return;
    case SearchOutcome::CommitUnique: {
      const engine::CommitOutcome commit =
          engine::CommitCandidate(c, engine::kSlotSelected, false, true);
      if (commit.result == engine::CommitResult::CodeReplaced) {
        // The commit produced a new code instead of finished text, and that code has been searched
        // already. Its outcome is followed one level deeper, up to the limit.
        if (depth < kMaxRestartDepth) ActOnSearch(commit.search, depth + 1);
        return;
      }
      // A commit may have led into an association, which has to stay open for the next key.
      if (c.compositionOpen && !(c.modes & engine::kModeAssociation)) Close();
      return;
    }
    case SearchOutcome::TopCommitRestart: {
      // Commits slot 1 and lets the same key begin a new code: if E forces out the candidate for
      // ABCD, the pending key is still E and is inserted again below. The composition must be
      // reset between the two, or E would join the old code.
      engine::CommitCandidate(c, 1, true, true);
      if (c.erase.pending) {
        // The guide mode asked for an erase: this key is handled once the erase is done.
        engine::QueuePendingKey(c);
        return;
      }
      engine::ResetComposition(c);  // the composition stays open
      // Calls at depth 0 to 3 may insert the key again; at depth 4 the composition is closed and
      // the key is dropped.
      if (depth >= kMaxRestartDepth) {
        Close();
        return;
      }
      engine::OpenComposition(c);
      if (engine::InsertCodeChar(c)) ActOnSearch(engine::SearchCode(c), depth + 1);
      return;
    }
    case SearchOutcome::TopCommitPunct:
      engine::CommitPunctuation(c, c.pending.text);
      return;
  }
}

void HostSession::CommitAndClose(int slot) {
  InputContext& c = *context_;
  const engine::CommitOutcome commit = engine::CommitCandidate(c, slot, false, true);
  // Starts at depth 1, since the replacement just made counts as one round, and so leaves three
  // more before the limit.
  if (commit.result == engine::CommitResult::CodeReplaced) ActOnSearch(commit.search, 1);
}

void HostSession::Close() { engine::CloseComposition(*context_); }

}  // namespace kal::host
