#pragma once
// How many processors the process may run on: a second thread pays only where there are
// two. The machine may have many while the process is bound to one (taskset, a container's
// CPU set), so this asks for the process's own affinity, not for the machine's count.

namespace kestrivo {

// The processors in the process's affinity mask; at least 1.
unsigned usableProcessors();

}  // namespace kestrivo
