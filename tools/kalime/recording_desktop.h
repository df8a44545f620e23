// A desktop for command-line hosts: what the engine asks of the desktop (message boxes, shell
// opens and web pages, clipboard changes, and the injected keys that reach the application)
// becomes events that a command prints as JSON, and every question box is answered as told
// (--answer yes|no), so that both paths of a dialog can be tried. The clipboard is a private
// one unless a desktop is wrapped, in which case clipboard and injected keys also go there.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_key_event.h"
#include "platform/desktop.h"

namespace kal::tools {

class EventRecordingDesktop final : public platform::Desktop {
 public:
  explicit EventRecordingDesktop(platform::Desktop* inner = nullptr) : inner_(inner) {}

  // "yes" or "no"; false for anything else.
  bool SetAnswer(std::string_view answer);
  bool AnswersYes() const { return yes_; }
  // What the private clipboard holds at the start; no event.
  void SetClipboard(std::u16string text) { clipboard_ = std::move(text); }

  std::optional<std::u16string> ReadClipboardText() override;
  bool WriteClipboardText(const std::u16string& text) override;
  bool WriteClipboardPicture(int width, int height, std::span<const uint32_t> pixels) override;
  bool WriteClipboardBitmapFile(const std::u16string& path) override;
  // Keys injected past the host (a host routes the engine's injections itself; see
  // RecordKeysReachingApplication).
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

  // Injected keys that the host let through to the application, as one event.
  void RecordKeysReachingApplication(std::span<const host::KeyEvent> keys);

  // The events since the last call, as a JSON array, and forgets them. For example
  // [{"messagebox":"...","caption":"操作提示","buttons":"yesno","icon":"question","answer":"yes"},
  //  {"shell":"config.exe","parameters":"/n {GUID} /do about","hidden":false},
  //  {"web":"http://..."}, {"clipboard":"..."}, {"keys":"{Ctrl+v}"}]
  std::string TakeEventsJson();
  bool HasEvents() const { return !events_.empty(); }

 private:
  platform::Desktop* inner_;
  bool yes_ = false;
  std::vector<std::string> events_;  // each one JSON object
  std::optional<std::u16string> clipboard_;
};

}  // namespace kal::tools
