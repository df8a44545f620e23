/*
 * Prepares what a typing session needs and describes its state as JSON. A command checks the data
 * folder, makes a ScratchCopy, applies setting lines to that copy and builds a ContextLocation
 * from it before it creates the host. StateJson then reports the input context and text box after
 * a key, and TextJson gives the closing summary. The ScratchCopy must outlive the host that uses
 * its files, since its destructor deletes the folder.
 */
#include "tools/kalime/typing_host.h"

#include <unistd.h>

#include <algorithm>
#include <random>
#include <system_error>

#include "engine/commands/clipboard_file_decoders.h"
#include "platform/files.h"
#include "platform/mapped_file.h"
#include "platform/text.h"
#include "settings/settings_container.h"
#include "settings/text_settings.h"
#include "tabletools/gbk.h"
#include "tools/kalime/json_out.h"
#include "ui/skin.h"

namespace kal::tools {

namespace fs = std::filesystem;

// The decoders are handed to the engine through free functions rather than through a host, so one
// call serves the whole process.
void InstallFileDecoders() {
  engine::SetAnsiDecoder(&tabletools::DecodeGbk);
  engine::SetPngDecoder(&ui::DecodeClipboardPicture);
}

fs::path DefaultDataFolder() {
  std::error_code ec;
  // /proc/self/exe is a Linux link to the running program, so the default does not depend on the
  // current directory. If it cannot be read, the fallback is relative to that directory.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::path("build") / "default-data";
  // build/tools/kalime -> build/default-data
  return self.parent_path().parent_path() / "default-data";
}

// An empty result means the folder passed. With the error_code overloads, a path that cannot be
// examined counts as absent instead of throwing.
std::string CheckDataFolder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    return "data folder " + folder.string() + " does not exist (make one with kalime init DIR)";
  }
  for (const char* name : {"config.ksc", "main.kmg"}) {
    if (!fs::is_regular_file(folder / name, ec)) {
      return "data folder " + folder.string() + " has no " + name;
    }
  }
  return {};
}

engine::ContextLocation LocationFor(const fs::path& dataFolder) {
  std::error_code ec;
  fs::path absolute = fs::absolute(dataFolder, ec);
  if (ec) absolute = dataFolder;
  std::u16string folder = platform::PathToUtf16(absolute.lexically_normal());
  // Both folders end in exactly one added or existing slash: "/a/./b" is normalised to "/a/b" and
  // becomes "/a/b/", while "/a/b/" stays as it is.
  if (folder.empty() || folder.back() != u'/') folder.push_back(u'/');
  engine::ContextLocation location;
  location.dataFolder = folder;
  location.installFolder = folder;
  location.imeName = u"kalIME";
  return location;
}

bool ApplySettingLines(const fs::path& dataFolder, const std::vector<std::string>& lines,
                       std::string* error) {
  // With nothing to apply, config.ksc is not even opened.
  if (lines.empty()) return true;
  platform::MappedFile file;
  if (!file.Open(dataFolder / "config.ksc")) {
    *error = "cannot open config.ksc of " + dataFolder.string();
    return false;
  }
  const auto settings = settings::BindSettings(std::span<uint8_t>(file.Data(), file.Size()));
  if (!settings) {
    *error = "config.ksc of " + dataFolder.string() + " is damaged";
    return false;
  }
  // Lines are applied in order, so a later one can override an earlier one. A line that fails ends
  // the loop with the earlier ones already applied, which is why the caller should work on a copy
  // it can throw away.
  for (const std::string& line : lines) {
    if (!platform::IsValidUtf8(line) ||
        !settings::ApplySectionedSettingLine(*settings, settings::ModuleGroupTextService(),
                                             platform::Utf8ToUtf16(line))) {
      *error = "settings line not understood: " + line;
      return false;
    }
  }
  file.Flush();
  return true;
}

ScratchCopy::~ScratchCopy() {
  // path_ is empty until Make has created a folder, so a failed or unused copy removes nothing.
  if (path_.empty()) return;
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  fs::remove_all(path_, ec);
}

bool ScratchCopy::Make(const fs::path& from, std::string* error) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    *error = "no temporary folder";
    return false;
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        base / ("kalime-" + std::to_string(getpid()) + "-" + std::to_string(random() % 1000000));
    // create_directory returns true only if this call made the folder. An existing name gives
    // false and another number is tried, so path_ never names a folder that someone else made and
    // the destructor would delete.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      break;
    }
  }
  if (path_.empty()) {
    *error = "cannot make a folder in " + base.string();
    return false;
  }
  fs::copy(from, path_, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  // path_ stays set after a failed copy, so the destructor clears away the partial folder.
  if (ec) {
    *error = "cannot copy " + from.string() + ": " + ec.message();
    return false;
  }
  return true;
}

std::string StateJson(const host::SimulatedHost& host, std::string_view key,
                      std::string_view events) {
  JsonObject line;
  line.String("key", key);
  const engine::InputContext* c = host.Session().Context();
  std::string candidates = "[";
  // Both stay 0 unless the composition is open and the page has at least one candidate.
  int page = 0, selection = 0;
  if (c) {
    // The view is built from a fixed array and a stored length, so the length is clamped to the
    // array's limit; a negative one gives empty text. The composition and the slot text below are
    // treated alike.
    line.String("code", std::u16string_view(c->code.units,
                                            std::clamp(c->code.length, 0, engine::kMaxCodeUnits)));
    line.Number("cursor", c->code.cursor);
    const std::u16string_view composition =
        c->compositionOpen
            ? std::u16string_view(c->composition.units,
                                  std::clamp(c->composition.length, 0, engine::kMaxTextUnits))
            : std::u16string_view();
    line.String("composition", composition);
    const auto& list = c->candidates;
    if (c->compositionOpen) {
      const int onPage = std::clamp(list.onPage, 0, engine::kMaxPageSlots);
      for (int i = 0; i < onPage; ++i) {
        const auto& slot = list.slots[i];
        JsonObject item;
        item.String("text",
                    std::u16string_view(slot.display, std::clamp<int>(slot.displayLength, 0,
                                                                      engine::kMaxTextUnits)));
        std::u16string_view hint;
        int kind = 0;
        // A slot refers to its entry by index. One outside the filled part of the list still
        // prints its display text, with an empty hint and kind 0.
        if (slot.candidate >= 0 && slot.candidate < std::min(list.count, engine::kMaxCandidates)) {
          const auto& entry = list.entries[slot.candidate];
          size_t n = 0;
          while (n < 2 && entry.hint[n] != 0) ++n;
          // A hint has at most two units and ends early at a zero, so two filled units need no
          // terminator.
          hint = std::u16string_view(entry.hint, n);
          kind = entry.kind;
        }
        item.String("hint", hint);
        item.Number("kind", kind);
        if (i > 0) candidates += ",";
        candidates += item.Finish();
      }
      if (onPage > 0) {
        // The page number counts from 0: pageFirst 10 with pageSize 5 gives 2. The max avoids
        // dividing by zero when the page size is not set.
        page = list.pageFirst / std::max(list.pageSize, 1);
        selection = list.selection;
      }
    }
  } else {
    // Without a context the same members are written with empty values, so readers of the output
    // find the same fields on such lines.
    line.String("code", std::u16string_view());
    line.Number("cursor", 0);
    line.String("composition", std::u16string_view());
  }
  candidates += "]";
  line.Raw("candidates", candidates);
  line.Number("page", page);
  line.Number("selection", selection);
  line.String("text", host.TextBox().Text());
  line.Number("caret", static_cast<int64_t>(host.TextBox().Caret()));
  if (!events.empty() && events != "[]") line.Raw("events", events);
  return line.Finish();
}

std::string TextJson(const host::SimulatedHost& host) {
  JsonObject line;
  line.String("text", host.TextBox().Text());
  line.Number("caret", static_cast<int64_t>(host.TextBox().Caret()));
  // The status bar's tooltip, built as the module builds it.
  if (const engine::InputContext* context = host.Session().Context()) {
    // "status" is left out when there is no context to summarise.
    line.String("status", engine::StatusSummaryText(*context));
  }
  return line.Finish();
}

}  // namespace kal::tools
