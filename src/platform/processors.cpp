/*
 * Counts the CPUs in the calling thread's affinity mask.
 */
#include "platform/processors.h"

#include <sched.h>

namespace kestrivo {

unsigned usableProcessors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  // Fails when the kernel's CPU mask is larger than cpu_set_t.
  if (::sched_getaffinity(0, sizeof mask, &mask) != 0) return 1;
  const int count = CPU_COUNT(&mask);
  return count > 0 ? static_cast<unsigned>(count) : 1u;
}

}  // namespace kestrivo
