// Rolls a few million gems through the library from fixed seeds and checks that the
// categories, the entries of every table and the variations come up with their chances.
// The seeds are fixed, so the outcome is deterministic; the bound is a few standard
// deviations of the statistic, loose enough for the generator's correlations and tight
// enough that any one range off by one fails (shown by the Sensitivity tests below).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "gems/gem_tables.h"
#include "gems/random_source.h"
#include "gems/value_variation.h"
#include "reference/expected_gem_tables.h"

namespace kestrivo {
namespace {

using expected::Drawn;
using expected::ExpectedCategory;
using expected::ExpectedEntry;

constexpr std::size_t categoryCount = expected::categories.size();

// Counts the draws, so a test can tell the selection's draws from the variation's.
struct CountingSource {
  RandomSource random;
  std::size_t draws = 0;
  float draw() {
    ++draws;
    return random.draw();
  }
  int rollDie(int sides) {
    ++draws;
    return random.rollDie(sides);
  }
};

// Variations by the number of draws they took: 1 (roll 34 to 100), 2 (faces 2, 5),
// 3 (faces 3, 4, and faces 1, 6 with one step), 4 or more (a chain of two steps or more).
constexpr std::size_t drawBins = 4;

struct Tally {
  std::size_t gems = 0;
  std::array<std::size_t, categoryCount> perCategory{};
  std::array<std::vector<std::size_t>, categoryCount> perEntry;
  std::size_t varied = 0;
  std::array<std::size_t, drawBins> variationDraws{};
  std::size_t wrongSelections = 0;  // name, value or draws unlike the expected tables
};

struct Where {
  std::size_t category;
  std::size_t entry;
};

std::unordered_map<std::string_view, Where> expectedIndex() {
  std::unordered_map<std::string_view, Where> index;
  for (std::size_t c = 0; c < categoryCount; ++c)
    for (std::size_t e = 0; e < expected::categories[c].table.size(); ++e)
      index.emplace(expected::categories[c].table[e].name, Where{c, e});
  return index;
}

// What selection must have given for this entry, and in how many draws.
bool selectionIsRight(const ExpectedCategory& category, const ExpectedEntry& entry, float value,
                      std::size_t draws) {
  switch (entry.drawn) {
    case Drawn::No:
      return draws == 2 && value == (category.baseValue != 0.0f ? category.baseValue : entry.value);
    case Drawn::OneToFive:
      return draws == 3 && value >= 1.0f && value <= 5.0f && value == std::floor(value);
    case Drawn::TenOrTwentyFive: return draws == 3 && (value == 10.0f || value == 25.0f);
  }
  return false;
}

Tally rollGems() {
  // Two times of day whose runs of 2,000,000 gems (about 7.2 million draws each) do not
  // overlap on the generator's cycle of 2^24 states: their seed states lie 0.87 and 9.63
  // million draws after the unseeded state.
  const float seeds[] = {secondsSinceMidnight(23, 59, 59, 99), secondsSinceMidnight(21, 0, 0, 0)};
  constexpr std::size_t gemsPerSeed = 2'000'000;

  const std::unordered_map<std::string_view, Where> index = expectedIndex();
  Tally tally;
  for (std::size_t c = 0; c < categoryCount; ++c)
    tally.perEntry[c].assign(expected::categories[c].table.size(), 0);

  for (const float seed : seeds) {
    CountingSource source;
    source.random.seed(seed);
    for (std::size_t i = 0; i < gemsPerSeed; ++i) {
      const std::size_t start = source.draws;
      Gem gem = selectGem(source);
      const std::size_t selectionDraws = source.draws - start;
      const float selected = gem.value;
      varyGemValue(gem, source);
      const std::size_t variationDraws = source.draws - start - selectionDraws;

      ++tally.gems;
      const auto found = index.find(gem.name);
      if (found == index.end()) {
        ++tally.wrongSelections;
        continue;
      }
      const auto [c, e] = found->second;
      ++tally.perCategory[c];
      ++tally.perEntry[c][e];
      if (!selectionIsRight(expected::categories[c], expected::categories[c].table[e], selected,
                            selectionDraws))
        ++tally.wrongSelections;
      // Every face changes a value above 0, so a changed value is a varied one.
      if (gem.value != selected) ++tally.varied;
      ++tally.variationDraws[std::min(variationDraws, drawBins) - 1];
    }
  }
  return tally;
}

const Tally& tally() {
  static const Tally rolled = rollGems();
  return rolled;
}

// Pearson's statistic of the counts against the chances.
template <typename Counts>
double chiSquare(const Counts& counts, const std::vector<double>& chances) {
  double total = 0.0;
  for (const std::size_t n : counts) total += static_cast<double>(n);
  double statistic = 0.0;
  for (std::size_t i = 0; i < chances.size(); ++i) {
    const double expectedCount = total * chances[i];
    const double difference = static_cast<double>(counts[i]) - expectedCount;
    statistic += difference * difference / expectedCount;
  }
  return statistic;
}

// The statistic has mean df and standard deviation sqrt(2 df) for df = cells - 1; five
// standard deviations above the mean.
double bound(std::size_t cells) {
  const auto df = static_cast<double>(cells - 1);
  return df + 5.0 * std::sqrt(2.0 * df);
}

// Chances of the category rolls, or of one table's entries, from inclusive upper bounds
// of ranges that tile 1 to 100.
std::vector<double> chancesOfRanges(const std::vector<int>& highs) {
  std::vector<double> chances;
  int low = 1;
  for (const int high : highs) {
    chances.push_back((high - low + 1) / 100.0);
    low = high + 1;
  }
  return chances;
}

std::vector<int> categoryHighs() {
  std::vector<int> highs;
  highs.reserve(std::size(expected::categories));
  for (const ExpectedCategory& c : expected::categories) highs.push_back(c.high);
  return highs;
}

std::vector<int> tableHighs(const ExpectedCategory& category) {
  std::vector<int> highs;
  for (const ExpectedEntry& e : category.table) highs.push_back(e.high);
  return highs;
}

// Shares of the variation-draw bins when the variation roll varies `inHundred` of 100.
std::vector<double> variationDrawChances(int inHundred) {
  const double p = inHundred / 100.0;
  const double face = 1.0 / 6.0;
  const double oneStepThenStop = face * 5.0 / 6.0;  // faces 1 and 6: one step, no repeat
  return {1.0 - p, p * 2.0 * face, p * (2.0 * face + 2.0 * oneStepThenStop), p * 2.0 * face / 6.0};
}

TEST(GemStatistics, EverySelectionMatchesTheTables) { EXPECT_EQ(tally().wrongSelections, 0u); }

TEST(GemStatistics, CategorySharesFollowTheCategoryRanges) {
  const double statistic = chiSquare(tally().perCategory, chancesOfRanges(categoryHighs()));
  EXPECT_LT(statistic, bound(categoryCount));
}

TEST(GemStatistics, EntrySharesFollowTheTableRanges) {
  for (std::size_t c = 0; c < categoryCount; ++c) {
    const ExpectedCategory& category = expected::categories[c];
    SCOPED_TRACE(std::string(category.label));
    const double statistic = chiSquare(tally().perEntry[c], chancesOfRanges(tableHighs(category)));
    EXPECT_LT(statistic, bound(category.table.size()));
  }
}

TEST(GemStatistics, ThirtyThreeInAHundredAreVaried) {
  const auto n = static_cast<double>(tally().gems);
  const double deviations =
      (static_cast<double>(tally().varied) - n * 0.33) / std::sqrt(n * 0.33 * 0.67);
  EXPECT_LT(std::abs(deviations), 5.0);
}

TEST(GemStatistics, VariationsTakeTheirNumbersOfDraws) {
  const double statistic = chiSquare(tally().variationDraws, variationDrawChances(33));
  EXPECT_LT(statistic, bound(drawBins));
}

// The same counts measured against tables with one range off by one must fail the bound:
// this is what the checks above would see if the tool's tables had such a fault.
std::vector<std::vector<int>> everyBoundaryShiftedByOne(const std::vector<int>& highs) {
  std::vector<std::vector<int>> shifted;
  for (std::size_t i = 0; i + 1 < highs.size(); ++i) {
    const int low = i == 0 ? 1 : highs[i - 1] + 1;
    for (const int by : {-1, 1}) {
      std::vector<int> wrong = highs;
      wrong[i] += by;
      // Keep every range at least one roll wide.
      if (wrong[i] >= low && wrong[i] < highs[i + 1]) shifted.push_back(wrong);
    }
  }
  return shifted;
}

TEST(GemStatisticsSensitivity, AnyCategoryBoundaryOffByOneFails) {
  for (const std::vector<int>& wrong : everyBoundaryShiftedByOne(categoryHighs())) {
    const double statistic = chiSquare(tally().perCategory, chancesOfRanges(wrong));
    EXPECT_GT(statistic, bound(categoryCount));
  }
}

TEST(GemStatisticsSensitivity, AnyTableBoundaryOffByOneFails) {
  for (std::size_t c = 0; c < categoryCount; ++c) {
    const ExpectedCategory& category = expected::categories[c];
    SCOPED_TRACE(std::string(category.label));
    double weakest = HUGE_VAL;
    for (const std::vector<int>& wrong : everyBoundaryShiftedByOne(tableHighs(category)))
      weakest = std::min(weakest, chiSquare(tally().perEntry[c], chancesOfRanges(wrong)));
    EXPECT_GT(weakest, bound(category.table.size()));
  }
}

TEST(GemStatisticsSensitivity, AVariationChanceOfThirtyTwoOrThirtyFourFails) {
  const auto n = static_cast<double>(tally().gems);
  for (const double chance : {0.32, 0.34}) {
    const double deviations =
        (static_cast<double>(tally().varied) - n * chance) / std::sqrt(n * chance * (1.0 - chance));
    EXPECT_GT(std::abs(deviations), 5.0);
    const double statistic =
        chiSquare(tally().variationDraws,
                  variationDrawChances(static_cast<int>(std::lround(chance * 100.0))));
    EXPECT_GT(statistic, bound(drawBins));
  }
}

}  // namespace
}  // namespace kestrivo
