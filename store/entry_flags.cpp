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

void BumpChangeStamps(CodeTable& table, StampKind change) {
  // A private copy is seen by no other reader (and builders hand their images over unstamped).
  if (!table.IsMapped() || !InView(table, kLayoutStampOffset, 8)) return;
  uint8_t* changes = table.view + kChangeStampOffset;
  uint8_t* layout = table.view + kLayoutStampOffset;
  if (change == StampKind::Layout) StoreU32(layout, LoadU32(layout) + 1);
  StoreU32(changes, LoadU32(changes) + 1);
}

uint32_t LayoutStamp(const CodeTable& table) {
  return InView(table, kLayoutStampOffset, 4) ? LoadU32(table.view + kLayoutStampOffset) : 0;
}

uint32_t ChangeStamp(const CodeTable& table) {
  return InView(table, kChangeStampOffset, 4) ? LoadU32(table.view + kChangeStampOffset) : 0;
}

TableStamps ReadStamps(const CodeTable& table) { return {LayoutStamp(table), ChangeStamp(table)}; }

void RaiseStampsAbove(CodeTable& table, TableStamps before) {
  if (!table.IsMapped() || !InView(table, kLayoutStampOffset, 8)) return;
  StoreU32(table.view + kLayoutStampOffset, before.layout + 1);
  StoreU32(table.view + kChangeStampOffset, before.change + 1);
}

bool SetEntryFlags(CodeTable& table, const CodeEntry& entry, uint32_t flags) {
  uint8_t* p = FlagsOf(table, entry);
  if (!p) return false;
  const uint32_t before = LoadU32(p);
  StoreU32(p, flags);
  BumpChangeStamps(
      table, (before ^ flags) & (kCommonFlag | kPinnedFlag) ? StampKind::Layout : StampKind::Flags);
  return true;
}

bool SetEntryDeleted(CodeTable& table, const CodeEntry& entry, bool deleted) {
  uint8_t* p = FlagsOf(table, entry);
  if (!p) return false;
  const uint32_t flags = LoadU32(p);
  StoreU32(p, deleted ? flags | kDeletedFlag : flags & ~kDeletedFlag);
  BumpChangeStamps(table, StampKind::Flags);
  return true;
}

bool SetEntryOrder(CodeTable& table, const CodeEntry& entry, uint32_t order) {
  uint8_t* p = FlagsOf(table, entry);
  if (!p) return false;
  StoreU32(p, WithOrderValue(LoadU32(p), order));
  BumpChangeStamps(table, StampKind::Flags);
  return true;
}

}  // namespace kal::store
