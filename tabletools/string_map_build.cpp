/*
 * Turns key and value pairs into a table image: unusable pairs are dropped, the rest are sorted by
 * key, each is serialized into its own buffer, and views of those buffers go to the table maker.
 */
#include "tabletools/string_map_build.h"

#include <algorithm>
#include <span>

#include "store/new_table.h"
#include "store/table_layout.h"

namespace kal::tabletools {

namespace {

constexpr size_t kMaxKeyBytes = 250;
// A longer value drops its whole pair; nothing is truncated.
constexpr size_t kMaxValueBytes = 4096;

bool Usable(const MapPair& pair) {
  return !pair.key.empty() && pair.key.size() <= kMaxKeyBytes &&
         pair.value.size() <= kMaxValueBytes && pair.key.find('\0') == std::string::npos &&
         pair.value.find('\0') == std::string::npos;
}

// The leading size excludes its own four bytes. Key "ab" with value "xyz" gives rest = 8 and 12
// bytes in all: key at 5, value at 8, and the zero fill supplies the NULs at 7 and 11.
std::vector<uint8_t> MapRecord(const MapPair& pair) {
  const size_t rest = 1 + pair.key.size() + 1 + pair.value.size() + 1;
  std::vector<uint8_t> record(4 + rest, 0);
  store::StoreU32(record.data(), static_cast<uint32_t>(rest));
  record[4] = static_cast<uint8_t>(pair.key.size());
  std::copy(pair.key.begin(), pair.key.end(), record.begin() + 5);
  std::copy(pair.value.begin(), pair.value.end(), record.begin() + 6 + pair.key.size());
  return record;
}

}  // namespace

std::vector<uint8_t> MakeStringMapImage(std::vector<MapPair> pairs) {
  std::erase_if(pairs, [](const MapPair& p) { return !Usable(p); });
  // Keys hold no NUL, so NUL-terminated order is plain byte order.
  std::stable_sort(pairs.begin(), pairs.end(), [](const MapPair& a, const MapPair& b) {
    // Compares as unsigned because char may be signed, which would put UTF-8 bytes from 0x80 up
    // before ASCII.
    return std::lexicographical_compare(
        a.key.begin(), a.key.end(), b.key.begin(), b.key.end(),
        [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
  });
  std::vector<std::vector<uint8_t>> records;
  records.reserve(pairs.size());
  for (const auto& pair : pairs) records.push_back(MapRecord(pair));
  // The views point into records, which must stay unchanged until the image is made.
  std::vector<std::span<const uint8_t>> views(records.begin(), records.end());
  return store::MakeTableImage(store::kKindStringMap, views);
}

}  // namespace kal::tabletools
