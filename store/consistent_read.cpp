// The reader's side of the change counter: a sequence lock over a shared mapping.
#include <atomic>
#include <chrono>
#include <thread>

#include "store/search.h"
#include "store/shared_words.h"

namespace kal::store {

namespace {

using Clock = std::chrono::steady_clock;

// A change takes well under a millisecond. One that stays open this long belongs to a writer
// that died in it, or to a batch add: the reader goes ahead with what it finds rather than
// freeze the application, and does not wait for that change again.
constexpr auto kLongestWait = std::chrono::milliseconds(50);

}  // namespace

uint32_t BeginRead(CodeTable& table) {
  uint32_t counter = shared::Load(table, kChangeCounterOffset);
  if ((counter & 1) && table.abandonedChange != counter) {
    const auto start = Clock::now();
    do {
      std::this_thread::yield();
      counter = shared::Load(table, kChangeCounterOffset);
    } while ((counter & 1) && Clock::now() - start < kLongestWait);
    if (counter & 1) table.abandonedChange = counter;
  }
  CatchUp(table);
  // CatchUp may have mapped a new view: the read starts from the counter that view shows.
  return shared::Load(table, kChangeCounterOffset);
}

bool ReadStillValid(const CodeTable& table, uint32_t start) {
  // The reads of the attempt must be complete before the counter is looked at again.
  std::atomic_thread_fence(std::memory_order_acquire);
  const uint32_t now = shared::Load(table, kChangeCounterOffset, std::memory_order_relaxed);
  return now == start && ((now & 1) == 0 || table.abandonedChange == now);
}

bool ReadTimeLeft(ReadClock::time_point start) { return ReadClock::now() - start < kLongestWait; }

}  // namespace kal::store
