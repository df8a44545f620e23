/*
 * Carries out the command words: opening things through the shell, pasting a file through the
 * clipboard, changing settings and modes, and sending key strokes. RunCommand picks the function,
 * and has tested context.resources before, which the functions rely on. The desktop may be null;
 * shell, clipboard and key steps are then skipped. ApplySetting and ConvertMode change the state
 * first and tell context.host afterwards, so the host finds the new values when it is called.
 */
#include "engine/commands/phrase_command_effects.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/commands/clipboard_file_decoders.h"
#include "engine/commands/command_words.h"
#include "engine/commands/config_program.h"
#include "engine/commands/document_plugin.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "engine/lookup/output_conversion.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "settings/text_settings.h"

namespace kal::engine {

namespace {

namespace options = settings::layout::options;

// Files larger than this are not put on the clipboard (the paste still happens).
constexpr uint64_t kMaxPastedFileBytes = 64ull << 20;
// ApplySetting compares these bits before and after a line is applied; one of them set is enough
// to count as a TSF style.
constexpr uint32_t kTsfStyles =
    options::kTsfEmbedCode | options::kTsfEmbedFirst | options::kTsfClassic;
// Window command 513 with a layout beyond the thirteen: the soft keyboard goes off.
constexpr int kSoftKeyboardCommand = 513;
constexpr int kSoftKeyboardOffLayout = 22;

std::u16string Decimal(int value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// ShowHelp drops the enclosing quote character from a page name with this, so that the name cannot
// end the quoted address early.
std::u16string Without(std::u16string_view text, char16_t unwanted) {
  std::u16string out;
  for (char16_t c : text) {
    if (c != unwanted) out += c;
  }
  return out;
}

// A path without a drive ("x:" as its first two characters) is taken in the documents folder.
std::optional<platform::Path> ResolveDocumentPath(std::u16string_view argument) {
  std::u16string text(argument);
  // Where the separator is "/", a backslash would be an ordinary character of a file name, so
  // "a\b.txt" becomes "a/b.txt".
  if (platform::Path::preferred_separator == '/') {
    for (char16_t& c : text) {
      if (c == u'\\') c = u'/';
    }
  }
  if (text.size() >= 2 && text[1] == u':') return platform::PathFromUtf16(text);
  const auto documents = platform::SpecialFolder(platform::Folder::Documents);
  if (!documents) return std::nullopt;
  // Leading separators are skipped so that the rest joins as a relative path: "\notes\a.txt"
  // becomes notes\a.txt under the documents folder.
  size_t start = 0;
  while (start < text.size() && (text[start] == u'\\' || text[start] == u'/')) ++start;
  return *documents / platform::PathFromUtf16(std::u16string_view(text).substr(start));
}

// The size is asked first, so that a file over the limit is never loaded into memory. Exactly 64
// MiB still passes; an unknown size counts as a failure.
std::optional<std::vector<uint8_t>> ReadBoundedFile(const platform::Path& path) {
  const auto size = platform::FileSize(path);
  if (!size || *size > kMaxPastedFileBytes) return std::nullopt;
  return platform::ReadFileBytes(path);
}

void PutFileOnClipboard(InputContext& context, const platform::Path& path,
                        std::u16string_view extension) {
  platform::Desktop& desktop = *context.desktop;
  if (extension == u"png") {
    // The decoder may be null; the file is then not read and the clipboard stays as it is.
    const PngDecoder decode = InstalledPngDecoder();
    const auto bytes = decode ? ReadBoundedFile(path) : std::nullopt;
    DecodedPicture picture;
    // The pixel count is checked by division because width * height could overflow an int, and
    // width > 0 is tested first because it is the divisor. A 4 by 3 picture with 12 pixels gives
    // 12 / 4 = 3 and passes; with 11 it gives 2 and is dropped.
    if (bytes && decode(*bytes, &picture) && picture.width > 0 && picture.height > 0 &&
        picture.pixels.size() / static_cast<size_t>(picture.width) ==
            static_cast<size_t>(picture.height)) {
      desktop.WriteClipboardPicture(picture.width, picture.height, picture.pixels);
    }
  } else if (extension == u"bmp") {
    // The desktop gets the path and not the bytes, so only the file's existence is tested here.
    if (platform::FileExists(path)) desktop.WriteClipboardBitmapFile(platform::PathToUtf16(path));
  } else if (extension == u"doc" || extension == u"docx") {
    ReadDocumentThroughPlugin(context.resources->locations.LexHookPlugin(), path);
  } else if (extension == u"txt") {
    if (const auto bytes = ReadBoundedFile(path)) {
      desktop.WriteClipboardText(settings::DecodeSettingsText(*bytes, InstalledAnsiDecoder()));
    }
  }
}

void InjectPaste(platform::Desktop& desktop) {
  // Ctrl goes down first and up last, so that both strokes of V fall while it is held.
  std::vector<platform::KeyStroke> keys(4);
  keys[0].virtualKey = kVkControl;
  keys[1].virtualKey = kVkV;
  keys[2].virtualKey = kVkV;
  keys[2].keyUp = true;
  keys[3].virtualKey = kVkControl;
  keys[3].keyUp = true;
  desktop.InjectKeys(keys);
}

// "中文"/"英文", "全角"/"半角", "打开"/"关闭": the first value switches on, the second off, any
// other inverts.
bool Wanted(std::u16string_view value, std::u16string_view on, std::u16string_view off,
            bool current) {
  if (value == on) return true;
  if (value == off) return false;
  return !current;
}

}  // namespace

void RunProgram(InputContext& context, std::u16string_view argument) {
  if (context.desktop == nullptr || argument.empty()) return;
  const std::u16string target =
      IsWebAddress(argument) ? PercentEncodeAddress(argument) : std::u16string(argument);
  context.desktop->ShellOpen(target, u"", false);
}

void PasteFile(InputContext& context, std::u16string_view argument) {
  if (context.desktop == nullptr) return;
  if (const auto path = ResolveDocumentPath(argument)) {
    PutFileOnClipboard(context, *path, LowerExtension(argument));
  }
  // Sent whether or not a file reached the clipboard; if none did, the paste takes what the
  // clipboard already holds.
  InjectPaste(*context.desktop);
}

void ShowHelp(InputContext& context, std::u16string_view argument) {
  const HelpArgument help = ParseHelpArgument(argument);
  const settings::InstallLocations& locations = context.resources->locations;
  // Both sizes must be at least 1 for the configuration program; 800 by 0 goes on to the shell
  // below.
  if (help.width >= 1 && help.height >= 1) {
    std::u16string command = u"/showurl 'mk:@MSITStore:";
    // The file name follows with no separator between them, so installLocation has to end with
    // one.
    command += locations.installLocation;
    command += u"main.chm::/";
    // Single quotes enclose the address here and double quotes in the hh.exe call below, so each
    // branch strips its own kind.
    command += Without(help.page, u'\'');
    command += u"' /showurlCX ";
    command += Decimal(help.width);
    command += u" /showurlCY ";
    command += Decimal(help.height);
    StartConfigProgram(context, command);
    return;
  }
  if (context.desktop == nullptr) return;
  const std::u16string helpFile = platform::PathToUtf16(locations.HelpFile());
  if (help.page.empty()) {
    context.desktop->ShellOpen(helpFile, u"", false);
    return;
  }
  // The system's help viewer, at the page.
  std::u16string address = u"\"mk:@MSITStore:";
  address += helpFile;
  address += u"::/";
  address += Without(help.page, u'"');
  address += u'"';
  context.desktop->ShellOpen(u"hh.exe", address, false);
}

void ApplySetting(InputContext& context, std::u16string_view argument) {
  SetArgument line;
  if (!ParseSetArgument(argument, &line)) return;
  const settings::SettingsSection section = settings::SectionOfLine(line.section);
  if (section == settings::SettingsSection::kNone) return;
  // Read before the line is applied, because the same live field is read again afterwards to find
  // out whether the style bits changed.
  const uint32_t before = Ime(context).Get(settings::ime_field::kOptions);
  settings::ApplySettingLine(SettingsOf(context), settings::ModuleGroupTextService(), section,
                             line.key, line.value);
  const uint32_t after = Ime(context).Get(settings::ime_field::kOptions);
  // Registration follows the composition-window style: any change of the style bits, also one
  // between two TSF styles, has the installer register the framework that now applies.
  const bool isTsf = (after & kTsfStyles) != 0;
  if ((before & kTsfStyles) != (after & kTsfStyles) && context.desktop != nullptr) {
    // Going from no style bit to kTsfClassic gives mode 1, and back to none gives mode 0. From
    // kTsfEmbedCode to kTsfClassic the bits differ too, so the installer runs again with mode 1.
    std::u16string parameters = isTsf ? u"/EMMODE=1 /GUID=" : u"/EMMODE=0 /GUID=";
    parameters += context.resources->guidText;
    context.desktop->ShellOpen(
        platform::PathToUtf16(context.resources->locations.InstallerProgram()), parameters, true);
  }
  // The host is told after each applied line, also when the style bits stayed the same.
  if (context.host) context.host->WindowsChanged(context);
}

void ConvertMode(InputContext& context, std::u16string_view argument) {
  const ConvertArgument convert = ParseConvertArgument(argument);
  if (convert.mode == u"中英文标点") {
    // The mode bit means English while the "on" word is Chinese, so both the current state and the
    // result are negated. With the bit clear and a value that is neither word, Wanted inverts true
    // to false, english becomes true and the bit is set.
    const bool english =
        !Wanted(convert.value, u"中文", u"英文", !(context.modes & kModeEnglishPunctuation));
    context.modes = english ? context.modes | kModeEnglishPunctuation
                            : context.modes & ~kModeEnglishPunctuation;
  } else if (convert.mode == u"全半角") {
    const bool full =
        Wanted(convert.value, u"全角", u"半角", (context.modes & kModeFullWidth) != 0);
    context.modes = full ? context.modes | kModeFullWidth : context.modes & ~kModeFullWidth;
    // Switching to full width also turns the traditional output off; switching to half width
    // leaves it alone.
    if (full) SetOutputConversion(context, true, false);
  } else if (convert.mode == u"繁体输出") {
    SetOutputConversion(context, true,
                        Wanted(convert.value, u"打开", u"关闭", OutputConversionOn(context, true)));
  } else if (convert.mode == u"简体输出") {
    SetOutputConversion(
        context, false,
        Wanted(convert.value, u"打开", u"关闭", OutputConversionOn(context, false)));
  } else {
    // An unknown mode changes nothing, so the host is not told either.
    return;
  }
  if (context.host) context.host->ConversionModeChanged(context);
}

void SwitchSoftKeyboard(InputContext& context) {
  RunWindowCommand(context, kSoftKeyboardCommand, kSoftKeyboardOffLayout, 1);
}

void StartConfiguration(InputContext& context, std::u16string_view argument) {
  StartConfigProgram(context, argument);
}

void PressKeys(InputContext& context, std::u16string_view argument) {
  if (context.desktop == nullptr) return;
  const std::vector<platform::KeyStroke> keys = KeyboardKeyStrokes(argument);
  if (!keys.empty()) context.desktop->InjectKeys(keys);
}

}  // namespace kal::engine
