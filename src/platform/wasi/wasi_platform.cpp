#include "platform/wasi/wasi_platform.h"

#include <unistd.h>

#include <cerrno>

#include "platform/local_time_of_day.h"

namespace kestrivo {

TimeOfDay WasiClock::timeOfDay() { return localTimeOfDay(); }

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
