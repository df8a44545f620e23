#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/lock.h"

namespace kal::platform {

// flock on a separate lock file: flock locks belong to the open file description, so two
// contexts in one process exclude each other as two processes do, and the data file itself is
// never replaced under the lock.
CrossProcessLock::CrossProcessLock(const Path& protectedFile) {
  Path lockPath = protectedFile;
  lockPath += ".lock";
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

CrossProcessLock::~CrossProcessLock() {
  Unlock();
  if (fd_ >= 0) ::close(fd_);
}

bool CrossProcessLock::Lock() {
  if (fd_ < 0) return false;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  held_ = true;
  return true;
}

void CrossProcessLock::Unlock() {
  if (held_ && fd_ >= 0) ::flock(fd_, LOCK_UN);
  held_ = false;
}

}  // namespace kal::platform
