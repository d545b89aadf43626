// The machine of Windows, as openSystem() gives it.

#include <windows.h>

#include "platform/system.h"
#include "platform/windows/windows_platform.h"

namespace kestrivo {

// Nothing to prepare: a closed pipe comes back from WriteFile as an error. No writer
// thread: the one there is runs on POSIX threads (posix/block_writer), so a long report
// writes its blocks on the run's own thread.
System openSystem() {
  // The machine's parts last as long as the process. They are made on the first call, not
  // before main(): the terminal switches the console's mode as it is made, and puts it back
  // as it goes.
  static WindowsClock systemClock;
  static WindowsTerminal systemTerminal;
  static HandleSink standardOutput(GetStdHandle(STD_OUTPUT_HANDLE));
  static HandleSink standardError(GetStdHandle(STD_ERROR_HANDLE));
  return {systemClock, systemTerminal, standardOutput, standardError, {}};
}

}  // namespace kestrivo
