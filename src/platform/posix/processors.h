#pragma once
// How many processors the process may run on: a second thread pays only where there are
// two. The machine may have many while the process is bound to one (taskset, a container's
// CPU set), so where the system can tell (processors_linux.cpp) this asks for the process's
// own affinity, not for the machine's count; other POSIX systems (processors_sysconf.cpp)
// give the processors online.

namespace kestrivo {

// The processors the process may run on; at least 1.
unsigned usableProcessors();

}  // namespace kestrivo
