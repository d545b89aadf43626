#include "gems/random_source.h"

#include <gtest/gtest.h>

namespace kestrivo {
namespace {

TEST(RandomSource, SeedWordOfAKnownTimeOfDay) {
  // 12:34:56.78 is 45296.78 s; the top two words of -45296.78 as a double XOR to 0xDEFF.
  EXPECT_EQ(seedWord(secondsSinceMidnight(12, 34, 56, 78)), 0xDEFF);
}

TEST(RandomSource, FirstPercentileRollAfterSeeding) {
  RandomSource random;
  random.seed(secondsSinceMidnight(12, 34, 56, 78));
  EXPECT_EQ(random.state(), 0xDEFFu << 8);
  EXPECT_EQ(rollDie(random, 100), 89);
}

TEST(RandomSource, UnseededStateAndFirstDraw) {
  RandomSource random;
  EXPECT_EQ(random.state(), 327680u);
  // (327680 * 16598013 + 12820163) mod 2^24, worked out by hand from the recurrence.
  const std::uint32_t expected = static_cast<std::uint32_t>(
      (327680ull * 16598013ull + 12820163ull) % 16777216ull);
  EXPECT_EQ(random.draw(), static_cast<float>(expected) / 16777216.0f);
}

TEST(RandomSource, MidnightSeedsWithNegativeZero) {
  // -0.0 has only the sign bit set: the top word is 0x8000, the next 0.
  EXPECT_EQ(seedWord(0.0f), 0x8000);
}

}  // namespace
}  // namespace kestrivo
