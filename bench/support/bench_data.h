// Data folders that several benchmarks type into: the Wubi 86 table the default data is built
// from (Debian's rime-data-wubi, or KALIME_WUBI_DICT) and a generated wubi-like table of
// 1 360 000 entries. Each is built once per process in a scratch folder that RemoveBenchData
// deletes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/input_context.h"

namespace kal::bench {

struct DataSet {
  std::filesystem::path folder;
  std::vector<std::u16string> codes;  // sorted distinct codes of the table (Wubi), or typed codes
  std::string error;                  // why the folder could not be made
};

const DataSet& WubiData();
// Its codes are the first 200 000 codes the generator drew, in that order.
const DataSet& GeneratedData();

// The locations of a data folder for a context or a host session.
engine::ContextLocation LocationOf(const std::filesystem::path& folder);
engine::InputContextPtr OpenContext(const std::filesystem::path& folder);

// Removes the scratch folders of this process.
void RemoveBenchData();

}  // namespace kal::bench
