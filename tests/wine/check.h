// Checks for the Windows test programs that run under Wine (GoogleTest is not cross-built).
// Each failed check prints one line; Finish() prints "N passed, N failed" and gives the exit
// code.
#pragma once

#include <cstdio>

namespace kal::wine_test {

struct Tally {
  int passed = 0;
  int failed = 0;
};

inline Tally& Totals() {
  static Tally tally;
  return tally;
}

inline bool Check(bool ok, const char* what, const char* file, int line) {
  if (ok) {
    ++Totals().passed;
  } else {
    ++Totals().failed;
    std::printf("FAIL %s:%d: %s\n", file, line, what);
    std::fflush(stdout);
  }
  return ok;
}

inline bool CheckEqual(unsigned long long actual, unsigned long long expected, const char* what,
                       const char* file, int line) {
  if (actual == expected) return Check(true, what, file, line);
  std::printf("FAIL %s:%d: %s: got 0x%llx, want 0x%llx\n", file, line, what, actual, expected);
  std::fflush(stdout);
  ++Totals().failed;
  return false;
}

inline int Finish() {
  std::printf("%d passed, %d failed\n", Totals().passed, Totals().failed);
  std::fflush(stdout);
  return Totals().failed == 0 ? 0 : 1;
}

}  // namespace kal::wine_test

#define KAL_CHECK(condition) \
  ::kal::wine_test::Check(static_cast<bool>(condition), #condition, __FILE__, __LINE__)
#define KAL_CHECK_EQ(actual, expected)                                    \
  ::kal::wine_test::CheckEqual(static_cast<unsigned long long>(actual),   \
                               static_cast<unsigned long long>(expected), \
                               #actual " == " #expected, __FILE__, __LINE__)
