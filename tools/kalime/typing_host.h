// What `kalime type` and `kalime shell` share: finding the data folder, a scratch copy of it,
// and the state of a simulated host as JSON lines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_context.h"
#include "host/sim/host_simulation.h"

namespace kal::tools {

// Installs the decoders the engine leaves to its host: "readfile(" reads ANSI text files as GBK,
// the code page of the tables this tool reads. Call once before typing.
void InstallFileDecoders();

// The data folder the build makes ("default-data" beside the tools folder of this binary).
std::filesystem::path DefaultDataFolder();

// An error text when the folder cannot serve as a data folder, else empty.
std::string CheckDataFolder(const std::filesystem::path& folder);

engine::ContextLocation LocationFor(const std::filesystem::path& dataFolder);

// Applies text-settings lines ("[-KME设置-]候选唯一自动上屏码长=4") to the config.ksc of a data
// folder, in order; false with a message for a line that changes nothing it understands.
bool ApplySettingLines(const std::filesystem::path& dataFolder,
                       const std::vector<std::string>& lines, std::string* error);

// A private copy of a data folder in the temporary folder, removed with this object, so that
// typing (learning, frequency changes) and settings lines leave the original untouched.
class ScratchCopy {
 public:
  ScratchCopy() = default;
  ~ScratchCopy();
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;
  bool Make(const std::filesystem::path& from, std::string* error);
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// {"key":..., "code":..., "cursor":..., "composition":..., "candidates":[...], "page":...,
//  "selection":..., "text":..., "caret":..., "events":[...]}; events is a JSON array of what
// the key made the desktop do, left out when empty.
std::string StateJson(const host::SimulatedHost& host, std::string_view key,
                      std::string_view events = {});
// {"text":..., "caret":..., "status":...}; status is the status bar's tooltip text
std::string TextJson(const host::SimulatedHost& host);

}  // namespace kal::tools
