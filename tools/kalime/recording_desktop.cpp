/*
 * Turns desktop requests into JSON objects that pile up in events_ until TakeEventsJson joins and
 * clears them. Clipboard calls and InjectKeys also go to the wrapped desktop when there is one;
 * otherwise clipboard_ stands in for the clipboard and injected keys are only recorded. Shell
 * opens and message boxes never reach the wrapped desktop: the first report success and the second
 * are answered from yes_, which SetAnswer must set before the boxes appear if the answer is to be
 * yes.
 */
#include "tools/kalime/recording_desktop.h"

#include "host/sim/host_key_script.h"
#include "tools/kalime/json_out.h"

namespace kal::tools {

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxIcon;
using platform::MessageBoxStyle;

const char* ButtonsName(MessageBoxStyle style) {
  switch (style) {
    case MessageBoxStyle::YesNo:
      return "yesno";
    case MessageBoxStyle::OkCancel:
      return "okcancel";
    // Ok leaves the switch for the shared return, which also gives a value outside the enumeration
    // a name. IconName and AnswerName work the same way.
    case MessageBoxStyle::Ok:
      break;
  }
  return "ok";
}

const char* IconName(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Information:
      return "information";
    case MessageBoxIcon::Question:
      return "question";
    case MessageBoxIcon::Warning:
      return "warning";
    case MessageBoxIcon::Error:
      return "error";
    case MessageBoxIcon::None:
      break;
  }
  return "none";
}

const char* AnswerName(MessageBoxAnswer answer) {
  switch (answer) {
    case MessageBoxAnswer::Yes:
      return "yes";
    case MessageBoxAnswer::No:
      return "no";
    case MessageBoxAnswer::Cancel:
      return "cancel";
    case MessageBoxAnswer::Ok:
      break;
  }
  return "ok";
}

// Addresses open in the browser; they are shown as web pages rather than programs.
bool IsWebAddress(std::u16string_view file) {
  auto startsWith = [&](std::u16string_view prefix) {
    if (file.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char16_t c = file[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWith(u"http://") || startsWith(u"https://") || startsWith(u"www.");
}

}  // namespace

bool EventRecordingDesktop::SetAnswer(std::string_view answer) {
  // A rejected word leaves the earlier answer in place.
  if (answer != "yes" && answer != "no") return false;
  yes_ = answer == "yes";
  return true;
}

std::optional<std::u16string> EventRecordingDesktop::ReadClipboardText() {
  // With a wrapped desktop the private text is not consulted, so what SetClipboard stored is not
  // seen here.
  return inner_ ? inner_->ReadClipboardText() : clipboard_;
}

bool EventRecordingDesktop::WriteClipboardText(const std::u16string& text) {
  // The event is added before the write is forwarded, so it stays in the list even when the
  // wrapped desktop returns false.
  events_.push_back(JsonObject().String("clipboard", text).Finish());
  if (inner_) return inner_->WriteClipboardText(text);
  clipboard_ = text;
  return true;
}

bool EventRecordingDesktop::WriteClipboardPicture(int width, int height,
                                                  std::span<const uint32_t> pixels) {
  // Only the dimensions are recorded, not the pixels. The inner object is already encoded, so it
  // goes in with Raw; String would quote it as text.
  events_.push_back(JsonObject()
                        .Raw("clipboardpicture",
                             JsonObject().Number("width", width).Number("height", height).Finish())
                        .Finish());
  if (inner_) return inner_->WriteClipboardPicture(width, height, pixels);
  clipboard_.reset();  // a picture replaces the text
  return true;
}

bool EventRecordingDesktop::WriteClipboardBitmapFile(const std::u16string& path) {
  events_.push_back(JsonObject().String("clipboardbitmap", path).Finish());
  if (inner_) return inner_->WriteClipboardBitmapFile(path);
  // As with a picture, the private clipboard then holds no text, and ReadClipboardText returns
  // nullopt.
  clipboard_.reset();
  return true;
}

void EventRecordingDesktop::InjectKeys(const std::vector<platform::KeyStroke>& keys) {
  std::vector<host::KeyEvent> events;
  events.reserve(keys.size());
  for (const auto& key : keys) {
    // The cast keeps the low eight bits of the virtual key, the width that KeyEvent is given here.
    events.push_back(host::KeyEvent{static_cast<uint8_t>(key.virtualKey), key.scanCode,
                                    key.extended, key.keyUp});
  }
  RecordKeysReachingApplication(events);
  if (inner_) inner_->InjectKeys(keys);
}

void EventRecordingDesktop::RecordKeysReachingApplication(std::span<const host::KeyEvent> keys) {
  const std::string text = host::KeyScriptText(keys);
  // Keys for which KeyScriptText gives no text leave no event.
  if (!text.empty()) events_.push_back(JsonObject().String("keys", text).Finish());
}

bool EventRecordingDesktop::ShellOpen(const std::u16string& file, const std::u16string& parameters,
                                      bool hidden) {
  // The short "web" form has no room for parameters or the hidden flag, so an address that comes
  // with either is written as a "shell" event and loses nothing.
  if (IsWebAddress(file) && parameters.empty() && !hidden) {
    events_.push_back(JsonObject().String("web", file).Finish());
  } else {
    events_.push_back(JsonObject()
                          .String("shell", file)
                          .String("parameters", parameters)
                          .Bool("hidden", hidden)
                          .Finish());
  }
  // Nothing is started; the caller is told that the open worked.
  return true;
}

MessageBoxAnswer EventRecordingDesktop::ShowMessageBox(const std::u16string& text,
                                                       const std::u16string& caption,
                                                       MessageBoxStyle style) {
  return ShowMessageBoxWithIcon(text, caption, style, MessageBoxIcon::None);
}

MessageBoxAnswer EventRecordingDesktop::ShowMessageBoxWithIcon(const std::u16string& text,
                                                               const std::u16string& caption,
                                                               MessageBoxStyle style,
                                                               MessageBoxIcon icon) {
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;
  // Yes and no map onto the buttons the box has: with yes_ false a YesNo box returns No and an
  // OkCancel box returns Cancel. A box with only Ok keeps the initial value whatever yes_ is.
  if (style == MessageBoxStyle::YesNo) answer = yes_ ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
  if (style == MessageBoxStyle::OkCancel) {
    answer = yes_ ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
  }
  events_.push_back(JsonObject()
                        .String("messagebox", text)
                        .String("caption", caption)
                        .String("buttons", ButtonsName(style))
                        .String("icon", IconName(icon))
                        .String("answer", AnswerName(answer))
                        .Finish());
  return answer;
}

// The entries are finished JSON objects, so they are joined without further quoting. With no
// events the result is "[]", which StateJson recognises and leaves out of its line.
std::string EventRecordingDesktop::TakeEventsJson() {
  std::string out = "[";
  for (size_t k = 0; k < events_.size(); ++k) {
    if (k > 0) out += ",";
    out += events_[k];
  }
  out += "]";
  events_.clear();
  return out;
}

}  // namespace kal::tools
