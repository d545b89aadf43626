#pragma once
// The options, each its own argument: "--" and a name, or a few of them as "-" and a letter.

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
  bool summary = false;           // --summary: one line per group of identical gems
  bool json = false;              // --json: one JSON document instead of the report
  bool csv = false;               // --csv: comma-separated values instead of the report
  bool help = false;
  bool version = false;
};

// One option as the command line spells it and as --help tells it. The table of them,
// `optionTable`, is the one list of the options: the parser reads by it, and the help
// text is made from it.
struct OptionSpec {
  std::string_view name;       // "--json"
  std::string_view shortName;  // "-s", or empty
  std::string_view argument;   // what the option takes, such as "TIME"; empty for a flag
  // The lines of the option's help; the option stands before the first of them.
  std::array<std::string_view, 2> help;
  bool Options::*flag;  // the flag a flag sets; null for an option that takes a value
};

inline constexpr std::string_view seedOption = "--seed";
inline constexpr std::string_view endOfOptions = "--";

inline constexpr std::array<OptionSpec, 7> optionTable = {{
    {seedOption,
     "",
     "TIME",
     {"roll as if the run had started at the local time of day TIME,",
      "written H:MM:SS or H:MM:SS.hh, such as 12:34:56.78"},
     nullptr},
    {"--summary",
     "-s",
     "",
     {"one line per group of identical gems, with subtotals by category",
      "and the exact total, in place of one line per gem"},
     &Options::summary},
    {"--json", "", "", {"write one JSON document instead of the report"}, &Options::json},
    {"--csv", "", "", {"write comma-separated values instead of the report"}, &Options::csv},
    {"--help", "-h", "", {"show this text and end"}, &Options::help},
    {"--version", "-V", "", {"show the version and end"}, &Options::version},
    {endOfOptions, "", "", {"end the options: what follows is n"}, nullptr},
}};

// The list of the options that --help shows, a line feed after every line.
std::string optionsHelpText();

// The options, and the argument text that holds the count: every other argument, and
// every argument after "--", joined as the arguments of a run without options.
struct CommandLine {
  Options options;
  std::string countText;
};

// Why the options cannot be read: one line, without the program's name in front.
struct OptionError {
  std::string message;
};

// An argument that begins with "--" (but "--" itself), or is one of the short options, is
// an option wherever it stands before a lone "--"; --seed takes the argument after it
// (or its text after "="). The other arguments are the count's text. A flag may be given
// more than once; --seed only with the same time.
std::variant<CommandLine, OptionError> parseCommandLine(std::span<const char* const> arguments);

// H:MM:SS or H:MM:SS.hh, hours in one or two digits from 0 to 23, minutes in two digits
// from 00 to 59, seconds in two digits from 00 to 60 (a leap second, which a clock may
// read in any minute of a zone whose offset is not whole hours), and exactly two digits
// of hundredths (0 when left out).
std::optional<TimeOfDay> parseTimeOfDay(std::string_view text);

}  // namespace kestrivo
