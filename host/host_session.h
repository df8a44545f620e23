// The host session: everything both Windows hosts do between a raw key event and the engine,
// written once. A key event becomes a binding from the key-function table and a key text, the
// key test decides whether the input method takes it, a taken key is classified and the
// outcome drives the engine; the session then lists what the application must be told
// (composition started, changed or ended, result text, candidate list opened, changed or
// closed, conversion mode changed, keys to inject). The IMM32 and TSF hosts turn that list into
// their own messages and edit sessions; the command-line host applies it to a simulated
// edit control.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "host/host_key_event.h"
#include "platform/desktop.h"

namespace kal::host {

// The IMM32 conversion-mode bits the hosts keep beside the engine's mode flags.
namespace conversion {
inline constexpr uint32_t kNative = 0x1;
inline constexpr uint32_t kFullShape = 0x8;
inline constexpr uint32_t kSoftKeyboard = 0x80;
inline constexpr uint32_t kNoConversion = 0x100;
inline constexpr uint32_t kSymbol = 0x400;
// What a fresh input context starts with when the settings define no initial state:
// Chinese input with Chinese punctuation, half width.
inline constexpr uint32_t kSystemDefault = kNative | kSymbol;
}  // namespace conversion

enum class NoticeKind : uint8_t {
  CompositionStarted,
  CompositionChanged,  // code, composition text or its cursor changed
  CompositionEnded,
  Result,  // text for the application, inserted at its caret
  CandidatesOpened,
  CandidatesChanged,
  CandidatesClosed,
  ConversionModeChanged,  // ConversionMode() / the mode flags changed
  InjectKeys,             // keys to put into the system's input stream, in order
  WindowsChanged,         // a window setting changed (status bar, candidate window)
};

struct Notice {
  NoticeKind kind;
  uint32_t first = 0;  // into the text or key pool of the session
  uint32_t count = 0;
};

struct SessionSetup {
  // Where the data lives. When null the locations are read from the registry, as the module
  // does inside a real host.
  const engine::ContextLocation* location = nullptr;
  // Clipboard, shell and message boxes for the engine; null runs without them.
  platform::Desktop* desktop = nullptr;
  // Handle Ctrl+Space, Shift+Space and Ctrl+. as the system's input-method hot keys do (open
  // status, full/half shape, Chinese/English punctuation). The Windows hosts leave this off:
  // there the system does it and reports through SetOpenStatus / SetConversionMode.
  bool systemImeHotKeys = false;
  // What differs between the hosts that drive the engine (the text service has its own).
  engine::HostProfile hostProfile = engine::kImmHostProfile;
  // When set, makes the engine context in place of the data folder's (a context over memory
  // images, for the fuzzers); it gets the options the session would have used.
  std::function<engine::InputContextPtr(const engine::ContextOptions&)> makeContext;
};

class HostSession final : private engine::HostEvents, private platform::Desktop {
 public:
  // Selects the input method for a new input context. When the engine context cannot be
  // created the session stays inert and every key passes through.
  explicit HostSession(const SessionSetup& setup);
  // Deselects (when Deselect has not run yet).
  ~HostSession() override;
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  bool HasContext() const { return context_ != nullptr; }
  // The input method is deselected: keeps the composition for "<last.2>", saves the initial
  // state when the settings ask for it and closes the composition. Later calls do nothing.
  void Deselect();
  engine::InputContext* Context() { return context_.get(); }
  const engine::InputContext* Context() const { return context_.get(); }

  // One raw key event with the live keyboard state at that moment. Returns whether the input
  // method took the key; a key that was not taken belongs to the application.
  bool HandleKey(const KeyEvent& event, const ModifierState& modifiers, uint64_t timeMs);

  // The two halves of HandleKey for hosts that the system calls twice per key: the test
  // (ImeProcessKey, OnTestKeyDown) and, for a taken key, the work (ImeToAsciiEx, the key
  // edit session). Each starts a new notice list.
  bool TestKey(const KeyEvent& event, const ModifierState& modifiers, uint64_t timeMs);
  void PerformKey(const KeyEvent& event, const ModifierState& modifiers);

  // The open status set by the system or the language bar.
  void SetOpenStatus(bool open);
  bool OpenStatus() const { return open_; }
  // A conversion mode set by the system: the mode flags follow it.
  void SetConversionMode(uint32_t mode);
  uint32_t ConversionMode() const { return conversionMode_; }
  // The sentence mode of the input context, saved with the conversion mode on deselection.
  void SetSentenceMode(uint32_t mode) { sentenceMode_ = mode; }
  uint32_t SentenceMode() const { return sentenceMode_; }
  // The application asks to complete or cancel the composition; true when one was closed.
  bool CompleteComposition();
  // A numbered command of the module's windows and menus; false when the engine has no such
  // command (host/command_dispatcher.h runs the whole UI command set).
  bool RunWindowCommand(int command, int a = 0, int b = 0);
  // A combination binding that arrived as a system hot key (the IMM32 host registers them).
  void RunHotKeyAction(uint64_t action);
  // A key the host saw outside the key test (a preserved key under TSF) ends any modifier
  // tap in progress: releasing Shift after Shift+Space is no Shift tap.
  static void ForgetModifierTap();
  // The input context gains or loses the focus. Losing it closes the composition; gaining it
  // catches up with tables that another process has grown meanwhile (closing an open
  // composition only when a table has to move under its candidates).
  void Activate(bool active);

  // What the application must be told by the last entry call, in order.
  std::span<const Notice> Notices() const { return notices_; }
  std::u16string_view NoticeText(const Notice& notice) const;
  std::span<const platform::KeyStroke> NoticeKeys(const Notice& notice) const;

  // Whether the candidate list is shown to the application (as last notified).
  bool CandidatesShown() const { return shown_.candidatesShown; }

 private:
  // What the application last saw, to find what changed.
  struct Shown {
    bool compositionOpen = false;
    bool candidatesShown = false;
    int count = 0, pageFirst = 0, onPage = 0, selection = 0;
    engine::CodeBuffer code;
    engine::CompositionText composition;
    uint32_t slotsHash = 0;
  };

  // engine::HostEvents
  void CompositionStarted(engine::InputContext&) override;
  void CompositionEnded(engine::InputContext&) override;
  void ResultReady(engine::InputContext&) override;
  void ConversionModeChanged(engine::InputContext&) override;
  void WindowsChanged(engine::InputContext&) override;
  bool IsCapsLockOn(const engine::InputContext&) override;

  // platform::Desktop: key injection is reported as a notice, the rest is forwarded.
  std::optional<std::u16string> ReadClipboardText() override;
  bool WriteClipboardText(const std::u16string& text) override;
  bool WriteClipboardPicture(int width, int height, std::span<const uint32_t> pixels) override;
  bool WriteClipboardBitmapFile(const std::u16string& path) override;
  void InjectKeys(const std::vector<platform::KeyStroke>& keys) override;
  bool ShellOpen(const std::u16string& file, const std::u16string& parameters,
                 bool hidden) override;
  platform::MessageBoxAnswer ShowMessageBox(const std::u16string& text,
                                            const std::u16string& caption,
                                            platform::MessageBoxStyle style) override;
  platform::MessageBoxAnswer ShowMessageBoxWithIcon(const std::u16string& text,
                                                    const std::u16string& caption,
                                                    platform::MessageBoxStyle style,
                                                    platform::MessageBoxIcon icon) override;

  void BeginEntry();
  void EndEntry();
  void Add(NoticeKind kind);
  void AddText(NoticeKind kind, const char16_t* text, int length);
  void Flush();  // notices for what changed since the application last saw it

  void SelectInitialModes();
  void DeriveModesFromConversion();
  void MirrorModesToConversion();
  void ApplyOpenStatus();

  bool TestKeyInternal(const KeyEvent& event, uint64_t timeMs);
  bool DecideTaken();
  bool TryHotKey(const KeyEvent& event);
  void RunHotKeyActionInternal(uint64_t action);
  bool TrySystemImeHotKey(const KeyEvent& event);
  void PerformKeyInternal(const KeyEvent& event);
  void HandleCharacterKey();
  void CommitReplacement();
  void RecordUntakenKey(const KeyEvent& event);

  void ActOnClass(engine::KeyClass outcome);
  void ActAsCodeKey();
  void ActOnNotCode();
  void ActOnAction(const engine::ActionResult& result);
  void ActOnSearch(engine::SearchOutcome outcome, int depth = 0);
  void CommitAndClose(int slot);
  void Close();

  bool KeyTypesCharacter() const;
  char16_t KeyCharacter() const;
  void InjectCapsLockRestore();

  // The soft keyboard's layouts other than the PC layout type their own characters
  // (host_session_soft_keyboard.cpp).
  bool SoftKeyboardTypesOwnCharacters() const;
  char16_t SoftKeyboardCharacter() const;
  void CommitSoftKeyboardCharacter();

  engine::InputContextPtr context_;
  platform::Desktop* desktop_ = nullptr;
  bool systemImeHotKeys_ = false;

  bool open_ = true;
  uint32_t conversionMode_ = conversion::kSystemDefault;
  uint32_t sentenceMode_ = 0;

  bool deselected_ = false;

  ModifierState modifiers_;
  bool hasPending_ = false;
  bool markerDown_ = false;

  std::vector<Notice> notices_;
  std::u16string textPool_;
  std::vector<platform::KeyStroke> keyPool_;
  Shown shown_;
};

}  // namespace kal::host
