// The quick walk against the rules themselves: from every one of the generator's 2^24
// states, the gem that selectGem and varyGemValue make, how it came about (category, base
// value, variation), and the state they leave.

#include "gems/gem_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "gems/gem_tables.h"
#include "gems/value_variation.h"

namespace kestrivo {
namespace {

constexpr std::uint32_t stateCount = 1u << 24;

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(GemWalk, MakesTheGemOfTheRulesFromEveryState) {
  int mismatches = 0;
  std::uint32_t statesLeftToTheRules = 0;
  // The report reuses the line of a kind, so a kind must stand for one name and value.
  std::array<std::optional<Gem>, gemKindCount> firstGemOfKind{};
  for (std::uint32_t state = 0; state < stateCount && mismatches < 5; ++state) {
    RandomSource source(state);
    const GemSelection selected = selectGemWithCategory(source);
    Gem expected = selected.gem;
    const std::optional<AppliedVariation> variation = varyGemValue(expected, source);

    GemWalk walk(state);
    const WalkedGem walked = walk.next();
    // How the gem came about, as a report that shows it reads it from the walk.
    GemWalk described(state);
    const std::uint16_t kind = described.nextKind();
    const RolledGem rolled =
        kind == kindLeftToTheRules ? described.nextByTheRules() : rolledGemOfKind(kind);
    if (rolled.category != selected.category ||
        bitsOf(rolled.baseValue) != bitsOf(selected.gem.value) || rolled.variation != variation ||
        rolled.gem.name != expected.name || bitsOf(rolled.gem.value) != bitsOf(expected.value)) {
      ++mismatches;
      ADD_FAILURE() << "state " << state << ": the walk tells " << nameOf(rolled.category)
                    << ", base " << rolled.baseValue << " of " << rolled.gem.name
                    << "; the rules give " << nameOf(selected.category) << ", base "
                    << selected.gem.value << " of " << expected.name;
    }
    if (walked.gem.name != expected.name || bitsOf(walked.gem.value) != bitsOf(expected.value) ||
        walk.state() != source.state()) {
      ++mismatches;
      ADD_FAILURE() << "state " << state << ": walked " << walked.gem.name << " at "
                    << walked.gem.value << ", next " << walk.state() << "; the rules give "
                    << expected.name << " at " << expected.value << ", next " << source.state();
    }
    if (walked.kind == kindLeftToTheRules) {
      ++statesLeftToTheRules;
      continue;
    }
    ASSERT_LT(walked.kind, gemKindCount);
    std::optional<Gem>& seen = firstGemOfKind[walked.kind];
    if (!seen) {
      seen = walked.gem;
    } else if (seen->name != walked.gem.name || bitsOf(seen->value) != bitsOf(walked.gem.value)) {
      ++mismatches;
      ADD_FAILURE() << "kind " << walked.kind << " stands for " << seen->name << " at "
                    << seen->value << " and for " << walked.gem.name << " at " << walked.gem.value;
    }
  }
  // The rules' own path is for steps repeated twice, about 0.3 % of gems; more would mean
  // that the tables have lost their grip on the other gems, even the unusual ones: a third
  // selection draw (0.7 %) or a step chain that repeats once (1.5 %).
  EXPECT_LT(statesLeftToTheRules, stateCount / 200);
}

TEST(GemWalk, ContinuesFromTheStateItLeaves) {
  // A walk of many gems stays in step with the generator of the rules.
  constexpr std::uint32_t start = 0xDEFF00;
  RandomSource source(start);
  GemWalk walk(start);
  for (int i = 0; i < 100000; ++i) {
    Gem expected = selectGem(source);
    varyGemValue(expected, source);
    const WalkedGem walked = walk.next();
    ASSERT_EQ(walked.gem.name, expected.name) << "gem " << i;
    ASSERT_EQ(bitsOf(walked.gem.value), bitsOf(expected.value)) << "gem " << i;
    ASSERT_EQ(walk.state(), source.state()) << "gem " << i;
  }
}

}  // namespace
}  // namespace kestrivo
