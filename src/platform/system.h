#pragma once
// The machine under the tool: one implementation per operating system, each in its own
// folder, whose <system>_system.cpp makes the machine's parts with openSystem()
// (posix/posix_system.cpp, windows/windows_system.cpp, wasi/wasi_system.cpp). The build
// compiles the folder of its target.

#include "platform/platform.h"

namespace kestrivo {

struct System {
  Clock& clock;
  Terminal& terminal;
  ByteSink& standardOutput;
  ByteSink& standardError;
  // A writer thread for standard output, where the machine has a use for one.
  BlockHandOffStarter startBlockWriter = {};
};

// Prepares the process, once, before anything else, and gives its machine, which lasts
// as long as the process.
System openSystem();

}  // namespace kestrivo
