/*
 * Checks how a gem's value varies, from single ladder steps to whole variations driven by scripted
 * dice. Each table row lists the rolls; these become raw draws that varyGemValue takes in order,
 * and the new value, the number of draws taken and the reported variation are compared with the
 * row. Scaling by tenths is also swept over many floats against a separate exact reference, which
 * is first pinned to hand-worked results. The comparisons are exact, without a tolerance, so an
 * error in the last bit fails a test.
 */
#include "gems/value_variation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fakes/scripted_draws.h"
#include "reference/exact_tenths.h"

namespace kestrivo {
namespace {

using fakes::Roll;
using fakes::ScriptedDraws;
using enum VariationFace;
using reference::exactTenths;

// Names a float by its bit pattern, so that an expected value is fixed to the last bit. 0x3F666666
// and 0x3F666667 are neighbours that both print as 0.9 at the default precision.
float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// A value on a rung moves to the next rung, and any other value doubles. So 45 gives 90 and does
// not stop at 50, and 4000 gives 8000 and does not stop at 5000.
TEST(Ladder, OneStepUp) {
  const std::pair<float, float> steps[] = {
      {10.0f, 50.0f},
      {50.0f, 100.0f},
      {100.0f, 500.0f},
      {500.0f, 1000.0f},
      {1000.0f, 5000.0f},
      {5000.0f, 10000.0f},  // the top rung doubles
      {10000.0f, 20000.0f},
      {45.0f, 90.0f},
      {4000.0f, 8000.0f},
      {25.0f, 50.0f},
      {5.0f, 10.0f},  // off the ladder below it, doubling lands on the bottom
                      // rung
      {0.7f, 1.4f},
  };
  // The trace adds the starting value to a failure. Exact equality holds even for 0.7, because
  // doubling a float changes only its exponent.
  for (const auto& [before, after] : steps) {
    SCOPED_TRACE(before);
    EXPECT_EQ(stepUp(before), after);
  }
}

// The mirror of the upward table: a rung moves to the one below, and any other value halves. 4000
// gives 2000 although 1000 is the next rung but one below it, while 1000 itself drops to 500.
TEST(Ladder, OneStepDown) {
  const std::pair<float, float> steps[] = {
      {5000.0f, 1000.0f}, {1000.0f, 500.0f},  {500.0f, 100.0f},
      {100.0f, 50.0f},    {50.0f, 10.0f},     {10.0f, 5.0f},  // the bottom rung halves
      {20.0f, 10.0f},     {4000.0f, 2000.0f}, {10000.0f, 5000.0f},
      {0.5f, 0.25f},      {200.0f, 100.0f},  // halving lands on a rung: one step, not two
  };
  for (const auto& [before, after] : steps) {
    SCOPED_TRACE(before);
    EXPECT_EQ(stepDown(before), after);
  }
}

TEST(Ladder, OnlyExactRungsAreOnTheLadder) {
  // The neighbours of a rung are off the ladder and simply double or halve.
  for (const float rung : {10.0f, 50.0f, 100.0f, 500.0f, 1000.0f, 5000.0f}) {
    // The second argument of nextafter only sets the direction, so these are the closest floats
    // below and above the rung. A ladder lookup with a tolerance would fail here: the float just
    // above 100 must give about 200, not 500.
    for (const float near : {std::nextafter(rung, 0.0f), std::nextafter(rung, 1e9f)}) {
      SCOPED_TRACE(near);
      EXPECT_EQ(stepUp(near), near * 2.0f);
      EXPECT_EQ(stepDown(near), near / 2.0f);
    }
  }
}

// One row of the table below. The rolls serve twice: as the script to play and, by their number,
// as the count of draws the variation must take.
struct VariationCase {
  std::string label;
  float before;
  std::vector<Roll> rolls;  // every roll the variation should take, in order
  float after;
  // Empty when the percentile roll leaves the value alone, which differs from a variation that was
  // made.
  std::optional<AppliedVariation> made;  // what the variation should report
};

// Lets the test framework show a row by its label; without a printer it would fall back to dumping
// the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const VariationCase& c) { return out << c.label; }

}  // namespace

// For readable failures of the reported variation.
void PrintTo(const AppliedVariation& made, std::ostream* out) {
  *out << nameOf(made.face) << " " << made.amount;
}

namespace {

class Variation : public testing::TestWithParam<VariationCase> {};

TEST_P(Variation, GivesTheValueAndTakesExactlyTheRolls) {
  const VariationCase& c = GetParam();
  std::vector<float> draws;
  // The script holds raw draws, not die faces, so each roll is turned into a draw that makes a die
  // of that many sides show that face.
  for (const Roll& roll : c.rolls) draws.push_back(fakes::drawForRoll(roll.sides, roll.shows));
  ScriptedDraws scripted(draws);
  Gem gem{"Jasper", c.before};
  const std::optional<AppliedVariation> made = varyGemValue(gem, scripted);
  // Comparing bits is stricter than comparing floats: it would also tell 0 from -0.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(gem.value), std::bit_cast<std::uint32_t>(c.after))
      << gem.value << " instead of " << c.after;
  // Catches a draw too many or too few even when the value comes out right, such as a repeat roll
  // that is skipped after a step.
  EXPECT_EQ(scripted.taken(), c.rolls.size());
  EXPECT_EQ(gem.name, "Jasper");
  EXPECT_EQ(made, c.made);
}

// The percentile die comes first and decides whether the value varies. A d6 then picks the face,
// and a further d6 gives the tenths to raise by or decides on another step. Only lowering uses a
// d4, so the multiplier never falls below 6 tenths.
constexpr Roll percentile(int shows) { return {100, shows}; }
constexpr Roll d6(int shows) { return {6, shows}; }
constexpr Roll d4(int shows) { return {4, shows}; }

// A percentile roll up to 33 varies the value; the next d6 picks the face, from 1 for StepUp to 6
// for StepDown. A step repeats while the following d6 shows that same face, and the roll that ends
// the run is taken too. In "step down three times" the rolls 7, 6, 6, 6, 1 take 50 to 10, 5 and
// 2.5. The reported amount is the number of steps, or the whole multiplier in tenths: raising 50
// by 3 tenths reports 13 and gives 50 * 13 / 10 = 65.
INSTANTIATE_TEST_SUITE_P(
    Faces, Variation,
    testing::Values(
        VariationCase{"roll 34 leaves it", 50.0f, {percentile(34)}, 50.0f, std::nullopt},
        VariationCase{"roll 100 leaves it", 0.7f, {percentile(100)}, 0.7f, std::nullopt},
        VariationCase{
            "roll 33 varies", 10.0f, {percentile(33), d6(2)}, 20.0f, AppliedVariation{Double}},
        VariationCase{
            "roll 1 varies", 0.5f, {percentile(1), d6(5)}, 0.25f, AppliedVariation{Halve}},
        VariationCase{"double 10", 10.0f, {percentile(7), d6(2)}, 20.0f, AppliedVariation{Double}},
        VariationCase{"halve 0.5", 0.5f, {percentile(7), d6(5)}, 0.25f, AppliedVariation{Halve}},
        VariationCase{"halve 5", 5.0f, {percentile(7), d6(5)}, 2.5f, AppliedVariation{Halve}},
        VariationCase{"halve 10 is not a step down",
                      10.0f,
                      {percentile(7), d6(5)},
                      5.0f,
                      AppliedVariation{Halve}},
        VariationCase{"step up once",
                      100.0f,
                      {percentile(7), d6(1), d6(4)},
                      500.0f,
                      AppliedVariation{StepUp, 1}},
        VariationCase{"step up twice",
                      100.0f,
                      {percentile(7), d6(1), d6(1), d6(4)},
                      1000.0f,
                      AppliedVariation{StepUp, 2}},
        VariationCase{"step up from 5000 doubles",
                      5000.0f,
                      {percentile(7), d6(1), d6(6)},
                      10000.0f,
                      AppliedVariation{StepUp, 1}},
        VariationCase{"step up onto the ladder, then along it",
                      25.0f,
                      {percentile(7), d6(1), d6(1), d6(2)},
                      100.0f,
                      AppliedVariation{StepUp, 2}},
        VariationCase{"step up seven times, past the top",
                      10.0f,
                      {percentile(7), d6(1), d6(1), d6(1), d6(1), d6(1), d6(1), d6(1), d6(3)},
                      20000.0f,
                      AppliedVariation{StepUp, 7}},  // 50 100 500 1000 5000 10000 20000
        VariationCase{"step down once",
                      1000.0f,
                      {percentile(7), d6(6), d6(5)},
                      500.0f,
                      AppliedVariation{StepDown, 1}},
        VariationCase{"step down three times",
                      50.0f,
                      {percentile(7), d6(6), d6(6), d6(6), d6(1)},
                      2.5f,
                      AppliedVariation{StepDown, 3}},
        VariationCase{"step down from 4000 halves",
                      4000.0f,
                      {percentile(7), d6(6), d6(2)},
                      2000.0f,
                      AppliedVariation{StepDown, 1}},
        VariationCase{"a repeat roll of 6 does not repeat a step up",
                      50.0f,
                      {percentile(7), d6(1), d6(6)},
                      100.0f,
                      AppliedVariation{StepUp, 1}},
        VariationCase{"a repeat roll of 1 does not repeat a step down",
                      50.0f,
                      {percentile(7), d6(6), d6(1)},
                      10.0f,
                      AppliedVariation{StepDown, 1}},
        VariationCase{"raise 50 by 1 tenth",
                      50.0f,
                      {percentile(7), d6(3), d6(1)},
                      55.0f,
                      AppliedVariation{RaiseTenths, 11}},
        VariationCase{"raise 50 by 2 tenths",
                      50.0f,
                      {percentile(7), d6(3), d6(2)},
                      60.0f,
                      AppliedVariation{RaiseTenths, 12}},
        VariationCase{"raise 50 by 3 tenths",
                      50.0f,
                      {percentile(7), d6(3), d6(3)},
                      65.0f,
                      AppliedVariation{RaiseTenths, 13}},
        VariationCase{"raise 50 by 4 tenths",
                      50.0f,
                      {percentile(7), d6(3), d6(4)},
                      70.0f,
                      AppliedVariation{RaiseTenths, 14}},
        VariationCase{"raise 50 by 5 tenths",
                      50.0f,
                      {percentile(7), d6(3), d6(5)},
                      75.0f,
                      AppliedVariation{RaiseTenths, 15}},
        VariationCase{"raise 50 by 6 tenths",
                      50.0f,
                      {percentile(7), d6(3), d6(6)},
                      80.0f,
                      AppliedVariation{RaiseTenths, 16}},
        VariationCase{"lower 50 by 1 tenth",
                      50.0f,
                      {percentile(7), d6(4), d4(1)},
                      45.0f,
                      AppliedVariation{LowerTenths, 9}},
        VariationCase{"lower 50 by 2 tenths",
                      50.0f,
                      {percentile(7), d6(4), d4(2)},
                      40.0f,
                      AppliedVariation{LowerTenths, 8}},
        VariationCase{"lower 50 by 3 tenths",
                      50.0f,
                      {percentile(7), d6(4), d4(3)},
                      35.0f,
                      AppliedVariation{LowerTenths, 7}},
        VariationCase{"lower 50 by 4 tenths",
                      50.0f,
                      {percentile(7), d6(4), d4(4)},
                      30.0f,
                      AppliedVariation{LowerTenths, 6}},
        VariationCase{"raise 1000 by 1 tenth",
                      1000.0f,
                      {percentile(7), d6(3), d6(1)},
                      1100.0f,
                      AppliedVariation{RaiseTenths, 11}},
        VariationCase{"raise 1000 by 6 tenths",
                      1000.0f,
                      {percentile(7), d6(3), d6(6)},
                      1600.0f,
                      AppliedVariation{RaiseTenths, 16}},
        VariationCase{"lower 1000 by 1 tenth",
                      1000.0f,
                      {percentile(7), d6(4), d4(1)},
                      900.0f,
                      AppliedVariation{LowerTenths, 9}},
        VariationCase{"lower 1000 by 4 tenths",
                      1000.0f,
                      {percentile(7), d6(4), d4(4)},
                      600.0f,
                      AppliedVariation{LowerTenths, 6}},
        // 0.6 is held as 0x3F19999A = 0.60000002384185791015625; 15 v / 10 is exactly
        // 0.900000035762786865234375 = 0x3F666667. Rounding 15 v first gives 0x3F666666.
        VariationCase{"raise 0.6 by 5 tenths, rounded once",
                      fromBits(0x3F19999A),
                      {percentile(7), d6(3), d6(5)},
                      fromBits(0x3F666667),
                      AppliedVariation{RaiseTenths, 15}},
        // 0.9 is held as 0x3F666666 = 0.89999997615814208984375; 9 v / 10 is exactly
        // 0.809999978542327880859375, whose nearest single is 0x3F4F5C29.
        VariationCase{"lower 0.9 by 1 tenth, rounded once",
                      fromBits(0x3F666666),
                      {percentile(7), d6(4), d4(1)},
                      fromBits(0x3F4F5C29),
                      AppliedVariation{LowerTenths, 9}}),
    [](const testing::TestParamInfo<VariationCase>& caseInfo) {
      // Test names may hold only letters, digits and underscores, so "halve 0.5" becomes
      // halve_0_5. They must also be unique: two labels that differ only in punctuation would
      // clash.
      std::string name;
      // The cast below matters because isalnum is undefined for a negative char.
      for (const char ch : caseInfo.param.label)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// Ties each enumerator's number to the d6 face that picks it; reordering the enum would change
// what a roll means.
TEST(VariationFace, NamesFollowTheFaceOrder) {
  const std::string_view names[] = {"StepUp",      "Double", "RaiseTenths",
                                    "LowerTenths", "Halve",  "StepDown"};
  for (int face = 1; face <= 6; ++face)
    EXPECT_EQ(nameOf(static_cast<VariationFace>(face)), names[face - 1]);
}

// The table's tests register under Faces/Variation, so this plain test can share the name without
// mixing fixtures.
TEST(Variation, TheWholeRunOfDrawsIsTheVariationsOwn) {
  // The variation roll is the first draw it takes: a script starting 34 leaves the value
  // alone and the rest of the script untouched.
  ScriptedDraws script{Roll{100, 34}, Roll{6, 2}};
  Gem gem{"Ivory", 3.0f};
  EXPECT_EQ(varyGemValue(gem, script), std::nullopt);
  EXPECT_EQ(gem.value, 3.0f);
  // The unused d6 of 2 would have doubled 3 to 6 had the variation gone on.
  EXPECT_EQ(script.left(), 1u);
}

// Anchors the reference to known results before the sweep below relies on it; otherwise an error
// common to both sides would pass unnoticed.
TEST(ScaleByTenths, ReferenceAgreesWithTheHandWorkedCases) {
  EXPECT_EQ(exactTenths(fromBits(0x3F19999A), 15), fromBits(0x3F666667));
  EXPECT_EQ(exactTenths(fromBits(0x3F666666), 9), fromBits(0x3F4F5C29));
  EXPECT_EQ(exactTenths(50.0f, 12), 60.0f);
  EXPECT_EQ(exactTenths(1.0f, 11), 1.1f);
}

TEST(ScaleByTenths, IsTheOnceRoundedQuotientOverManyValues) {
  // Normal floats from 2^-100 to 2^100: random bit patterns plus the tool's own values.
  std::vector<float> values = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f,  1.0f,  2.0f,    2.2f,
                               2.6f, 3.0f, 4.0f, 5.0f, 10.0f, 45.0f, 4000.0f, 10000.0f};
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 generator(20261222);
  std::uniform_int_distribution<std::uint32_t> mantissa(0, (1u << 23) - 1);
  // Biased exponents run from 27 to 227, which keeps clear of 0 (zero and subnormals) and 255
  // (infinity and NaN). The sign bit stays 0, and even 16 tenths of the largest value cannot
  // overflow.
  std::uniform_int_distribution<std::uint32_t> biased(127 - 100, 127 + 100);
  for (int i = 0; i < 300000; ++i)
    values.push_back(fromBits(biased(generator) << 23 | mantissa(generator)));
  for (const float v : values) {
    // Covers each multiplier the dice can give, from 10 - 4 to 10 + 6, and also 10, which no roll
    // produces.
    for (int m = 6; m <= 16; ++m) {
      const float got = scaleByTenths(v, m);
      const float want = exactTenths(v, m);
      // A plain comparison with FAIL ends the test at the first mismatch, where an EXPECT in over
      // three million checks could flood the output. The input is printed in hex so that it can be
      // given back to fromBits.
      if (std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(want)) {
        FAIL() << "v = 0x" << std::hex << std::bit_cast<std::uint32_t>(v) << std::dec
               << ", m = " << m << ": got " << got << ", want " << want;
      }
    }
  }
}

// Shows why the multiplier is kept as whole tenths: 1.2 has no exact float, and its error survives
// the product, while 50 * 12 / 10 goes through 600 exactly.
TEST(ScaleByTenths, DiffersFromASinglePrecisionFactor) {
  // 50 times the single 1.2 is 60.000003814697265625; the tool gives 60 exactly.
  EXPECT_NE(50.0f * 1.2f, 60.0f);
  EXPECT_EQ(scaleByTenths(50.0f, 12), 60.0f);
}

}  // namespace
}  // namespace kestrivo
