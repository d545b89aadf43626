#include "platform/wasi/wasi_platform.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace kestrivo {

TimeOfDay WasiClock::timeOfDay() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  if (::localtime_r(&now.tv_sec, &local) == nullptr) return {};
  // Hundredths are cut, not rounded, as in the POSIX build.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

void WasiFileSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fileDescriptor_, bytes.data(), bytes.size());
    // node's WASI hands over a pipe in non-blocking mode: a full pipe is no failure.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) raiseWriteError(errno);
    // No progress and no reason: give up rather than spin.
    if (n == 0) raiseWriteError(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace kestrivo
