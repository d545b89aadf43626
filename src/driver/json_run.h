#pragma once
// A run that writes one JSON document instead of the report.

#include <string_view>

#include "driver/run.h"
#include "gems/random_source.h"
#include "platform/platform.h"
#include "report/json_report.h"

namespace kestrivo {

// Seeds from `time`, reads the count and writes the document of the gems, or of the usage
// text or error report that the count gives. No clear of the screen, no key prompt.
// Returns the exit status: 0, or 1 after a failed write.
int runJson(std::string_view countText, TimeOfDay time, Platform& platform);

// The same gems, in the same order of draws, as the text report's loop; count is at least
// 1 and below 2^24.
void runGemsAsJson(float count, RandomSource& random, JsonReport& report);

}  // namespace kestrivo
