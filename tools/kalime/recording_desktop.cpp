#include "tools/kalime/recording_desktop.h"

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

}  // namespace

bool EventRecordingDesktop::SetAnswer(std::string_view answer) {
  if (answer != "yes" && answer != "no") return false;
  yes_ = answer == "yes";
  return true;
}

std::optional<std::u16string> EventRecordingDesktop::ReadClipboardText() {
  return inner_ ? inner_->ReadClipboardText() : clipboard_;
}

bool EventRecordingDesktop::WriteClipboardText(const std::u16string& text) {
  if (inner_) return inner_->WriteClipboardText(text);
  clipboard_ = text;
  return true;
}

void EventRecordingDesktop::InjectKeys(const std::vector<platform::KeyStroke>& keys) {
  if (inner_) inner_->InjectKeys(keys);
}

bool EventRecordingDesktop::ShellOpen(const std::u16string& file, const std::u16string& parameters,
                                      bool hidden) {
  events_.push_back(JsonObject()
                        .String("open", file)
                        .String("parameters", parameters)
                        .Bool("hidden", hidden)
                        .Finish());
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
