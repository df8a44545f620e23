// A read/write shared mapping of a whole file. All processes that map the same file see each
// other's writes; a process that grows the file remaps, the others call Remap() to catch up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files.h"

namespace kal::platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  // Opens an existing file for reading and writing (shared with other processes) and maps all of
  // it. Fails for a missing file, an empty file or when the mapping cannot be made.
  bool Open(const Path& path);
  // Flushes, unmaps and closes. Safe to call twice.
  void Close();

  bool IsOpen() const { return view_ != nullptr; }
  uint8_t* Data() const { return view_; }
  size_t Size() const { return size_; }
  const Path& FilePath() const { return path_; }

  // Size of the file on disk now (another process may have grown it); 0 on error.
  uint64_t CurrentFileSize() const;

  // Flush, unmap, extend the file to newSize (new bytes zero) and map it again. On failure the
  // object is closed.
  bool Grow(size_t newSize);
  // Maps the file again at its current size. On failure the object is closed.
  bool Remap();
  // Starts writing dirty pages back without waiting: other processes see the pages at once
  // anyway, and a synchronous flush per typed word would stall the application.
  bool Flush() const;

 private:
  bool MapCurrent(size_t size);
  void Unmap();

  Path path_;
  uint8_t* view_ = nullptr;
  size_t size_ = 0;
#ifdef _WIN32
  void* file_ = nullptr;  // HANDLE
  void* mapping_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace kal::platform
