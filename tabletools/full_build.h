// The full build of a main table: a whole code-table text becomes a new table file, its entries
// de-duplicated, given order values and the common mark, sorted and indexed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tabletools/progress.h"

namespace kal::tabletools {

inline constexpr size_t kCommonEntryCount = 35000;  // the first entries of a build get the mark
inline constexpr uint32_t kOrderCounterStart = 16384;
inline constexpr uint32_t kOrderCounterFloor = 1024;
inline constexpr size_t kMaxBuiltPhraseUnits = 250;  // a phrase is stored over at most these
inline constexpr size_t kMaxBuiltPhraseBytes = 255;

struct FullBuildReport {
  size_t rawLines = 0;       // line ends plus one
  size_t parsedEntries = 0;  // entry lines stored
  size_t uniqueEntries = 0;  // after removing duplicates
  size_t duplicates = 0;
  size_t unparsable = 0;  // no TAB, nothing after it, or "#删"
  size_t badEntries = 0;  // code or phrase empty or too long once encoded
  size_t written = 0;     // records in the table
  uint64_t recordBytes = 0;
  std::vector<std::u16string> rejectedLines;  // the unparsable lines, as read
};

// The built table file's bytes from decoded text: records in text order, index sorted, prefix
// table rebuilt, header as the builder writes it. Empty when nothing was parsed or the table
// would not be addressable.
std::vector<uint8_t> BuildMainTableImage(std::u16string text, const ProgressFn& progress = {},
                                         FullBuildReport* report = nullptr);

// Builds the table file at out (replacing it) from decoded text. Returns the number of unique
// entries; 0 when nothing was parsed or the file could not be written (nothing is written then).
// The new file has no input-method GUID: a transplant keeps the target's, and a fresh main.kmg
// gets it from StampMainTableSignature.
size_t BuildMainTable(std::u16string text, const platform::Path& out,
                      const ProgressFn& progress = {}, FullBuildReport* report = nullptr);
// The same from a text file (any encoding the readers accept); 0 when it cannot be read.
size_t BuildMainTableFromFile(const platform::Path& source, const platform::Path& out,
                              const ProgressFn& progress = {}, FullBuildReport* report = nullptr);

// Writes the input method's GUID and format mark into a built table file, as main.kmg needs.
bool StampMainTableSignature(const platform::Path& table);

}  // namespace kal::tabletools
