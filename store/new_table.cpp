/*
 * Builds whole table files in memory and writes them out. Each image starts as a zeroed buffer of
 * its final size, so header fields and slots that nothing fills read as zero. The header goes in
 * first, then the offsets and records. The prefix table of a code table comes last, because it is
 * computed by opening the otherwise finished image.
 */
#include "store/new_table.h"

#include <algorithm>
#include <cstring>

#include "store/changes.h"

namespace kal::store {

namespace {

// Copies the bare characters with no terminator. The image must already extend past offset plus
// the text's length.
void WriteText(std::vector<uint8_t>& image, size_t offset, std::string_view text) {
  std::copy(text.begin(), text.end(), image.begin() + offset);
}

std::string_view TagFor(uint32_t kind) {
  switch (kind) {
    case kKindTemp:
      return kTagTemp;
    case kKindWordList:
      return kTagWordList;
    case kKindStringMap:
      return kTagStringMap;
    default:
      return kTagCodeTable;
  }
}

// Header and zero prefix table; the caller sizes the rest. Fields are filled as the builders
// fill them: a code table gets "SN" and the value 100 (and here the input method's GUID, which
// main.kmg needs), a word list only its kind, mark, tag and "YN", a string map no "SN".
void WriteHeader(std::vector<uint8_t>& image, uint32_t kind, uint32_t recordAreaStart,
                 uint32_t count) {
  StoreU32(image.data() + kRecordAreaStartOffset, recordAreaStart);
  StoreU32(image.data() + kCountOffset, count);
  StoreU32(image.data() + kKindOffset, kind);
  StoreU16(image.data() + kMarkOffset, kFormatMark);
  WriteText(image, kTagOffset, TagFor(kind));
  WriteText(image, kLettersYnOffset, "YN");
  switch (kind) {
    case kKindWordList:
    case kKindStringMap:
      break;
    case kKindTemp:
      WriteText(image, kLettersSnOffset, "SN");
      break;
    default:
      // Kinds without a case of their own land here too: they get the code table's tag, "SN" and
      // value, but not the GUID.
      if (kind == kKindCodeTable) {
        std::copy(kImeGuidBytes.begin(), kImeGuidBytes.end(), image.begin() + kGuidOffset);
      }
      WriteText(image, kLettersSnOffset, "SN");
      StoreU32(image.data() + kBuilderValueOffset, kBuilderValue);
      break;
  }
}

}  // namespace

std::vector<uint8_t> MakeEmptyTableImage(uint32_t kind) { return MakeTableImage(kind, {}); }

std::vector<uint8_t> MakeTableImage(uint32_t kind,
                                    std::span<const std::span<const uint8_t>> records) {
  const size_t count = records.size();
  // Each record adds one 4-byte offset in front of the record area, so three records move its
  // start from 65696 to 65708.
  const size_t recordAreaStart = kOffsetTableOffset + 4 * count + kBuilderSpareBytes;
  size_t total = recordAreaStart;
  for (const auto& record : records) total += record.size();
  std::vector<uint8_t> image(total, 0);
  WriteHeader(image, kind, static_cast<uint32_t>(recordAreaStart), static_cast<uint32_t>(count));
  size_t at = recordAreaStart;
  for (size_t i = 0; i < count; ++i) {
    // Offsets count from the start of the image. Records keep the order given and nothing sorts
    // them here, yet the binary searches depend on that order.
    StoreU32(image.data() + kOffsetTableOffset + 4 * i, static_cast<uint32_t>(at));
    std::copy(records[i].begin(), records[i].end(), image.begin() + at);
    at += records[i].size();
  }
  // An empty table can keep its zero prefix slots, since they already give empty windows.
  if (kind == kKindCodeTable && count > 0) {
    auto table = OpenTableFromBytes(image);
    if (table) {
      const std::vector<uint32_t> prefix = ComputePrefixTable(*table);
      for (size_t slot = 0; slot < prefix.size(); ++slot) {
        StoreU32(image.data() + kPrefixTableOffset + slot * 4, prefix[slot]);
      }
    }
  }
  return image;
}

std::vector<uint8_t> MakeEmptyTempImage() {
  std::vector<uint8_t> image(kTempFileSize, 0);
  WriteHeader(image, kKindTemp, kTempFirstSlot, 0);
  for (uint32_t i = 0; i < kTempSlotCount; ++i) {
    // The offsets are filled although the header's count is 0. Slot 2, for example, starts 520
    // bytes after the first.
    StoreU32(image.data() + kOffsetTableOffset + 4 * i, kTempFirstSlot + i * kTempSlotSize);
  }
  return image;
}

bool CreateEmptyTable(const platform::Path& path, uint32_t kind) {
  return platform::WriteFileBytes(path, MakeEmptyTableImage(kind));
}

bool CreateEmptyTempTable(const platform::Path& path) {
  return platform::WriteFileBytes(path, MakeEmptyTempImage());
}

}  // namespace kal::store
