#include "driver/run.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <variant>

#include "driver/count_parser.h"
#include "driver/hoard_writers.h"
#include "driver/report_writers.h"
#include "driver/run_texts.h"
#include "gems/gem_walk.h"
#include "platform/output_buffer.h"

namespace kestrivo {
namespace {

// A report of this many gems fills a few dozen blocks of output: enough to give their
// writing a thread of its own.
constexpr float longReport = 16384.0f;

// The loop over the gems, the same for every writer, and then the total. The quick walk
// rolls exactly the gems of selectGem and varyGemValue; the gems of its kinds are the
// inner loop, and a gem that it leaves to the rules ends its batch early. The counter
// counts whole gems below 2^24, where a float holds every whole number, so a batch of k
// gems moves it on by exactly k, and `limit - counter` is exact.
template <class Writer>
void rollGems(float count, GemWalk walk, Writer& writer) {
  assert(count < firstUnreachableCount);
  float total = 0.0f;
  float counter = 1.0f;
  const float limit = count;
  while (counter <= limit) {
    const std::size_t left = static_cast<std::size_t>(limit - counter) + 1;
    const std::size_t most = std::min(left, Writer::gemsPerBatch);
    typename Writer::Batch batch = writer.beginBatch();
    // This loop calls nothing, for the text report, so that the walk's state, the total
    // and the cursor stay in registers.
    std::size_t quick = 0;
    for (; quick < most; ++quick) {
      const std::uint16_t kind = walk.nextKind();
      if (kind == kindLeftToTheRules) break;
      total += gemOfKind(kind).value;
      writer.put(batch, kind);
    }
    counter += static_cast<float>(quick);
    if (quick < most) {
      const RolledGem rolled = walk.nextByTheRules();
      total += rolled.gem.value;
      writer.put(batch, rolled);
      counter += 1.0f;
    }
    writer.endBatch(batch);
  }
  writer.total(total);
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

// The run's one shape, whatever the report: the count becomes a plan, and the writer
// writes what the plan asks for.
template <class Writer>
int runReport(std::string_view countText, const RandomSource& random, Writer& writer,
              Platform& platform) {
  writer.open();
  const CountPlan plan = planFor(parseCount(countText));
  const WriterThreadForRun thread(platform, Writer::threadsLongReports && isLong(plan));
  if (const auto* error = std::get_if<CountError>(&plan)) {
    writer.countError(*error);
  } else if (const auto* gems = std::get_if<float>(&plan)) {
    writer.beginGems(*gems);
    rollGems(*gems, GemWalk(random.state()), writer);
  } else {
    writer.usage();
  }
  writer.close();
  if constexpr (requires { writer.status(); }) return writer.status();
  return 0;
}

// The text report, on the console in the mode that the terminal asks for.
int runText(std::string_view countText, const RandomSource& random, bool summary,
            Platform& platform) {
  Terminal& terminal = platform.terminal;
  const ConsoleMode mode = chooseConsoleMode(terminal);
  const ScreenSize size = mode == ConsoleMode::Screen ? terminal.screenSize() : ScreenSize{};
  Console console(mode, size, platform.output, platform.screen, terminal);
  if (summary) {
    SummaryTextWriter writer(console, terminal);
    return runReport(countText, random, writer, platform);
  }
  if (console.streams()) {
    StreamTextWriter writer(console, terminal);
    return runReport(countText, random, writer, platform);
  }
  ScreenTextWriter writer(console, terminal);
  return runReport(countText, random, writer, platform);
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

int runTool(std::string_view countText, TimeOfDay seed, Platform& platform, ReportChoice report) {
  const float seconds =
      secondsSinceMidnight(seed.hours, seed.minutes, seed.seconds, seed.hundredths);
  RandomSource random;
  random.seed(seconds);
  const JsonSeed jsonSeed{seed, seedWord(seconds)};
  OutputBuffer& output = platform.output;
  const auto run = [&](auto&& writer) { return runReport(countText, random, writer, platform); };
  return catchWriteError(
      [&] {
        switch (report.format) {
          case ReportFormat::Text: return runText(countText, random, report.summary, platform);
          case ReportFormat::Json:
            return report.summary ? run(JsonSummaryWriter(output, jsonSeed))
                                  : run(JsonWriter(output, jsonSeed));
          case ReportFormat::Csv:
            return report.summary ? run(CsvSummaryWriter(output, platform.errors))
                                  : run(CsvWriter(output, platform.errors));
        }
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

}  // namespace kestrivo
