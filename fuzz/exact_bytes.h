// A buffer that the fuzz targets reuse from input to input for a table or file image, with nothing
// addressable behind the image: the address sanitizer reports a read one byte past its end as it
// would for an exact-size heap copy. A fresh heap copy per input cost more than the work on it
// (the sanitizer's allocator hands out fresh pages for every large block); this one is made once.
//
// A table under test gets the buffer as its private copy (Lend), so that a table the store
// empties frees it as it frees any private copy, and a pointer kept into it is caught as a use
// after free; the target takes the buffer back (Reclaim) before the table goes, and makes a new
// one only after such a loss.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "store/code_table.h"
#include "store/table_layout.h"

namespace kal::fuzz {

// Keeps a function of a target's own bookkeeping, the same for every input, out of the coverage,
// which it would only fill with the same walk each time (the buffer's included).
#define KAL_FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))

class ExactBytes {
 public:
  explicit ExactBytes(size_t capacity) : capacity_((capacity + 7) / 8 * 8) { Make(); }
  ExactBytes(const ExactBytes&) = delete;
  ExactBytes& operator=(const ExactBytes&) = delete;
  ~ExactBytes() {
    if (!lent_) Resize(capacity_);  // the allocator expects its block whole
  }

  // The image, followed by `padding` zero bytes that belong to it. Aborts when it does not fit:
  // the capacity is a property of the target, not of the input.
  KAL_FUZZ_NO_COVERAGE std::span<uint8_t> Assign(std::span<const uint8_t> image,
                                                 size_t padding = 0) {
    if (image.size() + padding > capacity_) std::abort();
    Resize(image.size() + padding);
    if (!image.empty()) std::memcpy(data(), image.data(), image.size());
    std::memset(data() + image.size(), 0, padding);
    return {data(), size_};
  }
  // Makes room for size bytes whose contents the caller writes (they keep what they held).
  KAL_FUZZ_NO_COVERAGE std::span<uint8_t> Reserve(size_t size) {
    if (size > capacity_) std::abort();
    Resize(size);
    return {data(), size_};
  }
  // Cuts the image to size bytes (never longer).
  void Shrink(size_t size) {
    if (size < size_) Resize(size);
  }

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }

  // The image as the private copy of a new table, or null when the image is empty, is no table
  // of the frame (the checks OpenTableFromBytes makes, unless unchecked), or the buffer is lent
  // already.
  KAL_FUZZ_NO_COVERAGE std::unique_ptr<store::CodeTable> Lend(store::TableFrame frame,
                                                              bool checked = true) {
    if (empty() || lent_) return nullptr;
    auto table = std::make_unique<store::CodeTable>();
    table->frame = frame;
    table->view = data();
    table->size = size_;
    if (checked && frame == store::TableFrame::CodeTable && !store::HasValidFrame(*table)) {
      return nullptr;
    }
    lentData_ = data();
    table->copy = std::move(bytes_);
    lent_ = true;
    return table;
  }
  // Takes the buffer back from the table it was lent to (which still reads it until it goes),
  // or makes a new one when the table let it go (the store emptied the table).
  KAL_FUZZ_NO_COVERAGE void Reclaim(store::CodeTable* table) {
    if (!lent_) return;
    lent_ = false;
    if (table != nullptr && !table->copy.empty() && table->copy.data() == lentData_) {
      bytes_ = std::move(table->copy);
      return;
    }
    Make();
  }

 private:
  KAL_FUZZ_NO_COVERAGE void Make() {
    bytes_ = std::vector<uint8_t>(capacity_);
    size_ = capacity_;
    Resize(0);
  }
  KAL_FUZZ_NO_COVERAGE void Resize(size_t size) {
    __sanitizer_annotate_contiguous_container(data(), data() + capacity_, data() + size_,
                                              data() + size);
    size_ = size;
  }

  size_t capacity_;
  std::vector<uint8_t> bytes_;  // always capacity_ long; the image is its first size_ bytes
  size_t size_ = 0;
  bool lent_ = false;
  const uint8_t* lentData_ = nullptr;
};

// The buffer, made (again) when it cannot hold size bytes.
inline ExactBytes& AtLeast(std::unique_ptr<ExactBytes>& buffer, size_t size) {
  if (!buffer || buffer->capacity() < size) {
    const size_t twice = buffer ? 2 * buffer->capacity() : 0;
    buffer = std::make_unique<ExactBytes>(size > twice ? size : twice);
  }
  return *buffer;
}

// A table of the target's own (never handed to the code under test's changes that may empty
// it) that reads and writes the buffer's bytes in place; null as for Lend. The buffer outlives
// the table.
inline std::unique_ptr<store::CodeTable> BorrowedTable(ExactBytes& bytes, store::TableFrame frame) {
  if (bytes.empty()) return nullptr;
  auto table = std::make_unique<store::CodeTable>();
  table->frame = frame;
  table->view = bytes.data();
  table->size = bytes.size();
  if (frame == store::TableFrame::CodeTable && !store::HasValidFrame(*table)) return nullptr;
  return table;
}

}  // namespace kal::fuzz
