// The entry barrier: what a body returns passes through; whatever it throws stops at the
// barrier and becomes the entry's not-handled value.
#include "host/entry_barrier.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace kal::host {
namespace {

TEST(EntryBarrier, PassesResultsAndStopsEveryException) {
  EXPECT_EQ(GuardEntry(0, [] { return 7; }), 7);
  EXPECT_EQ(GuardEntry<long>(-1, [] { return 0L; }), 0L);
  int calls = 0;
  const struct {
    const char* what;
    void (*raise)();
  } cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }},
      {"length_error from a container",
       [] {
         std::vector<int> v;
         v.reserve(v.max_size() + 1);
       }},
      {"runtime_error", [] { throw std::runtime_error("x"); }},
      {"not a std::exception", [] { throw 42; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = calls;
    EXPECT_EQ(GuardEntry(0,
                         [&] {
                           ++calls;
                           c.raise();
                           return 1;
                         }),
              0);
    EXPECT_EQ(calls, before + 1);  // the body ran once, no retry
  }
  // Pointer-valued entries give their null.
  const void* none =
      GuardEntry<const void*>(nullptr, []() -> const void* { throw std::bad_alloc(); });
  EXPECT_EQ(none, nullptr);
  static_assert(noexcept(GuardEntry(0, [] { return 0; })));
}

}  // namespace
}  // namespace kal::host
