// A complete data folder from converted dictionary data: main.kmg, danzi.kmi, traditional.kms,
// simplified.kms, engl.kmg, sysl.kmg, an empty temp.kmg and the shipped config.ksc.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "tabletools/full_build.h"
#include "tabletools/progress.h"
#include "tabletools/string_map_build.h"

namespace kal::tabletools {

struct DataFolderInputs {
  std::u16string mainTableText;          // code-table text of main.kmg
  std::u16string englishWords;           // word list of engl.kmg
  std::u16string associationWords;       // word list of sysl.kmg
  std::vector<MapPair> readingInitials;  // danzi.kmi
  std::vector<MapPair> toTraditional;    // traditional.kms
  std::vector<MapPair> toSimplified;     // simplified.kms
};

struct DataFolderResult {
  bool ok = false;
  std::string error;  // what failed, for the user
  FullBuildReport mainReport;
  size_t englishWords = 0;
  size_t associationWords = 0;
};

// Creates the folder when missing and writes every file of it (replacing existing ones). The
// build of main.kmg reports its texts (entries it could not store, the table summary) and
// progress through mainProgress.
DataFolderResult CreateDataFolder(const platform::Path& folder, DataFolderInputs inputs,
                                  const ProgressFn& mainProgress = {});

}  // namespace kal::tabletools
