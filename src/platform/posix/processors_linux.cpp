// Linux only: the affinity mask (sched_getaffinity, CPU_COUNT) is the GNU C library's and
// the kernel's, not POSIX.

#include <sched.h>

#include "platform/posix/processors.h"

namespace kestrivo {

unsigned usableProcessors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (::sched_getaffinity(0, sizeof mask, &mask) != 0) return 1;
  const int count = CPU_COUNT(&mask);
  return count > 0 ? static_cast<unsigned>(count) : 1u;
}

}  // namespace kestrivo
