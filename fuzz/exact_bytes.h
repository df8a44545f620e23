// A buffer that the fuzz targets reuse from input to input for a table or file image, with nothing
// addressable behind the image: the address sanitizer reports a read one byte past its end as it
// would for an exact-size heap copy. A fresh heap copy per input cost more than the work on it
// (the sanitizer's allocator hands out fresh pages for every large block); this one is made once.
// Tables over it borrow the bytes (store::CodeTable with an empty copy), so that closing a table
// frees nothing.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "store/code_table.h"
#include "store/table_layout.h"

namespace kal::fuzz {

// The buffer's bookkeeping is the same for every input: it is kept out of the coverage.
class ExactBytes {
 public:
  explicit ExactBytes(size_t capacity)
      : capacity_((capacity + 7) / 8 * 8), bytes_(new uint8_t[capacity_]), size_(capacity_) {
    Resize(0);
  }
  ExactBytes(const ExactBytes&) = delete;
  ExactBytes& operator=(const ExactBytes&) = delete;
  ~ExactBytes() { Resize(capacity_); }  // the allocator expects its block whole

  // The image, followed by `padding` zero bytes that belong to it. Aborts when it does not fit:
  // the capacity is a property of the target, not of the input.
  __attribute__((no_sanitize("coverage"))) std::span<uint8_t> Assign(std::span<const uint8_t> image,
                                                                     size_t padding = 0) {
    if (image.size() + padding > capacity_) std::abort();
    Resize(image.size() + padding);
    if (!image.empty()) std::memcpy(bytes_.get(), image.data(), image.size());
    std::memset(bytes_.get() + image.size(), 0, padding);
    return {bytes_.get(), size_};
  }
  // Makes room for size bytes whose contents the caller writes (they keep what they held).
  __attribute__((no_sanitize("coverage"))) std::span<uint8_t> Reserve(size_t size) {
    if (size > capacity_) std::abort();
    Resize(size);
    return {bytes_.get(), size_};
  }
  // Cuts the image to size bytes (never longer).
  void Shrink(size_t size) {
    if (size < size_) Resize(size);
  }

  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }

 private:
  __attribute__((no_sanitize("coverage"))) void Resize(size_t size) {
    __sanitizer_annotate_contiguous_container(bytes_.get(), bytes_.get() + capacity_,
                                              bytes_.get() + size_, bytes_.get() + size);
    size_ = size;
  }

  size_t capacity_;
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_;
};

// The buffer, made (again) when it cannot hold size bytes.
inline ExactBytes& AtLeast(std::unique_ptr<ExactBytes>& buffer, size_t size) {
  if (!buffer || buffer->capacity() < size) {
    const size_t twice = buffer ? 2 * buffer->capacity() : 0;
    buffer = std::make_unique<ExactBytes>(size > twice ? size : twice);
  }
  return *buffer;
}

// A table that reads and writes the buffer's bytes in place, or null when they are no table of
// the frame (the checks OpenTableFromBytes makes). The buffer outlives the table.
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
