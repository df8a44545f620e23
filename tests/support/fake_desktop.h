// The one fake desktop of the tests, benchmarks and fuzzers: it records what the engine asks
// of the desktop and answers as the test sets it up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop.h"

namespace kal::test {

class FakeDesktop final : public platform::Desktop {
 public:
  // ---- answers ----
  // Read by ReadClipboardText; a written text replaces it when clipboardWritable.
  std::optional<std::u16string> clipboard;
  bool clipboardWritable = true;
  // The answer to Yes/No questions; Ok/Cancel boxes get okCancelAnswer, Ok boxes Ok.
  platform::MessageBoxAnswer yesNoAnswer = platform::MessageBoxAnswer::No;
  platform::MessageBoxAnswer okCancelAnswer = platform::MessageBoxAnswer::Ok;
  bool shellSucceeds = true;
  bool picturesAccepted = true;  // pictures and bitmap files for the clipboard

  // ---- records ----
  struct ShellCall {
    std::u16string file, parameters;
    bool hidden = false;
  };
  struct Box {
    std::u16string text, caption;
    platform::MessageBoxStyle style;
    platform::MessageBoxIcon icon;
  };
  std::vector<ShellCall> shellCalls;
  std::vector<platform::KeyStroke> injected;
  std::vector<Box> boxes;
  std::vector<std::pair<int, int>> pictures;  // width, height
  std::vector<std::u16string> bitmapFiles;

  // Key-down strokes of this virtual key among the injected ones.
  int CountDown(uint16_t virtualKey) const;

  std::optional<std::u16string> ReadClipboardText() override { return clipboard; }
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
};

}  // namespace kal::test
