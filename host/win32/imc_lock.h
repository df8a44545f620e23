// Scoped locks of an input context and of its blocks: every path releases exactly what it
// locked.
#pragma once

#include "host/win32/imm_api.h"

namespace kal::host::win32 {

class ImcLock {
 public:
  explicit ImcLock(HIMC imc) : imc_(imc), context_(imc ? ImmLockIMC(imc) : nullptr) {}
  ~ImcLock() {
    if (context_) ImmUnlockIMC(imc_);
  }
  ImcLock(const ImcLock&) = delete;
  ImcLock& operator=(const ImcLock&) = delete;

  explicit operator bool() const { return context_ != nullptr; }
  INPUTCONTEXT* operator->() const { return context_; }
  INPUTCONTEXT& operator*() const { return *context_; }
  HIMC Handle() const { return imc_; }

 private:
  HIMC imc_;
  INPUTCONTEXT* context_;
};

// A locked block, seen as bytes or as the structure it starts with.
class ImccLock {
 public:
  explicit ImccLock(HIMCC block)
      : block_(block), data_(block ? static_cast<BYTE*>(ImmLockIMCC(block)) : nullptr) {}
  ~ImccLock() {
    if (data_) ImmUnlockIMCC(block_);
  }
  ImccLock(const ImccLock&) = delete;
  ImccLock& operator=(const ImccLock&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  BYTE* Bytes() const { return data_; }
  template <class T>
  T* As() const {
    return reinterpret_cast<T*>(data_);
  }

 private:
  HIMCC block_;
  BYTE* data_;
};

}  // namespace kal::host::win32
