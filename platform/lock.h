// Cross-process lock that serialises writers of one file (a named mutex on Windows, flock on a
// lock file beside the data on POSIX). Not recursive.
#pragma once

#include "platform/files.h"

namespace kal::platform {

class CrossProcessLock {
 public:
  // The lock is identified by the file it protects; every process uses the same derived name.
  explicit CrossProcessLock(const Path& protectedFile);
  ~CrossProcessLock();
  CrossProcessLock(const CrossProcessLock&) = delete;
  CrossProcessLock& operator=(const CrossProcessLock&) = delete;

  // Blocks until the lock is held; false only when the lock object could not be made.
  bool Lock();
  void Unlock();

 private:
#ifdef _WIN32
  void* mutex_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool held_ = false;
};

class ScopedLock {
 public:
  explicit ScopedLock(CrossProcessLock& lock) : lock_(lock), ok_(lock.Lock()) {}
  ~ScopedLock() {
    if (ok_) lock_.Unlock();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  bool Held() const { return ok_; }

 private:
  CrossProcessLock& lock_;
  bool ok_;
};

}  // namespace kal::platform
