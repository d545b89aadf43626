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

// What the run writes: the text report on the console, one JSON document, or CSV; and
// whether each gem or the hoard (identical gems grouped).
enum class ReportFormat { Text, Json, Csv };
struct ReportChoice {
  ReportFormat format = ReportFormat::Text;
  bool summary = false;
};

// Seeds from the time of day `seed`, reads the count and writes its report: the text
// report clears the screen first and ends with the report, the usage text or the error
// report; the JSON document tells the same in its own form, with no clear and no key
// prompt; CSV tells the usage text or the error report on standard error, with status 1.
// Returns the exit status: 0, or 1 after a failed write (or from CSV, as above).
int runTool(std::string_view countText, TimeOfDay seed, Platform& platform,
            ReportChoice report = {});

// After a failed write to standard output: quietly 0 when the reader has gone away,
// otherwise 1, with the reason on standard error if it can still be told.
int reportWriteError(const WriteError& failure, ByteSink& errors);

}  // namespace kestrivo
