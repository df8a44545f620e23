// The boot stamp behind "临时词重启电脑后清空": temporary words survive until the computer
// restarts, not until the input method starts again. The stamp is the time the system booted,
// in seconds since 1970, computed from the wall clock and a 64-bit uptime so it never wraps. Two
// stamps of one boot can differ by clock jitter or a clock change, so stamps closer than the
// tolerance count as the same boot. The tolerance is above 255 s because files written by other
// builds keep the stamp with its low 8 bits cleared.
#pragma once

#include <cstdint>
#include <functional>

#include "settings/settings_groups.h"

namespace kal::settings {

inline constexpr uint64_t kBootStampToleranceSeconds = 300;

// Boot time in seconds since 1970 from the current time and the uptime in milliseconds.
uint64_t ComputeBootStamp(int64_t unixSeconds, uint64_t millisecondsSinceBoot);
// The boot stamp of now, from the platform clocks.
uint64_t CurrentBootStamp();
bool IsSameBoot(uint64_t storedStamp, uint64_t currentStamp);

// At the start of an engine instance: when the temporary-word table is open, the option is set
// and the stored stamp is of another boot, calls `clearTemporaryWords` and, when it succeeds,
// stores the current stamp. Returns true when the table was cleared.
bool ClearTemporaryWordsAfterReboot(const ImeGroupWriter& ime, bool temporaryTableOpen,
                                    uint64_t currentStamp,
                                    const std::function<bool()>& clearTemporaryWords);

}  // namespace kal::settings
