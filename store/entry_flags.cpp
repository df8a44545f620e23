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

void BumpChangeStamp(CodeTable& table) {
  // A private copy is seen by no other reader (and builders hand their images over unstamped).
  if (!table.IsMapped() || !InView(table, kChangeStampOffset, 4)) return;
  uint8_t* p = table.view + kChangeStampOffset;
  StoreU32(p, LoadU32(p) + 1);
}

uint32_t ChangeStamp(const CodeTable& table) {
  return InView(table, kChangeStampOffset, 4) ? LoadU32(table.view + kChangeStampOffset) : 0;
}

bool SetEntryFlags(CodeTable& table, const CodeEntry& entry, uint32_t flags) {
  uint8_t* p = FlagsOf(table, entry);
  if (!p) return false;
  const uint32_t before = LoadU32(p);
  StoreU32(p, flags);
  if ((before ^ flags) & (kCommonFlag | kPinnedFlag)) BumpChangeStamp(table);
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
