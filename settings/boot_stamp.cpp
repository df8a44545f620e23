/*
 * Tells a restart of the computer from a mere restart of the program by comparing boot times, and
 * clears the temporary words when the boot has changed.
 */
#include "settings/boot_stamp.h"

#include "platform/clock.h"

namespace kal::settings {

// 1000000 s with 250999 ms of uptime gives 1000000 - 250 = 999750. A clock set earlier than the
// uptime gives 0.
uint64_t ComputeBootStamp(int64_t unixSeconds, uint64_t millisecondsSinceBoot) {
  const int64_t uptime = static_cast<int64_t>(millisecondsSinceBoot / 1000);
  const int64_t stamp = unixSeconds - uptime;
  return stamp > 0 ? static_cast<uint64_t>(stamp) : 0;
}

uint64_t CurrentBootStamp() {
  return ComputeBootStamp(platform::UnixTimeSeconds(), platform::MillisecondsSinceBoot());
}

// Subtracts the smaller from the larger, as unsigned values would wrap; 299 s apart is the same
// boot, 300 s is not.
bool IsSameBoot(uint64_t storedStamp, uint64_t currentStamp) {
  const uint64_t difference =
      storedStamp > currentStamp ? storedStamp - currentStamp : currentStamp - storedStamp;
  return difference < kBootStampToleranceSeconds;
}

bool ClearTemporaryWordsAfterReboot(const ImeGroupWriter& ime, bool temporaryTableOpen,
                                    uint64_t currentStamp,
                                    const std::function<bool()>& clearTemporaryWords) {
  if (!temporaryTableOpen || !ime.IsBound()) return false;
  if (!ime.View().Has(ime_field::kOptions, layout::options::kTempWordsClearOnReboot)) return false;
  // The stored stamp is kept while the boot is the same, so jitter never accumulates.
  if (IsSameBoot(ime.View().Get64(ime_field::kBootStamp), currentStamp)) return false;
  // The stamp is stored only after a successful clear, so a failed one is tried again on the next
  // call.
  if (!clearTemporaryWords || !clearTemporaryWords()) return false;
  ime.Set64(ime_field::kBootStamp, currentStamp);
  return true;
}

}  // namespace kal::settings
