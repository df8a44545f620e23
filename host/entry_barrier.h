// The barrier at every entry point that the system or another program calls (IMM32 and COM
// exports, the service export and its tables, window procedures): no C++ exception may unwind
// into the caller, an application that never expected one. A body that throws (a bad_alloc from
// a container, from creating a context) gives the entry's not-handled value instead.
#pragma once

#include <utility>

namespace kal::host {

template <class Result, class Body>
Result GuardEntry(Result notHandled, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return notHandled;
  }
}

}  // namespace kal::host
