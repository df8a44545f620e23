// The reader's side of the change counter: a sequence lock over a shared mapping.
#include <atomic>
#include <chrono>
#include <thread>

#include "store/search.h"
#include "store/shared_words.h"

namespace kal::store {

namespace {

using Clock = std::chrono::steady_clock;

// A change takes well under a millisecond, a batch add a few hundred; a writer that was put to
// sleep in the middle of one may take longer. Only a change that stays open this long is taken
// for one whose writer died in it: the reader then goes ahead with what it finds rather than
// wait for it again. Never sooner: a read accepted during a live change could miss a word.
constexpr auto kAbandonAfter = std::chrono::seconds(2);
// Waiting yields at first (a change ends within microseconds), then sleeps between looks.
constexpr auto kReaderYieldingWait = std::chrono::milliseconds(1);
constexpr auto kReaderSleepBetweenLooks = std::chrono::microseconds(100);

}  // namespace

uint32_t BeginRead(CodeTable& table) {
  uint32_t counter = shared::Load(table, kChangeCounterOffset);
  if ((counter & 1) && table.abandonedChange != counter) {
    const auto start = Clock::now();
    const uint32_t odd = counter;
    do {
      if (Clock::now() - start < kReaderYieldingWait) {
        std::this_thread::yield();
      } else {
        std::this_thread::sleep_for(kReaderSleepBetweenLooks);
      }
      counter = shared::Load(table, kChangeCounterOffset);
    } while (counter == odd && Clock::now() - start < kAbandonAfter);
    if (counter == odd) table.abandonedChange = counter;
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

bool ReadTimeLeft(ReadClock::time_point start) { return ReadClock::now() - start < kAbandonAfter; }

}  // namespace kal::store
