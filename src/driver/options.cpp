#include "driver/options.h"

#include <cstddef>
#include <vector>

#include "driver/run.h"

namespace kestrivo {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits at `at`, if `text` has them there, as a number from 0 to 99.
std::optional<int> twoDigits(std::string_view text, std::size_t at) {
  if (text.size() < at + 2 || !isDigit(text[at]) || !isDigit(text[at + 1])) return std::nullopt;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// An argument as an error message quotes it: printable ASCII as it stands, a backslash
// doubled, and every other byte as \xHH, so that the message stays one printable line.
std::string quoted(std::string_view argument) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string text = "'";
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      text += "\\\\";
    } else if (byte >= 32 && byte <= 126) {
      text += c;
    } else {
      text += "\\x";
      text += hex[byte >> 4];
      text += hex[byte & 0xF];
    }
  }
  return text + "'";
}

constexpr std::string_view seedExample = "--seed wants a time of day such as 12:34:56.78";

OptionError badSeed(std::string_view given) {
  if (given.empty()) return {std::string(seedExample)};
  return {std::string(seedExample) + ", not " + quoted(given)};
}

bool sameTime(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds &&
         a.hundredths == b.hundredths;
}

const OptionSpec* flagNamed(std::string_view argument) {
  for (const OptionSpec& option : optionTable) {
    if (option.flag == nullptr) continue;
    if (option.name == argument || (!option.shortName.empty() && option.shortName == argument))
      return &option;
  }
  return nullptr;
}

// Whether the argument is meant as an option; "--" itself has been taken before. Every
// short option is a flag of the table.
bool isOption(std::string_view argument) {
  return argument.starts_with("--") || flagNamed(argument) != nullptr;
}

// A time for --seed; given again, it must be the same time.
std::optional<OptionError> takeSeed(std::string_view time, Options& options) {
  const std::optional<TimeOfDay> parsed = parseTimeOfDay(time);
  if (!parsed) return badSeed(time);
  if (options.seed && !sameTime(*options.seed, *parsed))
    return OptionError{"--seed given twice with different times"};
  options.seed = parsed;
  return std::nullopt;
}

// Reads one option at `at` into `options` and moves `at` past it (and past the time of
// --seed).
std::optional<OptionError> readOption(std::span<const char* const> arguments, std::size_t& at,
                                      Options& options) {
  const std::string_view argument = arguments[at++];
  if (const OptionSpec* option = flagNamed(argument)) {
    options.*(option->flag) = true;
    return std::nullopt;
  }
  if (argument == seedOption) {
    if (at == arguments.size()) return badSeed({});
    return takeSeed(arguments[at++], options);
  }
  if (argument.starts_with(seedOption) && argument[seedOption.size()] == '=')
    return takeSeed(argument.substr(seedOption.size() + 1), options);
  return OptionError{"unknown option " + quoted(argument)};
}

// Help lines start in this column, after the option.
constexpr std::size_t helpColumn = 14;

}  // namespace

std::string optionsHelpText() {
  std::string text = "Options:\n";
  for (const OptionSpec& option : optionTable) {
    std::string spelled = "  ";
    if (!option.shortName.empty()) spelled.append(option.shortName).append(", ");
    spelled += option.name;
    if (!option.argument.empty()) {
      // --seed=TIME, --seed TIME
      spelled.append("=").append(option.argument).append(", ");
      spelled.append(option.name).append(" ").append(option.argument);
    }
    // An option too long for its column stands on a line of its own.
    if (spelled.size() + 2 > helpColumn) {
      (text += spelled) += '\n';
      spelled.clear();
    }
    spelled.resize(helpColumn, ' ');
    for (std::string_view line : option.help) {
      if (line.empty()) continue;
      (text += spelled).append(line) += '\n';
      spelled.assign(helpColumn, ' ');
    }
  }
  return text;
}

std::optional<TimeOfDay> parseTimeOfDay(std::string_view text) {
  // The hours take one digit when a colon follows it, else two.
  const std::size_t hourDigits = text.size() > 1 && text[1] == ':' ? 1 : 2;
  TimeOfDay time;
  if (hourDigits == 1) {
    if (!isDigit(text[0])) return std::nullopt;
    time.hours = text[0] - '0';
  } else {
    const std::optional<int> hours = twoDigits(text, 0);
    if (!hours) return std::nullopt;
    time.hours = *hours;
  }
  const std::size_t m = hourDigits + 1;  // where the minutes begin
  const std::size_t s = m + 3;           // where the seconds begin
  if (text.size() < s + 2 || text[hourDigits] != ':' || text[m + 2] != ':') return std::nullopt;
  const std::optional<int> minutes = twoDigits(text, m);
  const std::optional<int> seconds = twoDigits(text, s);
  if (!minutes || !seconds || time.hours > 23 || *minutes > 59 || *seconds > 60)
    return std::nullopt;
  time.minutes = *minutes;
  time.seconds = *seconds;
  const std::string_view rest = text.substr(s + 2);
  if (rest.empty()) return time;
  const std::optional<int> hundredths = twoDigits(rest, 1);
  if (rest.size() != 3 || rest[0] != '.' || !hundredths) return std::nullopt;
  time.hundredths = *hundredths;
  return time;
}

std::variant<CommandLine, OptionError> parseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  std::vector<const char*> countWords;
  std::size_t at = 0;
  while (at < arguments.size()) {
    const std::string_view argument = arguments[at];
    if (argument == endOfOptions) {
      countWords.insert(countWords.end(), arguments.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                        arguments.end());
      break;
    }
    if (!isOption(argument)) {
      countWords.push_back(arguments[at++]);
      continue;
    }
    if (auto error = readOption(arguments, at, line.options)) return *error;
  }
  if (line.options.csv && line.options.json)
    return OptionError{"--csv and --json cannot be given together"};
  line.countText = joinArguments(countWords);
  return line;
}

}  // namespace kestrivo
