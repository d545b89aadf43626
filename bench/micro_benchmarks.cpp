// Micro-benchmarks of what one report line costs, on the tool's own paths: rolling a gem,
// writing the numeric field, making a whole gem line with the memo, reading the count, and the
// whole loop into a discarding sink in both console modes.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/count_parser.h"
#include "driver/run.h"
#include "gems/gem_tables.h"
#include "gems/gem_walk.h"
#include "gems/random_source.h"
#include "gems/value_variation.h"
#include "platform/ansi_screen.h"
#include "platform/output_buffer.h"
#include "report/console.h"
#include "report/numeric_field.h"
#include "report/report_lines.h"

namespace kestrivo {
namespace {

// 12:34:56.78, the time of day the tests freeze too; any seed would do.
RandomSource seededSource() {
  RandomSource random;
  random.seed(secondsSinceMidnight(12, 34, 56, 78));
  return random;
}

// ---- one gem ---------------------------------------------------------------------------

void oneGem(benchmark::State& state) {
  RandomSource random = seededSource();
  for (auto _ : state) {
    Gem gem = selectGem(random);
    varyGemValue(gem, random);
    benchmark::DoNotOptimize(gem);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(oneGem);

// The same gems by the quick walk of the text report: draws side by side, no branch on
// the way a gem goes but for the gems it leaves to the rules.
void oneGemWalked(benchmark::State& state) {
  GemWalk walk(seededSource().state());
  for (auto _ : state) {
    const WalkedGem walked = walk.next();
    benchmark::DoNotOptimize(walked);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(oneGemWalked);

// ---- the numeric field -----------------------------------------------------------------

// Gem values come in a long sample: a short one repeated would let the branch predictor
// learn it, which a real run, whose values never repeat in order, does not allow.
constexpr std::size_t gemSampleSize = 1 << 16;
constexpr std::size_t totalSampleSize = 4096;
// The longest run that completes; its totals pass through all three forms of the field.
constexpr std::size_t longestRun = 16777215;

// Gem values as a run produces them: mostly the normal form, a few overflow after doublings.
const std::vector<float>& gemValues() {
  static const std::vector<float> values = [] {
    RandomSource random = seededSource();
    std::vector<float> v;
    for (std::size_t i = 0; i < gemSampleSize; ++i) {
      Gem gem = selectGem(random);
      varyGemValue(gem, random);
      v.push_back(gem.value);
    }
    return v;
  }();
  return values;
}

// Running totals sampled evenly over the longest run: they grow from the normal form
// through the short overflow into the exponential form.
const std::vector<float>& runningTotals() {
  static const std::vector<float> values = [] {
    RandomSource random = seededSource();
    std::vector<float> v;
    float total = 0.0f;
    for (std::size_t i = 1; i <= longestRun; ++i) {
      Gem gem = selectGem(random);
      varyGemValue(gem, random);
      total += gem.value;
      if (i % (longestRun / totalSampleSize) == 0 && v.size() < totalSampleSize) {
        v.push_back(total);
      }
    }
    return v;
  }();
  return values;
}

// Gem values and running totals alternating, as a report line and its running total would.
const std::vector<float>& mixedValues() {
  static const std::vector<float> values = [] {
    std::vector<float> v;
    for (std::size_t i = 0; i < gemSampleSize; ++i) {
      v.push_back(gemValues()[i]);
      v.push_back(runningTotals()[i % totalSampleSize]);
    }
    return v;
  }();
  return values;
}

// The field writer that the memo calls for a value it has not seen, and that the total
// line calls.
void writeField(benchmark::State& state, const std::vector<float>& (*values)()) {
  const std::vector<float>& sample = values();
  char field[maxFieldWidth(reportField)];
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (float value : sample) {
      bytes += writeNumericField(field, value, reportField);
      benchmark::DoNotOptimize(field);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sample.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK_CAPTURE(writeField, gemValues, gemValues);
BENCHMARK_CAPTURE(writeField, runningTotals, runningTotals);
BENCHMARK_CAPTURE(writeField, mixed, mixedValues);

// Whole gem lines made in place, as the report loop makes them: the field from the memo.
void gemLine(benchmark::State& state) {
  std::vector<Gem> gems;
  RandomSource random = seededSource();
  for (std::size_t i = 0; i < gemSampleSize; ++i) {
    Gem gem = selectGem(random);
    varyGemValue(gem, random);
    gems.push_back(gem);
  }
  char line[maxGemLineSize];
  ReportFieldMemo fields;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const Gem& gem : gems) {
      bytes += writeGemLine(line, fields.fieldOf(gem.value), gem.name);
      benchmark::DoNotOptimize(line);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(gems.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(gemLine);

// One value of each form, to see what each path costs on its own.
void writeFieldForm(benchmark::State& state, float value) {
  char field[maxFieldWidth(reportField)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(writeNumericField(field, value, reportField));
    benchmark::DoNotOptimize(field);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(writeFieldForm, normal, 12345.675f);
BENCHMARK_CAPTURE(writeFieldForm, shortOverflow, 2560000.0f);
BENCHMARK_CAPTURE(writeFieldForm, exponential, 1234567936.0f);

// ---- reading the count -----------------------------------------------------------------

constexpr std::array<std::string_view, 12> countTexts = {
    "16777215", "10",     "5.7",   "1E1",  "&HFFFF", "&O12",
    "1 2",      "40000&", "5,000", "1E39", "",       "  0.99999998",
};

void readCount(benchmark::State& state) {
  for (auto _ : state) {
    for (std::string_view text : countTexts) {
      CountResult count = parseCount(text);
      benchmark::DoNotOptimize(count);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(countTexts.size()));
}
BENCHMARK(readCount);

// ---- the whole loop --------------------------------------------------------------------

// Counts the bytes and drops them, so the loop's own cost shows without any system call.
class DiscardingSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { written += bytes.size(); }
  std::size_t written = 0;
};

// A terminal that takes control sequences, on standard output or not.
class QuietTerminal final : public Terminal {
 public:
  explicit QuietTerminal(bool onOutput) : onOutput_(onOutput) {}
  bool standardInputIsTerminal() override { return false; }
  bool standardOutputIsTerminal() override { return onOutput_; }
  bool takesControlSequences() override { return true; }
  ScreenSize screenSize() override { return {}; }
  void clearControllingTerminal() override {}
  void guardScreen() override {}
  ScreenNews takeScreenNews() override { return {}; }
  void waitForKey() override {}

 private:
  bool onOutput_;
};

class StoppedClock final : public Clock {
 public:
  TimeOfDay timeOfDay() override { return {12, 34, 56, 78}; }
};

// A whole run as the tool makes it, with no writer thread and no system call.
void wholeLoop(benchmark::State& state, ConsoleMode mode) {
  const std::string count = std::to_string(state.range(0));
  DiscardingSink sink;
  DiscardingSink errors;
  StoppedClock clock;
  QuietTerminal terminal(mode == ConsoleMode::Screen);
  OutputBuffer output(sink);
  AnsiScreen screen(output);
  Platform platform{clock, terminal, output, screen, errors};
  for (auto _ : state) runTool(count, clock.timeOfDay(), platform);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(sink.written));
}
BENCHMARK_CAPTURE(wholeLoop, stream, ConsoleMode::Stream)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeLoop, screen, ConsoleMode::Screen)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrivo

BENCHMARK_MAIN();
