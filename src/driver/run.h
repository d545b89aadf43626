#pragma once
// One run of the tool, from the argument text to the exit status.

#include <span>
#include <string>
#include <string_view>

#include "gems/random_source.h"
#include "platform/output_buffer.h"
#include "platform/platform.h"
#include "report/console.h"

namespace kestrivo {

// The process's arguments after its name, joined with one blank between each two.
std::string joinArguments(std::span<const char* const> arguments);

// Seeds from the time of day `seed`, clears the screen, reads the count and ends with the
// report, the usage text or the error report. Returns the exit status: 0, or 1 after a
// failed write.
int runTool(std::string_view argumentText, TimeOfDay seed, Platform& platform);

// After a failed write to standard output: quietly 0 when the reader has gone away,
// otherwise 1, with the reason on standard error if it can still be told.
int reportWriteError(const WriteError& failure, ByteSink& errors);

// The loop over the gems and the closing total line; count is at least 1 and below 2^24.
void runGems(float count, RandomSource& random, Console& console);

}  // namespace kestrivo
