// POSIX systems other than Linux: POSIX has no call for the processors a process is bound
// to, so this counts the processors online. On such a system a process bound to one
// processor still starts the writer thread, which then takes turns with the run.

#include <unistd.h>

#include "platform/posix/processors.h"

namespace kestrivo {

unsigned usableProcessors() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1u;
}

}  // namespace kestrivo
