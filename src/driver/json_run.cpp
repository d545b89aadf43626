/*
 * Carries a JSON run from the seed to the exit status. runJson() seeds the generator and parses
 * the count, runCount() picks between the gems and an error document, and runGemsAsJson() rolls
 * each gem and reports it at once. One RandomSource passes through all three, so the order of its
 * draws decides the gems.
 */
#include "driver/json_run.h"

#include <optional>
#include <variant>

#include "driver/count_parser.h"
#include "driver/run_texts.h"
#include "gems/gem_tables.h"
#include "gems/value_variation.h"

namespace kestrivo {
namespace {

std::optional<JsonVariation> describe(const std::optional<AppliedVariation>& variation) {
  if (!variation) return std::nullopt;
  JsonVariation described{nameOf(variation->face), {}, variation->figure};
  switch (variation->face) {
    case VariationFace::StepUp:
    case VariationFace::StepDown: described.figureName = "steps"; break;
    case VariationFace::RaiseTenths:
    case VariationFace::LowerTenths: described.figureName = "tenths"; break;
    case VariationFace::Double:
    case VariationFace::Halve: break;
  }
  return described;
}

// The plan holds an error, a number of gems, or neither; the last case is answered with the first
// line of the usage text.
void runCount(const CountPlan& plan, const JsonSeed& seed, RandomSource& random,
              JsonReport& report) {
  if (const auto* error = std::get_if<CountError>(&plan)) {
    report.error(seed, *error == CountError::Overflow ? "Overflow" : "TypeMismatch",
                 errorReportLine(*error));
  } else if (const auto* gems = std::get_if<float>(&plan)) {
    report.begin(seed, static_cast<std::uint32_t>(*gems));
    runGemsAsJson(*gems, random, report);
  } else {
    report.error(seed, "Usage", usageText.front());
  }
}

}  // namespace

int runJson(std::string_view countText, TimeOfDay time, Platform& platform) {
  const float seconds =
      secondsSinceMidnight(time.hours, time.minutes, time.seconds, time.hundredths);
  RandomSource random;
  random.seed(seconds);
  // Made from the same seconds as the generator's seed, so the document names the seed that its
  // gems came from.
  const JsonSeed seed{time, seedWord(seconds)};
  return catchWriteError(
      [&] {
        JsonReport report(platform.output);
        runCount(planFor(parseCount(countText)), seed, random, report);
        // Flushed inside the guarded call, so that a write that fails only now still becomes an
        // exit status.
        platform.output.flush();
        return 0;
      },
      [&](const WriteError& failure) { return reportWriteError(failure, platform.errors); });
}

void runGemsAsJson(float count, RandomSource& random, JsonReport& report) {
  float total = 0.0f;
  const float limit = count;
  // A float counts exactly up to 2^24, where adding 1 no longer changes it; a limit that high
  // would never be passed.
  for (float counter = 1.0f; counter <= limit; counter += 1.0f) {
    const GemSelection selected = selectGemWithCategory(random);
    // A copy to vary: selected.gem keeps the base value, which the report shows beside the varied
    // one.
    Gem gem = selected.gem;
    // Drawn after the selection and before the next gem; another order would give other gems for
    // the same seed.
    const std::optional<AppliedVariation> variation = varyGemValue(gem, random);
    total += gem.value;
    report.gem(JsonGem{gem.name, nameOf(selected.category), selected.gem.value, gem.value,
                       describe(variation)});
  }
  report.end(total);
}

}  // namespace kestrivo
