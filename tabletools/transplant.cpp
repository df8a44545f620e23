#include "tabletools/transplant.h"

#include <cstring>

#include "store/table_layout.h"

namespace kal::tabletools {

TransplantResult TransplantTable(store::CodeTable& target, const store::CodeTable& built) {
  if (!store::HasValidFrame(built)) return TransplantResult::BadSource;
  const uint32_t count = store::HeaderCount(built);
  const uint32_t start = store::HeaderRecordAreaStart(built);
  const size_t builtSize = built.size - (built.IsMapped() ? 0 : 2);  // a private copy has 2 extra
  const size_t indexEnd = store::kOffsetTableOffset + size_t{4} * count;
  if (store::EntryCount(built) != count || start < indexEnd || start > builtSize) {
    return TransplantResult::BadSource;
  }
  if (target.IsEmpty() || !target.IsMapped()) return TransplantResult::BadTarget;
  store::TableChange change(target);
  if (target.size < builtSize) {
    if (store::GrowTable(target, builtSize) == 0) return TransplantResult::GrowFailed;
  }
  // The record area goes to the end of the target; every offset moves by the size difference.
  const uint32_t shift = static_cast<uint32_t>(target.size - builtSize);
  uint8_t* t = target.view;
  const uint8_t* b = built.view;
  // Other processes read without locks: they see an empty table while the content changes.
  store::StoreU32(t + store::kCountOffset, 0);
  std::memcpy(t + store::kPrefixTableOffset, b + store::kPrefixTableOffset,
              store::kPrefixTableBytes);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = store::kOffsetTableOffset + size_t{4} * i;
    store::StoreU32(t + at, store::LoadU32(b + at) + shift);
  }
  std::memcpy(t + start + shift, b + start, builtSize - start);
  store::StoreU32(t + store::kRecordAreaStartOffset, start + shift);
  store::StoreU32(t + store::kCountOffset, count);
  return TransplantResult::Done;
}

}  // namespace kal::tabletools
