// Creating table files: an empty frame of a given kind, a table from sorted records, and the
// empty temporary-words table. The header fields nothing checks are filled as the builder fills
// them, so the files are interchangeable with builder output.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/files.h"
#include "store/table_layout.h"

namespace kal::store {

// Header, zero prefix table and no records (record-area start 65696): kind 1 gets the input
// method's GUID, tag "SYSMB", "SN" and the value 100 at 132; kind 5 tag "lxmb" and no other
// field than kind, mark and "YN"; the string map "STRMB" (no "SN").
std::vector<uint8_t> MakeEmptyTableImage(uint32_t kind);

// A whole table from records already in table order (whole records as stored). For kind 1 the
// prefix table is computed. Records are laid out right after the offset table and 4 spare bytes.
std::vector<uint8_t> MakeTableImage(uint32_t kind,
                                    std::span<const std::span<const uint8_t>> records);

// temp.kmg with no words: 512 free slots of 260 bytes, the offset slots pre-filled.
std::vector<uint8_t> MakeEmptyTempImage();

// The same, written to a file (atomically). False when the file cannot be written.
bool CreateEmptyTable(const platform::Path& path, uint32_t kind);
bool CreateEmptyTempTable(const platform::Path& path);

}  // namespace kal::store
