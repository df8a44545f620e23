// Building string-map tables (.kmi, .kms): text keys to text values, several values per key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kal::tabletools {

struct MapPair {
  std::string key;  // UTF-8
  std::string value;
};

// The whole table file: records ordered by key as NUL-terminated bytes, pairs with the same
// key in their given order, which is also their order in the file (lookups return the values
// of a key by file position). Pairs with an empty key, a key of more than 250 bytes, or a NUL in
// key or value are left out.
std::vector<uint8_t> MakeStringMapImage(std::vector<MapPair> pairs);

}  // namespace kal::tabletools
