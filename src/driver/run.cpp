#include "driver/run.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "driver/count_parser.h"
#include "driver/gem_kind_lines.h"
#include "driver/run_texts.h"
#include "gems/gem_walk.h"
#include "platform/output_buffer.h"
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

void runCount(const CountPlan& plan, RandomSource& random, Console& console, Terminal& terminal) {
  if (const auto* error = std::get_if<CountError>(&plan)) {
    writeErrorReport(*error, console, terminal);
  } else if (const auto* gems = std::get_if<float>(&plan)) {
    runGems(*gems, random, console);
  } else {
    writeUsageText(console);
  }
}

// A report of this many gems fills a few dozen blocks of output: enough to give their
// writing a thread of its own.
constexpr float longReport = 16384.0f;
// From this many gems on, the fields of the few gems that the quick walk leaves to the
// rules come from a memo.
constexpr float memoizedReport = 1000.0f;

// How many gem lines a redirected report claims room for at once.
constexpr std::size_t linesPerClaim = OutputBuffer::maxClaim / (GemKindLine::room + 2);

// The line of a gem that the rules rolled, its field from the memo where there is one.
std::size_t writeRuledGemLine(char* line, const Gem& gem, ReportFieldMemo* fields) {
  const ReportFieldText field =
      fields ? fields->fieldOf(gem.value) : ReportFieldText::of(gem.value);
  return writeGemLine(line, field, gem.name);
}

struct QuickGems {
  char* end;          // past the last line
  std::size_t count;  // gems written
  float total;
  bool stoppedAtRare;  // the next gem is the rules' to roll
};

// Writes the lines of at most `most` next gems of the quick walk's kinds from `line` on,
// adding their values to `total`, and stops at a rare gem. It calls nothing, so that the
// compiler keeps the walk's state, the total and the cursor in registers.
[[gnu::always_inline]] inline QuickGems writeQuickGems(GemWalk& walk, char* line, std::size_t most,
                                                       float total) {
  for (std::size_t k = 0; k < most; ++k) {
    const std::uint16_t kind = walk.nextKind();
    if (kind == rareGemKind) return {line, k, total, true};
    total += gemOfKind(kind).value;
    line = Console::endStreamLine(line, writeGemKindLine(line, kind));
  }
  return {line, most, total, false};
}

bool isLong(const CountPlan& plan) {
  const auto* gems = std::get_if<float>(&plan);
  return gems != nullptr && *gems >= longReport;
}

// While it lives, the output's full blocks are written on a thread of their own, if the
// platform starts one; it is gone, and the output back on the run's thread, before the
// run reports a failed write.
class WriterThreadForRun {
 public:
  WriterThreadForRun(Platform& platform, bool wanted) : output_(platform.output) {
    if (wanted && platform.startBlockWriter) writer_ = platform.startBlockWriter();
    if (writer_) output_.handBlocksTo(*writer_);
  }
  ~WriterThreadForRun() {
    if (writer_) output_.stopHandingBlocks();
  }
  WriterThreadForRun(const WriterThreadForRun&) = delete;
  WriterThreadForRun& operator=(const WriterThreadForRun&) = delete;

 private:
  OutputBuffer& output_;
  std::unique_ptr<BlockHandOff> writer_;
};

}  // namespace

std::string joinArguments(std::span<const char* const> arguments) {
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += ' ';
    text += arguments[i];
  }
  return text;
}

int runTool(std::string_view argumentText, TimeOfDay seed, Platform& platform) {
  RandomSource random;
  random.seed(secondsSinceMidnight(seed.hours, seed.minutes, seed.seconds, seed.hundredths));

  Terminal& terminal = platform.terminal;
  const ConsoleMode mode = chooseConsoleMode(terminal);
  const ScreenSize size = mode == ConsoleMode::Screen ? terminal.screenSize() : ScreenSize{};
  Console console(mode, size, platform.output, platform.screen, terminal);
  return catchWriteError(
      [&] {
        console.clearScreen();
        const CountPlan plan = planFor(parseCount(argumentText));
        const WriterThreadForRun writer(platform, mode == ConsoleMode::Stream && isLong(plan));
        runCount(plan, random, console, terminal);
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
  assert(count < firstUnreachableCount);
  float total = 0.0f;
  float counter = 1.0f;
  const float limit = count;
  // The quick walk rolls exactly the gems of selectGem and varyGemValue. Each of its kinds
  // of gem always has the same line, which the compiler has made; only the rare gems that
  // the rules roll have lines made here. The memo of their fields lives on the heap and
  // only for a long report: a short one touches no page of it, not even to clear it.
  GemWalk walk(random.state());
  std::unique_ptr<ReportFieldMemo> fields;
  if (limit >= memoizedReport) fields = std::make_unique<ReportFieldMemo>();
  if (console.streams()) {
    while (counter <= limit) {
      // The gems of the quick walk's kinds are the inner loop; a rare gem ends the batch
      // early and is rolled after it. The counter counts whole gems below 2^24, where a
      // float holds every whole number, so a batch of k gems moves it on by exactly k,
      // and `limit - counter` is exact.
      const std::size_t left = static_cast<std::size_t>(limit - counter) + 1;
      char* const room = console.claimStreamLines(linesPerClaim, GemKindLine::room);
      const QuickGems quick = writeQuickGems(walk, room, std::min(left, linesPerClaim), total);
      char* line = quick.end;
      counter += static_cast<float>(quick.count);
      total = quick.total;
      if (quick.stoppedAtRare) {
        const Gem gem = walk.nextByTheRules().gem;
        total += gem.value;
        line = Console::endStreamLine(line, writeRuledGemLine(line, gem, fields.get()));
        counter += 1.0f;
      }
      console.commitStreamLines(room, line);
    }
  } else {
    for (; counter <= limit; counter += 1.0f) {
      const WalkedGem walked = walk.next();
      total += walked.gem.value;
      char* line = console.claimLine(GemKindLine::room);
      console.commitLine(walked.kind != rareGemKind
                             ? writeGemKindLine(line, walked.kind)
                             : writeRuledGemLine(line, walked.gem, fields.get()));
    }
  }
  random = RandomSource(walk.state());
  console.writeLine(formatTotalLine(total));
}

}  // namespace kestrivo
