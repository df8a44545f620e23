/*
 * Lays out and fills the composition and candidate blocks of an input context through raw byte
 * pointers. EnsureBlockSize gives a block its size, the Init functions write its offset fields,
 * and the later writers and clearers go straight to the same constants without reading those
 * fields back. Apart from EnsureBlockSize, the functions expect the bytes of a locked, non-null
 * block of full size. Stored string lengths count UTF-16 units without the terminator.
 */
#include "host/win32/imc_blocks.h"

#include <algorithm>
#include <cstring>

namespace kal::host::win32 {

namespace {

COMPOSITIONSTRING* Header(BYTE* block) { return reinterpret_cast<COMPOSITIONSTRING*>(block); }

// Copies bytes because a string area may start at an odd offset, as the reading string does at
// 487. It writes one unit more than `text` holds and checks no limit, so callers cut the text
// first; an empty view leaves just the terminator.
void CopyUnits(BYTE* target, std::u16string_view text) {
  std::memcpy(target, text.data(), text.size() * sizeof(char16_t));
  const char16_t terminator = 0;
  std::memcpy(target + text.size() * sizeof(char16_t), &terminator, sizeof(terminator));
}

CANDIDATELIST* List(BYTE* block) {
  return reinterpret_cast<CANDIDATELIST*>(block + kCandidateListOffset);
}

// Counted from the start of the block: slot 1 lies at 144 + 72 + 256 = 472. The index is not
// checked.
BYTE* Slot(BYTE* block, int index) {
  return block + kCandidateListOffset + kCandidateSlotOffset + index * kCandidateSlotBytes;
}

}  // namespace

bool EnsureBlockSize(HIMCC& block, DWORD size) {
  if (!block) {
    block = ImmCreateIMCC(size);
    return block != nullptr;
  }
  if (ImmGetIMCCSize(block) == size) return true;
  if (HIMCC resized = ImmReSizeIMCC(block, size)) {
    // The system may hand back a different handle; the old one is then no longer ours.
    block = resized;
    return ImmGetIMCCSize(block) >= size;
  }
  // The old contents are lost here. False does not mean `block` is null: it may hold the fresh
  // block, which the caller can still lay out.
  ImmDestroyIMCC(block);
  block = ImmCreateIMCC(size);
  return false;
}

void InitCompositionBlock(BYTE* block) {
  std::memset(block, 0, kCompositionBlockSize);
  COMPOSITIONSTRING* cs = Header(block);
  cs->dwSize = kCompositionBlockSize;
  cs->dwCompReadAttrOffset = kCompReadAttrOffset;
  cs->dwCompReadClauseOffset = kCompReadClauseOffset;
  cs->dwCompReadStrOffset = kCompReadStrOffset;
  cs->dwCompAttrOffset = kCompAttrOffset;
  cs->dwCompClauseOffset = kCompClauseOffset;
  cs->dwCompStrOffset = kCompStrOffset;
  cs->dwResultReadClauseOffset = kResultReadClauseOffset;
  cs->dwResultReadStrOffset = kResultReadStrOffset;
  cs->dwResultClauseOffset = kResultClauseOffset;
  cs->dwResultStrOffset = kResultStrOffset;
  cs->dwPrivateOffset = kCompPrivateOffset;
  cs->dwPrivateSize = 0;
}

void InitCandidateBlock(BYTE* block) {
  std::memset(block, 0, kCandidateBlockSize);
  auto* info = reinterpret_cast<CANDIDATEINFO*>(block);
  info->dwSize = kCandidateBlockSize;
  info->dwCount = 1;
  // Three entries name the same list although the count is 1; the remaining ones stay 0 from the
  // memset.
  for (int i = 0; i < 3; ++i) info->dwOffset[i] = kCandidateListOffset;
  info->dwPrivateOffset = kCandidatePrivateOffset;
  info->dwPrivateSize = kCandidatePrivateSize;
  CANDIDATELIST* list = List(block);
  list->dwSize = kCandidateListSize;
  list->dwStyle = IME_CAND_READ;
  list->dwCount = 0;
  list->dwSelection = 0;
  list->dwPageStart = 0;
  list->dwPageSize = kCandidatePageSize;
  for (int i = 0; i < kCandidateSlots; ++i) {
    // Relative to the list, not to the block: slot 1 gets 72 + 256 = 328.
    list->dwOffset[i] = kCandidateSlotOffset + kCandidateSlotBytes * i;
  }
}

// The attributes follow the text, not the code: with a code of 3 units, a text of 2 and cursor 5,
// the reading length is 3, both attribute lengths are 2, the cursor is clamped to 2 and the delta
// start is 1.
void WriteComposition(BYTE* block, std::u16string_view code, std::u16string_view text, int cursor) {
  code = code.substr(0, kCompositionUnits);
  text = text.substr(0, kCompositionUnits);
  COMPOSITIONSTRING* cs = Header(block);
  const auto length = static_cast<DWORD>(text.size());
  CopyUnits(block + kCompReadStrOffset, code);
  CopyUnits(block + kCompStrOffset, text);
  std::memset(block + kCompReadAttrOffset, ATTR_TARGET_CONVERTED, length);
  std::memset(block + kCompAttrOffset, ATTR_TARGET_CONVERTED, length);
  cs->dwCompReadStrLen = static_cast<DWORD>(code.size());
  cs->dwCompStrLen = length;
  cs->dwCompReadAttrLen = length;
  cs->dwCompAttrLen = length;
  cs->dwCursorPos = static_cast<DWORD>(std::clamp(cursor, 0, static_cast<int>(length)));
  cs->dwDeltaStart = length > 0 ? length - 1 : 0;
}

// Old attribute bytes stay in place and only their lengths say they are gone. The result string is
// not touched.
void ClearComposition(BYTE* block) {
  COMPOSITIONSTRING* cs = Header(block);
  cs->dwCompReadAttrLen = cs->dwCompReadClauseLen = cs->dwCompReadStrLen = 0;
  cs->dwCompAttrLen = cs->dwCompClauseLen = cs->dwCompStrLen = 0;
  cs->dwCursorPos = cs->dwDeltaStart = 0;
  CopyUnits(block + kCompReadStrOffset, {});
  CopyUnits(block + kCompStrOffset, {});
}

void WriteResult(BYTE* block, std::u16string_view text) {
  text = text.substr(0, kResultUnits);
  CopyUnits(block + kResultStrOffset, text);
  Header(block)->dwResultStrLen = static_cast<DWORD>(text.size());
}

void WriteCandidates(BYTE* block, const engine::CandidateList& list) {
  const int count = std::clamp(list.onPage, 0, kCandidateSlots);
  // Goes through all ten slots, not just the filled ones, so that text from a longer earlier page
  // does not remain.
  for (int i = 0; i < kCandidateSlots; ++i) {
    std::u16string_view text;
    if (i < count) {
      const engine::PageSlot& slot = list.slots[i];
      const int length = std::clamp(static_cast<int>(slot.displayLength), 0, kCandidateSlotUnits);
      text = std::u16string_view(slot.display, static_cast<size_t>(length));
    }
    CopyUnits(Slot(block, i), text);
  }
  CANDIDATELIST* candidates = List(block);
  candidates->dwCount = static_cast<DWORD>(count);
  // Keeps the selection inside the page: with 3 candidates, a selection of 7 becomes 2. The
  // separate case for 0 avoids a clamp whose upper bound would be -1.
  candidates->dwSelection =
      count > 0 ? static_cast<DWORD>(std::clamp(list.selection, 0, count - 1)) : 0;
}

void ClearCandidates(BYTE* block) {
  for (int i = 0; i < kCandidateSlots; ++i) std::memset(Slot(block, i), 0, kCandidateSlotBytes);
  List(block)->dwCount = 0;
  List(block)->dwSelection = 0;
}

}  // namespace kal::host::win32
