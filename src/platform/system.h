#pragma once
// The machine under the tool: one implementation per operating system, and the build
// compiles the one for its target (posix_platform.cpp, windows_platform.cpp or
// wasi_platform.cpp).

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
