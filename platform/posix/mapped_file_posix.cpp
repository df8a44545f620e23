/*
 * Keeps one descriptor and one shared mapping of the whole file together. The descriptor stays
 * open after mapping because growing, remapping and size queries work through it. Grow and Remap
 * replace the view, so a pointer taken earlier from Data() must be fetched again.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/mapped_file.h"

namespace kal::platform {

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    // Releases this object's own mapping first; the exchanges then leave the source empty, so its
    // destructor has nothing to unmap or close.
    Close();
    path_ = std::move(other.path_);
    view_ = std::exchange(other.view_, nullptr);
    size_ = std::exchange(other.size_, 0);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool MappedFile::Open(const Path& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) return false;
  path_ = path;
  struct stat st {};
  // A zero size is refused here because mmap rejects a zero length.
  if (::fstat(fd_, &st) != 0 || st.st_size <= 0 || !MapCurrent(static_cast<size_t>(st.st_size))) {
    Close();
    return false;
  }
  return true;
}

bool MappedFile::MapCurrent(size_t size) {
  // MAP_SHARED carries writes to the file and to other processes; a private mapping would keep
  // them local.
  void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (view == MAP_FAILED) return false;
  view_ = static_cast<uint8_t*>(view);
  size_ = size;
  return true;
}

void MappedFile::Unmap() {
  if (view_) {
    ::msync(view_, size_, MS_ASYNC);
    ::munmap(view_, size_);
  }
  view_ = nullptr;
  size_ = 0;
}

void MappedFile::Close() {
  Unmap();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

uint64_t MappedFile::CurrentFileSize() const {
  if (fd_ < 0) return 0;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool MappedFile::Grow(size_t newSize) {
  if (fd_ < 0) return false;
  Unmap();
  // ftruncate only ever extends here: nothing shrinks a table.
  const uint64_t current = CurrentFileSize();
  if (newSize > current && ::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) {
    Close();
    return false;
  }
  const uint64_t actual = CurrentFileSize();
  // Maps the size found on disk, not newSize: if 4096 is asked for and another process has already
  // extended the file to 8192, the truncate is skipped and all 8192 bytes are mapped.
  if (actual == 0 || !MapCurrent(static_cast<size_t>(actual))) {
    Close();
    return false;
  }
  return true;
}

bool MappedFile::Remap() {
  if (fd_ < 0) return false;
  Unmap();
  const uint64_t actual = CurrentFileSize();
  if (actual == 0 || !MapCurrent(static_cast<size_t>(actual))) {
    Close();
    return false;
  }
  return true;
}

bool MappedFile::Flush() const {
  if (!view_) return false;
  return ::msync(view_, size_, MS_ASYNC) == 0;
}

}  // namespace kal::platform
