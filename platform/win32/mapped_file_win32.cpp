/*
 * Keeps a whole file mapped for reading and writing and lets it grow while other processes map it
 * too. Open takes the file handle and MapCurrent puts a mapping and a view on it. Unmap drops only
 * those two, so Grow and Remap can build a new view on the same handle. Open, Grow and Remap end
 * either fully mapped or closed, and each drops the old view, so pointers into it must not be kept
 * across them.
 */
#include <windows.h>

#include <cstdint>
#include <utility>

#include "platform/mapped_file.h"

namespace kal::platform {

MappedFile::~MappedFile() { Close(); }

// Assignment closes its target first, so this relies on the handle members starting out null.
MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    // Emptying the source keeps its destructor from releasing what now belongs to this object.
    view_ = std::exchange(other.view_, nullptr);
    size_ = std::exchange(other.size_, 0);
    file_ = std::exchange(other.file_, nullptr);
    mapping_ = std::exchange(other.mapping_, nullptr);
  }
  return *this;
}

bool MappedFile::Open(const Path& path) {
  Close();
  // Shared for reading and writing: every process that takes text input maps the same tables.
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, while the members use null for
  // "closed", so the handle is checked before it is stored.
  if (file == INVALID_HANDLE_VALUE) return false;
  file_ = file;
  path_ = path;
  const uint64_t size = CurrentFileSize();
  // Zero stands for an empty file, which Windows cannot map, and also for a failed size query.
  if (size == 0 || size > SIZE_MAX || !MapCurrent(static_cast<size_t>(size))) {
    Close();
    return false;
  }
  return true;
}

bool MappedFile::MapCurrent(size_t size) {
  const uint64_t size64 = size;
  // The size goes in as two 32-bit halves: 0x100001000 becomes 1 and 0x1000.
  HANDLE mapping = CreateFileMappingW(static_cast<HANDLE>(file_), nullptr, PAGE_READWRITE,
                                      static_cast<DWORD>(size64 >> 32),
                                      static_cast<DWORD>(size64 & 0xFFFFFFFFu), nullptr);
  if (!mapping) return false;
  void* view = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size);
  if (!view) {
    // The members are set only once both steps succeed, so Unmap would not know of this handle.
    CloseHandle(mapping);
    return false;
  }
  mapping_ = mapping;
  view_ = static_cast<uint8_t*>(view);
  size_ = size;
  return true;
}

void MappedFile::Unmap() {
  if (view_) {
    FlushViewOfFile(view_, 0);
    UnmapViewOfFile(view_);
  }
  if (mapping_) CloseHandle(static_cast<HANDLE>(mapping_));
  view_ = nullptr;
  mapping_ = nullptr;
  size_ = 0;
}

void MappedFile::Close() {
  Unmap();
  if (file_) CloseHandle(static_cast<HANDLE>(file_));
  file_ = nullptr;
}

uint64_t MappedFile::CurrentFileSize() const {
  if (!file_) return 0;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(static_cast<HANDLE>(file_), &size) || size.QuadPart < 0) return 0;
  return static_cast<uint64_t>(size.QuadPart);
}

bool MappedFile::Grow(size_t newSize) {
  if (!file_) return false;
  // Our own view must go before the end of file moves; other processes keep theirs.
  Unmap();
  // The file is never shortened: if another process has already grown it to 8192 bytes and 4096
  // are asked for, Remap maps all 8192.
  if (newSize > CurrentFileSize()) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(newSize);
    if (!SetFilePointerEx(static_cast<HANDLE>(file_), end, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(static_cast<HANDLE>(file_))) {
      Close();
      return false;
    }
  }
  return Remap();
}

bool MappedFile::Remap() {
  if (!file_) return false;
  Unmap();
  // Measured afresh, so growth made by another process comes into view.
  const uint64_t actual = CurrentFileSize();
  if (actual == 0 || actual > SIZE_MAX || !MapCurrent(static_cast<size_t>(actual))) {
    Close();
    return false;
  }
  return true;
}

bool MappedFile::Flush() const {
  if (!view_) return false;
  return FlushViewOfFile(view_, size_) != 0;
}

}  // namespace kal::platform
