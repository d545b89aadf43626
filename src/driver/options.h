#pragma once
// The options that may stand before the count, each its own argument beginning with "--".

#include <array>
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

// One option as the command line spells it and as --help tells it. The table of them,
// `optionTable`, is the one list of the options: the parser reads by it, and the help
// text is made from it.
struct OptionSpec {
  std::string_view name;      // "--json"
  std::string_view argument;  // what the option takes, such as "TIME"; empty for a flag
  // The lines of the option's help; the option stands before the first of them.
  std::array<std::string_view, 2> help;
  bool Options::*flag;  // the flag a flag sets; null for an option that takes a value
};

inline constexpr std::string_view seedOption = "--seed";
inline constexpr std::string_view endOfOptions = "--";

inline constexpr std::array<OptionSpec, 5> optionTable = {{
    {seedOption, "TIME",
     {"roll as if the run had started at the local time of day TIME,",
      "written H:MM:SS or H:MM:SS.hh, such as 12:34:56.78"},
     nullptr},
    {"--json", "", {"write one JSON document instead of the report"}, &Options::json},
    {"--help", "", {"show this text and end"}, &Options::help},
    {"--version", "", {"show the version and end"}, &Options::version},
    {endOfOptions, "", {"end the options: what follows is n"}, nullptr},
}};

// The list of the options that --help shows below the usage text, a line feed after
// every line.
std::string optionsHelpText();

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
