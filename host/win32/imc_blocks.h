// The blocks the module keeps inside every IMM32 input context: the private block (the pointer
// to the context's state), the composition block and the candidate block. Their sizes and the
// offsets of their areas are fixed when the input method is selected and never change.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/input_context.h"
#include "host/win32/imm_api.h"

namespace kal::host::win32 {

// ---- composition block (COMPOSITIONSTRING) ----------------------------------------------------
inline constexpr DWORD kCompositionBlockSize = 1050998;
inline constexpr DWORD kCompReadAttrOffset = 100;
inline constexpr DWORD kCompReadClauseOffset = 229;
inline constexpr DWORD kCompReadStrOffset = 487;
inline constexpr DWORD kCompAttrOffset = 745;
inline constexpr DWORD kCompClauseOffset = 874;
inline constexpr DWORD kCompStrOffset = 1132;
inline constexpr DWORD kResultReadClauseOffset = 1390;
inline constexpr DWORD kResultReadStrOffset = 1648;
inline constexpr DWORD kResultClauseOffset = 1906;
inline constexpr DWORD kResultStrOffset = 2164;
inline constexpr DWORD kCompPrivateOffset = 2422;
// Each string area holds this many units and a terminator; each attribute area one byte more.
inline constexpr int kCompositionUnits = 128;
// The result string is the last area before the private area, which nobody reads: a result
// longer than its 128 units (a candidate followed by its punctuation) runs on into it.
inline constexpr int kResultUnits = engine::kMaxResultUnits;
static_assert(kResultStrOffset + (kResultUnits + 1) * 2 <= kCompositionBlockSize);

// ---- candidate block (CANDIDATEINFO with one CANDIDATELIST) -----------------------------------
inline constexpr DWORD kCandidateBlockSize = 62780;
inline constexpr DWORD kCandidateListOffset = 144;
inline constexpr DWORD kCandidateListSize = 2632;
inline constexpr DWORD kCandidatePageSize = 9;
inline constexpr int kCandidateSlots = 10;
inline constexpr DWORD kCandidateSlotOffset = 72;  // from the start of the list
inline constexpr DWORD kCandidateSlotBytes = 256;
inline constexpr int kCandidateSlotUnits = 127;  // and a terminator
inline constexpr DWORD kCandidatePrivateOffset = 2776;
inline constexpr DWORD kCandidatePrivateSize = 60004;
static_assert(kCandidateListOffset + kCandidateListSize == kCandidatePrivateOffset);
static_assert(kCandidatePrivateOffset + kCandidatePrivateSize == kCandidateBlockSize);
static_assert(kCandidateSlotOffset + kCandidateSlots * kCandidateSlotBytes == kCandidateListSize);

// ---- private block ----------------------------------------------------------------------------
// One pointer to the context's state (ImmContext); null when the context has none.
inline constexpr DWORD kPrivateBlockSize = sizeof(void*);

// Makes `block` exactly `size` bytes: creates it when missing, else resizes it (adopting the
// handle the resize returns). When a resize fails the block is destroyed and a fresh one created
// in its place, and false is returned; false too when no block could be created.
bool EnsureBlockSize(HIMCC& block, DWORD size);

// Initial contents: zeroed, with every offset field in place and every length 0.
void InitCompositionBlock(BYTE* block);
void InitCandidateBlock(BYTE* block);

// The composition display: the typed code as the reading string, the composition text as the
// composition string, both attributed as converted target over the composition's length.
void WriteComposition(BYTE* block, std::u16string_view code, std::u16string_view text, int cursor);
// Empties the composition areas (reading and composition strings, attributes, clauses, cursor).
void ClearComposition(BYTE* block);
void WriteResult(BYTE* block, std::u16string_view text);

// The slots of the candidate page (at most ten, each cut to 127 units) and their count.
void WriteCandidates(BYTE* block, const engine::CandidateList& list);
void ClearCandidates(BYTE* block);

}  // namespace kal::host::win32
