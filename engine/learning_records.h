// Finding the table record behind a candidate, so that learning writes only into records that
// lie inside this context's view of main.kmg or temp.kmg (never into a search-local record or a
// record of another table), and small helpers on flag words.
#pragma once

#include <cstdint>
#include <optional>

#include "store/code_table.h"
#include "store/table_layout.h"

namespace kal::engine {

struct InputContext;
struct Candidate;

enum class LearningTable { Main, Temp };

struct TableRecord {
  store::CodeTable* table = nullptr;
  LearningTable which = LearningTable::Main;
  store::CodeEntry entry;
};

// The entry record at `record` when it lies inside the view of main.kmg or temp.kmg (as allowed),
// else nothing.
std::optional<TableRecord> FindTableRecord(InputContext& context, const uint8_t* record,
                                           bool allowTemp);
std::optional<TableRecord> FindCandidateRecord(InputContext& context, const Candidate& candidate,
                                               bool allowTemp);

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

// Temporary English: the mode is on or the code starts with its lead key.
bool InTemporaryEnglish(const InputContext& context);

// The candidate list no longer matches the tables (main.kmg was remapped): empty it.
void DropCandidates(InputContext& context);

}  // namespace kal::engine
