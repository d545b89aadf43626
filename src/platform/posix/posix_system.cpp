// The machine of a POSIX system, as openSystem() gives it.

#include <unistd.h>

#include "platform/posix/block_writer.h"
#include "platform/posix/posix_platform.h"
#include "platform/system.h"

namespace kestrivo {
namespace {

// The machine's parts last as long as the process. Made while compiling, they need no
// guard of a first use, whose code a short run would load for nothing.
constinit PosixClock systemClock;
constinit PosixTerminal systemTerminal;
constinit FileSink standardOutput(STDOUT_FILENO);
constinit FileSink standardError(STDERR_FILENO);

}  // namespace

System openSystem() {
  prepareProcess();
  return {systemClock, systemTerminal, standardOutput, standardError,
          [] { return startOutputWriter(standardOutput); }};
}

}  // namespace kestrivo
