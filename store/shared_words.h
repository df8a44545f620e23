// Atomic access to the u32 words in the header that processes share for coordination (change
// counter, writers' queue). Inside the store only. The words are little-endian like every field;
// every target of this module is little-endian, so a native atomic u32 reads them as stored.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "store/code_table.h"
#include "store/table_layout.h"

namespace kal::store::shared {

static_assert(std::endian::native == std::endian::little);

// The word at offset as an atomic, or null when the header is not in view (or the view is not
// aligned, which no mapping ever is), and for tables that are not shared mappings.
inline uint32_t* Word(const CodeTable& table, size_t offset) {
  // Only mapped tables are shared; a private copy (the builder's, a fuzzer's) keeps its header
  // as it was. Raw files (config.ksc) have no such header.
  if (!table.IsMapped() || table.frame != TableFrame::CodeTable || !InView(table, offset, 4)) {
    return nullptr;
  }
  uint8_t* p = table.view + offset;
  if (reinterpret_cast<uintptr_t>(p) % std::atomic_ref<uint32_t>::required_alignment != 0) {
    return nullptr;
  }
  return reinterpret_cast<uint32_t*>(p);
}

inline uint32_t Load(const CodeTable& table, size_t offset,
                     std::memory_order order = std::memory_order_acquire) {
  uint32_t* word = Word(table, offset);
  return word ? std::atomic_ref<uint32_t>(*word).load(order) : 0;
}

inline void Store(const CodeTable& table, size_t offset, uint32_t value,
                  std::memory_order order = std::memory_order_release) {
  if (uint32_t* word = Word(table, offset)) std::atomic_ref<uint32_t>(*word).store(value, order);
}

// Adds one and returns the value before; 0 when the word is not in view.
inline uint32_t FetchIncrement(const CodeTable& table, size_t offset) {
  uint32_t* word = Word(table, offset);
  return word ? std::atomic_ref<uint32_t>(*word).fetch_add(1, std::memory_order_acq_rel) : 0;
}

// Moves the word forward to value unless it is already there or beyond (wrapping order).
inline void Advance(const CodeTable& table, size_t offset, uint32_t value) {
  uint32_t* word = Word(table, offset);
  if (!word) return;
  std::atomic_ref<uint32_t> ref(*word);
  uint32_t current = ref.load(std::memory_order_acquire);
  while (static_cast<int32_t>(value - current) > 0 &&
         !ref.compare_exchange_weak(current, value, std::memory_order_acq_rel)) {
  }
}

}  // namespace kal::store::shared
