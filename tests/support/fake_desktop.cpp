/*
 * Stands in for the desktop by appending calls to public lists and answering from public fields
 * that a test sets beforehand. Text written to the clipboard also becomes what a later read
 * returns. Both message box calls end in one list.
 */
#include "tests/support/fake_desktop.h"

namespace kal::test {

int FakeDesktop::CountDown(uint16_t virtualKey) const {
  int n = 0;
  // Releases are skipped, so a down, up, down sequence of one key counts 2.
  for (const auto& k : injected) n += (k.virtualKey == virtualKey && !k.keyUp) ? 1 : 0;
  return n;
}

bool FakeDesktop::WriteClipboardText(const std::u16string& text) {
  // A refused write leaves the earlier clipboard text in place and is not recorded.
  if (!clipboardWritable) return false;
  clipboard = text;
  return true;
}

bool FakeDesktop::WriteClipboardPicture(int width, int height, std::span<const uint32_t>) {
  // The size is recorded even when the picture is refused; the pixels are not kept.
  pictures.emplace_back(width, height);
  return picturesAccepted;
}

bool FakeDesktop::WriteClipboardBitmapFile(const std::u16string& path) {
  bitmapFiles.push_back(path);
  return picturesAccepted;
}

void FakeDesktop::InjectKeys(const std::vector<platform::KeyStroke>& keys) {
  // Strokes of successive calls form one sequence, without a mark between calls.
  injected.insert(injected.end(), keys.begin(), keys.end());
}

bool FakeDesktop::ShellOpen(const std::u16string& file, const std::u16string& parameters,
                            bool hidden) {
  // Recorded before the answer, so failed calls are listed too.
  shellCalls.push_back({file, parameters, hidden});
  return shellSucceeds;
}

platform::MessageBoxAnswer FakeDesktop::ShowMessageBox(const std::u16string& text,
                                                       const std::u16string& caption,
                                                       platform::MessageBoxStyle style) {
  return ShowMessageBoxWithIcon(text, caption, style, platform::MessageBoxIcon::None);
}

platform::MessageBoxAnswer FakeDesktop::ShowMessageBoxWithIcon(const std::u16string& text,
                                                               const std::u16string& caption,
                                                               platform::MessageBoxStyle style,
                                                               platform::MessageBoxIcon icon) {
  boxes.push_back({text, caption, style, icon});
  switch (style) {
    case platform::MessageBoxStyle::YesNo:
      return yesNoAnswer;
    case platform::MessageBoxStyle::OkCancel:
      return okCancelAnswer;
    case platform::MessageBoxStyle::Ok:
      // Leaves the switch for the Ok answer below, which no field can change.
      break;
  }
  return platform::MessageBoxAnswer::Ok;
}

}  // namespace kal::test
