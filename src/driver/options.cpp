#include "driver/options.h"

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

OptionError givenTwice(std::string_view option) { return {std::string(option) + " given twice"}; }

const OptionSpec* flagNamed(std::string_view argument) {
  for (const OptionSpec& option : optionTable)
    if (option.flag != nullptr && option.name == argument) return &option;
  return nullptr;
}

// Reads the options into `options`; gives the index of the first argument of the count.
std::variant<std::size_t, OptionError> readOptions(std::span<const char* const> arguments,
                                                   Options& options) {
  std::size_t at = 0;
  while (at < arguments.size()) {
    const std::string_view argument = arguments[at];
    if (!argument.starts_with("--")) return at;
    ++at;
    if (argument == endOfOptions) return at;
    if (const OptionSpec* option = flagNamed(argument)) {
      bool& flag = options.*(option->flag);
      if (flag) return givenTwice(argument);
      flag = true;
      continue;
    }
    std::string_view time;
    if (argument == seedOption) {
      if (at == arguments.size()) return badSeed({});
      time = arguments[at++];
    } else if (argument.starts_with(seedOption) && argument[seedOption.size()] == '=') {
      time = argument.substr(seedOption.size() + 1);
    } else {
      return OptionError{"unknown option " + quoted(argument)};
    }
    if (options.seed) return givenTwice(seedOption);
    options.seed = parseTimeOfDay(time);
    if (!options.seed) return badSeed(time);
  }
  return at;
}

// Help lines start in this column, after the option.
constexpr std::size_t helpColumn = 14;

}  // namespace

std::string optionsHelpText() {
  std::string text = "\nOptions, given before n:\n";
  for (const OptionSpec& option : optionTable) {
    std::string spelled = "  ";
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
  if (!minutes || !seconds || time.hours > 23 || *minutes > 59 || *seconds > 59)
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
  const auto read = readOptions(arguments, line.options);
  if (const auto* error = std::get_if<OptionError>(&read)) return *error;
  line.countText = joinArguments(arguments.subspan(std::get<std::size_t>(read)));
  return line;
}

}  // namespace kestrivo
