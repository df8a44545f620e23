#include "engine/learning/learning_records.h"

#include <functional>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/modes.h"
#include "settings/key_slot.h"
#include "store/changes.h"

namespace kal::engine {

namespace {

// Offset of record inside the table's view, when it points at the view's first byte or later
// and leaves room for a flags word.
std::optional<uint32_t> OffsetInView(const store::CodeTable& table, const uint8_t* record) {
  if (table.IsEmpty() || record == nullptr) return std::nullopt;
  const std::less_equal<const uint8_t*> notAfter;
  const std::less<const uint8_t*> before;
  const uint8_t* begin = table.view;
  const uint8_t* end = table.view + table.size;
  if (!notAfter(begin, record) || !before(record, end)) return std::nullopt;
  const auto offset = static_cast<uint64_t>(record - begin);
  if (offset > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(offset);
}

std::optional<TableRecord> RecordIn(store::CodeTable* table, LearningTable which,
                                    const uint8_t* record) {
  if (table == nullptr) return std::nullopt;
  const auto offset = OffsetInView(*table, record);
  if (!offset) return std::nullopt;
  // engl.kmg and sysl.kmg hold word records (flags, length, word) without a phrase field.
  const bool wordList = which == LearningTable::English || which == LearningTable::Association;
  auto entry =
      wordList ? store::WordAtOffset(*table, *offset) : store::EntryAtOffset(*table, *offset);
  if (!entry) return std::nullopt;
  return TableRecord{table, which, *entry};
}

}  // namespace

std::optional<TableRecord> FindTableRecord(InputContext& context, const uint8_t* record,
                                           LearningTables allowed) {
  if (context.resources == nullptr) return std::nullopt;
  store::Store& store = context.resources->store;
  const std::pair<store::CodeTable*, LearningTable> tables[] = {
      {store.main.get(), LearningTable::Main},
      {store.temp.get(), LearningTable::Temp},
      {store.engl.get(), LearningTable::English},
      {store.sysl.get(), LearningTable::Association},
      {context.guide.table.get(), LearningTable::Guide}};
  for (const auto& [table, which] : tables) {
    if (!(allowed & unsigned(which))) continue;
    if (auto found = RecordIn(table, which, record)) return found;
  }
  return std::nullopt;
}

std::optional<TableRecord> FindCandidateRecord(InputContext& context, const Candidate& candidate,
                                               LearningTables allowed) {
  // Only kinds whose record is a code-table entry (the word is its phrase or its code field) can
  // live in these tables; a string-map value never does.
  if (candidate.kind == kKindMapValue) return std::nullopt;
  if (!(candidate.kind & (kKindPhraseBit | kKindCodeFieldBit))) return std::nullopt;
  return FindTableRecord(context, candidate.record, allowed);
}

bool WriteFlags(const TableRecord& record, uint32_t flags) {
  if (record.table == nullptr) return false;
  return store::SetEntryFlags(*record.table, record.entry, flags);
}

int SlotCandidateIndex(const InputContext& context, int slot) {
  const CandidateList& list = context.candidates;
  const int pageSlot = slot == 0 ? list.selection + 1 : slot;
  if (!PageSlotValid(context, pageSlot) || pageSlot > kMaxPageSlots) return -1;
  const int index = list.slots[pageSlot - 1].candidate;
  return index >= 0 && index < list.count ? index : -1;
}

void ShowChangedList(InputContext& context) {
  if (!(context.modes & kModeAssociation)) {
    if (context.code.length > 0) SearchCode(context);
    return;
  }
  if (AssociateAfterCommit(context) == 0) {
    CloseComposition(context);
    return;
  }
  // Association shows a single space as its composition.
  context.composition.SetSpace();
}

}  // namespace kal::engine
