// The shipped config.ksc, built from the shipped values rather than carried as a binary: four
// sections (ime, kme, skin, soft) at 132, 22024, 35912 and 36644, 44320 bytes in all.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/files.h"

namespace kal::settings {

inline constexpr uint32_t kShippedBuildNumber = 220;
inline constexpr uint32_t kShippedDataVersion = 154;
inline constexpr size_t kShippedContainerSize = 44320;

std::vector<uint8_t> BuildDefaultContainer();
bool WriteDefaultContainer(const platform::Path& path);

}  // namespace kal::settings
