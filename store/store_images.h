// A store opened from memory images instead of a data folder: every table is a private copy of
// the bytes given (the fuzzers, tests). Such tables are never mapped, so they cannot grow: a
// change that needs more room than the image holds fails as it does for any private copy.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/code_table.h"

namespace kal::store {

// The files of a data folder as bytes; an empty image is a missing file.
struct StoreImages {
  std::vector<uint8_t> config;  // config.ksc
  std::vector<uint8_t> main;    // main.kmg
  std::vector<uint8_t> engl;
  std::vector<uint8_t> temp;
  std::vector<uint8_t> danzi;
  std::vector<uint8_t> sysl;
  std::vector<uint8_t> traditional;
  std::vector<uint8_t> simplified;
  std::vector<uint8_t> dict;
};

// The rules of OpenStore: nothing unless config and main both open; an image that is not a
// sound frame leaves its table null, as an unreadable file does.
std::optional<Store> OpenStoreFromImages(StoreImages images);

}  // namespace kal::store
