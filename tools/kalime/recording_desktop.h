// A desktop for command-line hosts: message boxes and shell requests become events that a
// command prints (as JSON), and every question box is answered as told (--answer yes|no), so
// that both paths of a dialog can be tried. Clipboard and injected keys go to the wrapped
// desktop, which may be null.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace kal::tools {

class EventRecordingDesktop final : public platform::Desktop {
 public:
  explicit EventRecordingDesktop(platform::Desktop* inner = nullptr) : inner_(inner) {}

  // "yes" or "no"; false for anything else.
  bool SetAnswer(std::string_view answer);
  bool AnswersYes() const { return yes_; }

  std::optional<std::u16string> ReadClipboardText() override;
  bool WriteClipboardText(const std::u16string& text) override;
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

  // The events since the last call, as a JSON array, e.g.
  // [{"messagebox":"...","caption":"操作提示","buttons":"yesno","icon":"question","answer":"yes"},
  //  {"open":"http://...","parameters":"","hidden":false}]
  // and forgets them.
  std::string TakeEventsJson();
  bool HasEvents() const { return !events_.empty(); }

 private:
  platform::Desktop* inner_;
  bool yes_ = false;
  std::vector<std::string> events_;  // each one JSON object
  std::optional<std::u16string> clipboard_;
};

}  // namespace kal::tools
