#pragma once
// The tool as a whole: the options before the count, then the run they ask for.

#include <span>

#include "driver/run.h"

namespace kestrivo {

// Returns the exit status: 0; 2 for options that cannot be read, with nothing written on
// standard output; 1 after a failed write.
int runCommandLine(std::span<const char* const> arguments, Platform& platform);

}  // namespace kestrivo
