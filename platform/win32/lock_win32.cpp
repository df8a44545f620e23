#include <windows.h>
// windows.h first: sddl.h relies on its types.
#include <sddl.h>

#include <cstdint>
#include <string>

#include "platform/lock.h"

namespace kal::platform {

namespace {

// Every process derives the same name from the file: a hash of its full, lower-cased path
// (mutex names cannot hold backslashes and are limited in length).
std::wstring MutexNameFor(const Path& protectedFile) {
  std::wstring full = protectedFile.native();
  const DWORD needed = GetFullPathNameW(full.c_str(), 0, nullptr, nullptr);
  if (needed > 0) {
    std::wstring buffer(needed, L'\0');
    const DWORD written = GetFullPathNameW(full.c_str(), needed, buffer.data(), nullptr);
    if (written > 0 && written < needed) {
      buffer.resize(written);
      full = std::move(buffer);
    }
  }
  if (!full.empty()) CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a over the UTF-16 code units
  for (wchar_t unit : full) {
    hash ^= static_cast<uint16_t>(unit);
    hash *= 1099511628211ULL;
  }
  std::wstring name = L"Local\\kalIME-lock-";
  for (int shift = 60; shift >= 0; shift -= 4)
    name.push_back(L"0123456789abcdef"[(hash >> shift) & 15]);
  return name;
}

// The module runs in elevated, normal and low-integrity processes alike; whichever makes the
// mutex first must not lock the others out. Everyone and all app packages may wait on it and
// release it, and the low label lets low-integrity processes do so too.
class OpenMutexSecurity {
 public:
  OpenMutexSecurity() {
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:(A;;0x00100001;;;WD)(A;;0x00100001;;;AC)S:(ML;;NW;;;LW)", SDDL_REVISION_1,
            &descriptor_, nullptr)) {
      attributes_.nLength = sizeof(attributes_);
      attributes_.lpSecurityDescriptor = descriptor_;
      attributes_.bInheritHandle = FALSE;
    }
  }
  ~OpenMutexSecurity() {
    if (descriptor_) LocalFree(descriptor_);
  }
  OpenMutexSecurity(const OpenMutexSecurity&) = delete;
  OpenMutexSecurity& operator=(const OpenMutexSecurity&) = delete;
  // Null (default security) when the descriptor could not be made.
  SECURITY_ATTRIBUTES* Get() { return descriptor_ ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace

CrossProcessLock::CrossProcessLock(const Path& protectedFile) {
  const std::wstring name = MutexNameFor(protectedFile);
  OpenMutexSecurity security;
  HANDLE mutex = CreateMutexW(security.Get(), FALSE, name.c_str());
  // A mutex made by a process with a stricter security context may still be opened.
  if (!mutex) mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
  mutex_ = mutex;
}

CrossProcessLock::~CrossProcessLock() {
  Unlock();
  if (mutex_) CloseHandle(static_cast<HANDLE>(mutex_));
}

bool CrossProcessLock::Lock() {
  if (!mutex_) return false;
  // A Win32 mutex counts recursive acquisitions; holding once per object keeps one Unlock
  // enough, as with the POSIX lock.
  if (held_) return true;
  const DWORD result = WaitForSingleObject(static_cast<HANDLE>(mutex_), INFINITE);
  // Abandoned: the previous owner died holding it; we own it now and the data is as it left it.
  if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return false;
  held_ = true;
  return true;
}

void CrossProcessLock::Unlock() {
  if (held_ && mutex_) ReleaseMutex(static_cast<HANDLE>(mutex_));
  held_ = false;
}

}  // namespace kal::platform
