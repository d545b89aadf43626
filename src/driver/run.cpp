#include "driver/run.h"

#include "driver/count_parser.h"
#include "driver/run_texts.h"
#include "gems/gem_tables.h"
#include "gems/value_variation.h"
#include "report/report_lines.h"

namespace kestrivo {
namespace {

void writeErrorReport(CountError error, Console& console, Terminal& terminal) {
  console.writeRaw("\r\n" + errorReportLine(error) + "\r\n");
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
  return catchWriteError(
      [&] {
        console.clearScreen();
        runCount(parseCount(argumentText), random, console, terminal);
        console.finish();
        return 0;
      },
      [&](const WriteError& failure) { return reportWriteError(failure, platform.errors); });
}

int reportWriteError(const WriteError& failure, ByteSink& errors) {
  if (failure.readerGone()) return 0;
  // When standard error has failed too, the exit status is all that is left to tell.
  return catchWriteError(
      [&] {
        errors.write(writeFailureReport(failure));
        return 1;
      },
      [](const WriteError&) { return 1; });
}

void runGems(float count, RandomSource& random, Console& console) {
  float total = 0.0f;
  const float limit = count;
  ReportFieldMemo fields;
  for (float counter = 1.0f; counter <= limit; counter += 1.0f) {
    Gem gem = selectGem(random);
    varyGemValue(gem, random);
    total += gem.value;
    char* line = console.claimLine(maxGemLineSize);
    console.commitLine(writeGemLine(line, fields.fieldOf(gem.value), gem.name));
  }
  console.writeLine(formatTotalLine(total));
}

}  // namespace kestrivo
