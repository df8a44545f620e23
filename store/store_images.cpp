/*
 * Turns byte images into the tables of a Store. Each image is moved through one helper that yields
 * null for an empty one, and nothing is returned without the config and main tables.
 */
#include "store/store_images.h"

#include <utility>

namespace kal::store {

namespace {

std::unique_ptr<CodeTable> OpenImage(std::vector<uint8_t> bytes,
                                     TableFrame frame = TableFrame::CodeTable) {
  if (bytes.empty()) return nullptr;
  return OpenTableFromBytes(std::move(bytes), frame);
}

}  // namespace

std::optional<Store> OpenStoreFromImages(StoreImages images) {
  Store store;
  store.config = OpenImage(std::move(images.config), TableFrame::RawFile);
  store.main = OpenImage(std::move(images.main));
  // Tested before the optional images are opened, so a failure has at most one table for
  // CloseStore to release.
  if (!store.config || !store.main) {
    CloseStore(store);
    return std::nullopt;
  }
  store.engl = OpenImage(std::move(images.engl));
  store.temp = OpenImage(std::move(images.temp));
  store.danzi = OpenImage(std::move(images.danzi));
  store.sysl = OpenImage(std::move(images.sysl));
  store.traditional = OpenImage(std::move(images.traditional));
  store.simplified = OpenImage(std::move(images.simplified));
  store.dict = OpenImage(std::move(images.dict));
  return store;
}

}  // namespace kal::store
