#include "driver/run.h"

#include <array>

#include "driver/count_parser.h"
#include "gems/gem_tables.h"
#include "gems/value_variation.h"
#include "report/field_memo.h"
#include "report/picture.h"

namespace kestrivo {
namespace {

constexpr std::array<std::string_view, 8> usageText = {
    "Usage:  KESTRIVO n",
    "",
    "  n is the number of gems to roll-up.  Gems are selected from tables",
    "  found in the Forgotten Realms Adventures book by TSR for the AD&D",
    "  Role-Playing game.  A treasure generator may soon follow.  If you",
    "  have any comments or suggestions please let me know.  I can be",
    "  reached through the issue tracker of this tool's project, where",
    "  every comment, report and suggestion is welcome.",
};

// A single-precision counter stops at 2^24 (2^24 + 1 rounds back to it), so the loop
// could never pass a count this large.
constexpr float firstUnreachableCount = 16777216.0f;

// Where in the program the error was raised, as the report shows it.
std::string_view codeLocationOf(CountError error) {
  return error == CountError::Overflow ? "0A3C:01F6" : "0A3C:0212";
}

void writeErrorReport(CountError error, Console& console, Terminal& terminal) {
  std::string report = "\r\n";
  report += messageOf(error);
  report += " in module KESTRIVO at address ";
  report += codeLocationOf(error);
  report += "\r\n";
  console.writeRaw(report);
  if (terminal.standardInputIsTerminal() && terminal.standardOutputIsTerminal()) {
    console.writeRaw("\r\nHit any key to return to system");
    console.flush();
    terminal.waitForKey();
    console.writeRaw("\r\n");
  }
}

void writeUsageText(Console& console) {
  for (std::string_view line : usageText) console.writeLine(line);
}

void runCount(const CountResult& count, RandomSource& random, Console& console,
              Terminal& terminal) {
  if (const auto* error = std::get_if<CountError>(&count)) {
    writeErrorReport(*error, console, terminal);
    return;
  }
  const float n = std::get<float>(count);
  if (n < 1.0f) {
    writeUsageText(console);
  } else if (n >= firstUnreachableCount) {
    writeErrorReport(CountError::Overflow, console, terminal);
  } else {
    runGems(n, random, console);
  }
}

}  // namespace

std::string joinArguments(std::span<const char* const> arguments) {
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += ' ';
    text += arguments[i];
  }
  return text;
}

int runTool(std::string_view argumentText, Platform& platform) {
  const TimeOfDay time = platform.clock.timeOfDay();
  RandomSource random;
  random.seed(secondsSinceMidnight(time.hours, time.minutes, time.seconds, time.hundredths));

  Terminal& terminal = platform.terminal;
  const ConsoleMode mode = chooseConsoleMode(terminal);
  const ScreenSize size = mode == ConsoleMode::Screen ? terminal.screenSize() : ScreenSize{};
  Console console(mode, size, platform.output, platform.screen, terminal);
  try {
    console.clearScreen();
    runCount(parseCount(argumentText), random, console, terminal);
    console.finish();
    return 0;
  } catch (const WriteError& failure) {
    if (failure.readerGone()) return 0;
    try {
      platform.errors.write(std::string("kestrivo: write error: ") + failure.what() + "\n");
    } catch (const WriteError&) {
      // Standard error has failed too: the exit status is all that is left to tell.
    }
    return 1;
  }
}

void runGems(float count, RandomSource& random, Console& console) {
  float total = 0.0f;
  const float limit = count;
  ReportFieldMemo fields;
  for (float counter = 1.0f; counter <= limit; counter += 1.0f) {
    Gem gem = selectGem(random);
    varyGemValue(gem, random);
    total += gem.value;
    console.writeLineInPlace<LineText::capacity()>(
        [&](char* out) { return writeGemLine(out, gem, fields); });
  }
  console.writeLine(formatTotalLine(total));
}

}  // namespace kestrivo
