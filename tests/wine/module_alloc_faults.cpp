// Linked into a test build of the module only (kalIME_faults.ime): the module's allocations
// fail on demand, so that the Wine tests can make a bad_alloc start anywhere inside an entry
// point and check that it never reaches the caller.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations still granted before the next ones fail; negative: all granted.
std::atomic<long> g_granted{-1};
std::atomic<long> g_refused{0};

void* Allocate(std::size_t size) {
  long left = g_granted.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (left == 0) {
      g_refused.fetch_add(1, std::memory_order_relaxed);
      throw std::bad_alloc();
    }
    if (g_granted.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) break;
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Grants `granted` more allocations, then refuses every one (a negative count grants all).
// Returns how many were refused since the previous call.
extern "C" __declspec(dllexport) long __cdecl KalTestFailAllocations(long granted) {
  const long refused = g_refused.exchange(0, std::memory_order_relaxed);
  g_granted.store(granted, std::memory_order_relaxed);
  return refused;
}

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
