// Finding the table record behind a candidate, so that learning writes only into records that
// lie inside this context's view of one of the entry tables it may change (never into a
// search-local record such as a number form, nor into a string map), and small helpers on flag
// words.
#pragma once

#include <cstdint>
#include <optional>

#include "store/code_table.h"
#include "store/table_layout.h"

namespace kal::engine {

struct InputContext;
struct Candidate;

enum class LearningTable : unsigned {
  Main = 1,         // main.kmg
  Temp = 2,         // temp.kmg: the order field holds age numbers
  English = 4,      // engl.kmg
  Association = 8,  // sysl.kmg
  Guide = 16,       // the follow entries of yindaoku.kmg (smart-association words)
};
// A set of LearningTable values.
using LearningTables = unsigned;
inline constexpr LearningTables kMainOnly = unsigned(LearningTable::Main);
inline constexpr LearningTables kMainAndTemp = kMainOnly | unsigned(LearningTable::Temp);
// Tables whose order values rank words: every table but temp.kmg.
inline constexpr LearningTables kRankedTables = kMainOnly | unsigned(LearningTable::English) |
                                                unsigned(LearningTable::Association) |
                                                unsigned(LearningTable::Guide);
inline constexpr LearningTables kAllTables = kRankedTables | unsigned(LearningTable::Temp);

struct TableRecord {
  store::CodeTable* table = nullptr;
  LearningTable which = LearningTable::Main;
  store::CodeEntry entry;
};

// The entry record at `record` when it lies inside the view of one of the allowed tables, else
// nothing.
std::optional<TableRecord> FindTableRecord(InputContext& context, const uint8_t* record,
                                           LearningTables allowed);
std::optional<TableRecord> FindCandidateRecord(InputContext& context, const Candidate& candidate,
                                               LearningTables allowed);

// The order value (bits 0..15) moved by delta, saturating at 0 and 0xFFFF; other bits unchanged.
constexpr uint32_t StepOrderValue(uint32_t flags, int delta) {
  const int64_t order = int64_t{flags & store::kOrderMask} + delta;
  const uint32_t clamped =
      order < 0 ? 0u : (order > int64_t{store::kOrderMask} ? store::kOrderMask : uint32_t(order));
  return store::WithOrderValue(flags, clamped);
}

// Writes a new flags word into the record (in place, no lock: flags take no part in the order).
bool WriteFlags(const TableRecord& record, uint32_t flags);

// List index of the candidate on page slot 1..10 (0: the selected slot), or -1.
int SlotCandidateIndex(const InputContext& context, int slot);

// After a change of order values or flags, the list is built again so that it shows the change:
// a new search of the code, or, while association is shown, a new association of the last
// commit (the composition closes when none is left).
void ShowChangedList(InputContext& context);

}  // namespace kal::engine
