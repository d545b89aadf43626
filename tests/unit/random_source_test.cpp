#include "gems/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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
  EXPECT_EQ(random.rollDie(100), 89);
}

TEST(RandomSource, UnseededStateAndFirstDraw) {
  RandomSource random;
  EXPECT_EQ(random.state(), 327680u);
  // (327680 * 16598013 + 12820163) mod 2^24, worked out by hand from the recurrence.
  const std::uint32_t expected =
      static_cast<std::uint32_t>((327680ull * 16598013ull + 12820163ull) % 16777216ull);
  EXPECT_EQ(random.draw(), static_cast<float>(expected) / 16777216.0f);
}

TEST(RandomSource, MidnightSeedsWithNegativeZero) {
  // -0.0 has only the sign bit set: the top word is 0x8000, the next 0.
  EXPECT_EQ(seedWord(0.0f), 0x8000);
}

// The 24-bit recurrence written out in 64-bit arithmetic, apart from the generator.
std::uint32_t nextState(std::uint32_t state) {
  return static_cast<std::uint32_t>((state * 16598013ull + 12820163ull) % 16777216ull);
}

TEST(RandomSource, DrawsFollowTheRecurrenceAndReturnTheStateOverTwoToThe24) {
  for (const std::uint32_t start : {0u, 1u, 327680u, 0xDEFF00u, 0xFFFFFFu}) {
    SCOPED_TRACE(start);
    RandomSource random(start);
    std::uint32_t expected = start;
    for (int i = 0; i < 1000; ++i) {
      expected = nextState(expected);
      const float u = random.draw();
      ASSERT_EQ(random.state(), expected);
      ASSERT_EQ(static_cast<double>(u), expected / 16777216.0);
    }
  }
}

TEST(RandomSource, ConstructorKeepsOnlyTheLow24Bits) {
  EXPECT_EQ(RandomSource(0x12345678u).state(), 0x345678u);
}

TEST(RandomSource, FullPeriodVisitsEveryStateOnce) {
  // Every state comes up exactly once per 2^24 draws: no short cycle, so every u of the
  // grid, 0 included and 1 - 2^-24 the largest, is a possible draw.
  std::vector<bool> seen(1u << 24);
  RandomSource random;
  float largest = 0.0f;
  for (std::uint32_t i = 0; i < (1u << 24); ++i) {
    const float u = random.draw();
    ASSERT_FALSE(seen[random.state()]) << "state repeated after " << i << " draws";
    seen[random.state()] = true;
    largest = std::max(largest, u);
  }
  EXPECT_EQ(random.state(), RandomSource::unseededState);
  EXPECT_EQ(largest, 1.0f - 0x1p-24f);
}

TEST(RandomSource, SecondsSinceMidnightRoundToSinglePrecision) {
  struct Case {
    int h, m, s, hundredths;
    float seconds;  // the exact quotient rounded to single precision, by hand
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0.0f},
      {6, 0, 0, 0, 21600.0f},
      {12, 34, 56, 78, 45296.78125f},    // 45296.78 lies 0.68 of a 2^-8 step above ...77734
      {23, 59, 59, 99, 86399.9921875f},  // 86399.99 rounds up to the next 2^-7 step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(secondsSinceMidnight(c.h, c.m, c.s, c.hundredths), c.seconds);
  }
}

TEST(RandomSource, SeedingSetsTheSeedWordTimes256AndDrawsNothing) {
  struct Case {
    float seconds;
    std::uint16_t word;  // top word of -seconds as a double XOR the next word
    int firstPercentile;
  };
  const Case cases[] = {
      {0.0f, 0x8000, 27},            // -0.0: sign bit only
      {21600.0f, 0xD8D5, 81},        // 06:00, 0xC0D5 1800 ...: 0xC0D5 ^ 0x1800
      {45296.78125f, 0xDEFF, 89},    // 12:34:56.78, 0xC0E6 1E19 ...
      {86399.9921875f, 0xD70A, 91},  // 23:59:59.99, 0xC0F5 17FF ...
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(seedWord(c.seconds), c.word);
    RandomSource random;
    random.draw();  // seeding replaces the whole state, whatever came before
    random.seed(c.seconds);
    EXPECT_EQ(random.state(), static_cast<std::uint32_t>(c.word) << 8);
    EXPECT_EQ(random.rollDie(100), c.firstPercentile);
  }
}

TEST(DieFace, SplitsTheGridOfDrawsEvenly) {
  // Over all 2^24 possible draws, face r of an n-sided die is shown by the draws
  // k / 2^24 with (r - 1) / n <= k / 2^24 < r / n: ceil(r 2^24 / n) - ceil((r - 1) 2^24 / n)
  // of them, and the faces come in order as k grows.
  for (const int sides : {100, 6, 5, 4}) {
    SCOPED_TRACE(sides);
    const auto ceilDiv = [sides](long long r) { return (r * (1LL << 24) + sides - 1) / sides; };
    int face = 1;
    long long firstOfFace = 0;
    for (long long k = 0; k < (1LL << 24); ++k) {
      const int roll = dieFace(static_cast<float>(k) * 0x1p-24f, sides);
      if (roll == face) continue;
      ASSERT_EQ(roll, face + 1) << "at k = " << k;
      ASSERT_EQ(k - firstOfFace, ceilDiv(face) - ceilDiv(face - 1)) << "face " << face;
      face = roll;
      firstOfFace = k;
    }
    EXPECT_EQ(face, sides);
    EXPECT_EQ((1LL << 24) - firstOfFace, ceilDiv(sides) - ceilDiv(sides - 1));
  }
}

TEST(RandomSource, RollDieInWholeNumbersIsTheDieFaceOfTheDrawForEveryState) {
  // The run's generator rolls in whole numbers; from every one of the 2^24 states it must
  // show the face that the rule of every die gives for the same draw, and step alike.
  for (const int sides : {4, 5, 6, 100}) {
    SCOPED_TRACE(sides);
    int mismatches = 0;
    for (std::uint32_t state = 0; state < (1u << 24) && mismatches < 5; ++state) {
      RandomSource rolled(state);
      RandomSource drawn(state);
      const int roll = rolled.rollDie(sides);
      const int expected = dieFace(drawn.draw(), sides);
      // The next state by the generator's rule, worked out apart from the class.
      const std::uint64_t next = (std::uint64_t{state} * 0xFD43FD + 0xC39EC3) % (1u << 24);
      if (roll != expected || rolled.state() != next || drawn.state() != next) {
        ++mismatches;
        ADD_FAILURE() << "state " << state << ": rolled " << roll << ", expected " << expected;
      }
    }
  }
}

}  // namespace
}  // namespace kestrivo
