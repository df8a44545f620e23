// Flag words written in place: one 4-byte store, no reordering and no lock, since flags
// take no part in the order of a table.
#include "store/changes.h"

namespace kal::store {

namespace {

// The flags word of entry in the current view (the entry may come from an older view).
uint8_t* FlagsOf(CodeTable& table, const CodeEntry& entry) {
  if (entry.offset < kOffsetTableOffset || !InView(table, entry.offset, kFlagsSize)) {
    return nullptr;
  }
  return table.view + entry.offset;
}

}  // namespace

bool SetEntryFlags(CodeTable& table, const CodeEntry& entry, uint32_t flags) {
  uint8_t* p = FlagsOf(table, entry);
  if (!p) return false;
  StoreU32(p, flags);
  return true;
}

bool SetEntryDeleted(CodeTable& table, const CodeEntry& entry, bool deleted) {
  uint8_t* p = FlagsOf(table, entry);
  if (!p) return false;
  const uint32_t flags = LoadU32(p);
  StoreU32(p, deleted ? flags | kDeletedFlag : flags & ~kDeletedFlag);
  return true;
}

bool SetEntryOrder(CodeTable& table, const CodeEntry& entry, uint32_t order) {
  uint8_t* p = FlagsOf(table, entry);
  if (!p) return false;
  StoreU32(p, WithOrderValue(LoadU32(p), order));
  return true;
}

}  // namespace kal::store
