#pragma once
// The options that may stand before the count, each its own argument beginning with "--".

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/platform.h"

namespace kestrivo {

struct Options {
  std::optional<TimeOfDay> seed;  // --seed: roll as if the run had started then
  bool json = false;              // --json: one JSON document instead of the report
  bool help = false;
  bool version = false;
};

// The options, and the argument text that holds the count: every argument after the
// options (and after "--", if given), joined as the arguments of a run without options.
struct CommandLine {
  Options options;
  std::string countText;
};

// Why the options cannot be read: one line, without the program's name in front.
struct OptionError {
  std::string message;
};

// Options are read from the first argument on, as long as they begin with "--". The first
// argument that does not, or the argument after "--", starts the count; options after it
// are part of the count's text, which ignores them.
std::variant<CommandLine, OptionError> parseCommandLine(std::span<const char* const> arguments);

// H:MM:SS or H:MM:SS.hh, hours in one or two digits from 0 to 23, minutes and seconds in
// two digits from 00 to 59, and exactly two digits of hundredths (0 when left out).
std::optional<TimeOfDay> parseTimeOfDay(std::string_view text);

}  // namespace kestrivo
