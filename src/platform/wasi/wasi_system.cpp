// The machine of WebAssembly with WASI, as openSystem() gives it.

#include <unistd.h>

#include "platform/system.h"
#include "platform/wasi/wasi_platform.h"

namespace kestrivo {
namespace {

// The machine's parts last as long as the process, made while compiling.
constinit WasiClock systemClock;
constinit WasiTerminal systemTerminal;
constinit WasiFileSink standardOutput(STDOUT_FILENO);
constinit WasiFileSink standardError(STDERR_FILENO);

}  // namespace

// Nothing to prepare: WASI has no signals. No writer thread: WASI has no threads, and the
// run writes its own output.
System openSystem() { return {systemClock, systemTerminal, standardOutput, standardError, {}}; }

}  // namespace kestrivo
