#pragma once
// The clock of the systems whose C library has clock_gettime and localtime_r: POSIX, and
// WASI's. Included only by their platform files.

#include <ctime>

#include "platform/platform.h"

namespace kestrivo {

// The local time of day now; midnight where the local time cannot be had.
inline TimeOfDay localTimeOfDay() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  if (::localtime_r(&now.tv_sec, &local) == nullptr) return {};
  // Hundredths are cut, not rounded: .999 is still the same second.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace kestrivo
