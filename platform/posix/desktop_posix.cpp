#include "platform/desktop.h"

namespace kal::platform {

namespace {

// A desktop without a window system: nothing to paste from, keys and boxes go nowhere.
class HeadlessDesktop final : public Desktop {
 public:
  std::optional<std::u16string> ReadClipboardText() override { return clipboard_; }
  bool WriteClipboardText(const std::u16string& text) override {
    clipboard_ = text;
    return true;
  }
  void InjectKeys(const std::vector<KeyStroke>&) override {}
  bool ShellOpen(const std::u16string&, const std::u16string&, bool) override { return false; }
  MessageBoxAnswer ShowMessageBox(const std::u16string&, const std::u16string&,
                                  MessageBoxStyle style) override {
    return style == MessageBoxStyle::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Cancel;
  }

 private:
  std::optional<std::u16string> clipboard_;
};

}  // namespace

std::unique_ptr<Desktop> MakeSystemDesktop() { return std::make_unique<HeadlessDesktop>(); }

}  // namespace kal::platform
