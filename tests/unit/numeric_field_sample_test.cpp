// The formatter against the slow reference over a fixed sample of bit patterns: the
// classes where faults hide (ties, the edges of the three forms, subnormals, powers of
// ten) and a fixed-seed random sample of all finite patterns.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "reference/reference_picture.h"
#include "report/numeric_field.h"
#include "report/report_lines.h"

namespace kestrivo {
namespace {

using reference::referenceNumericField;

constexpr std::uint32_t SignBit = 0x8000'0000u;

bool isFinitePattern(std::uint32_t bits) { return (bits & 0x7F80'0000u) != 0x7F80'0000u; }
std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// Every pattern within `radius` steps of the (positive) value.
void addWindow(std::vector<std::uint32_t>& out, float centre, std::uint32_t radius) {
  const std::uint32_t middle = bitsOf(centre);
  for (std::uint32_t bits = middle - radius; bits != middle + radius + 1; ++bits) {
    out.push_back(bits);
  }
}

std::vector<std::uint32_t> samplePatterns() {
  std::vector<std::uint32_t> out;
  // The edges of the forms: 10^6 (normal to short overflow), 10^9 (short to exponential),
  // 10^5 and 10^8 where the sign of a negative amount tips it over.
  for (const float edge : {1e5f, 1e6f, 1e8f, 1e9f}) addWindow(out, edge, 1u << 15);
  // Next to every power of ten that a float reaches, where digits carry.
  for (int k = -45; k <= 38; ++k) addWindow(out, std::pow(10.0f, static_cast<float>(k)), 512);
  // Next to 2^24, where amounts become whole, and half a cent below a few round amounts.
  for (const float edge : {0x1p24f, 99.995f, 999.995f, 0.005f, 0.015f}) addWindow(out, edge, 4096);
  // Subnormals: the smallest ones in a row.
  for (std::uint32_t bits = 0; bits < (1u << 16); ++bits) out.push_back(bits);

  std::mt19937 random(20261222u);
  // Exact ties of the cents, k/8 for odd k (0.125, 0.375, ...), and their two neighbours.
  std::uniform_int_distribution<std::uint32_t> odd(0, (1u << 23) - 1);
  for (int i = 0; i < 100'000; ++i) {
    const std::uint32_t tie = bitsOf(static_cast<float>(2 * odd(random) + 1) / 8.0f);
    out.insert(out.end(), {tie - 1, tie, tie + 1});
  }
  // Random subnormals, then random patterns of every kind.
  std::uniform_int_distribution<std::uint32_t> subnormal(0, 0x7F'FFFFu);
  for (int i = 0; i < 100'000; ++i) out.push_back(subnormal(random));
  std::uniform_int_distribution<std::uint32_t> any(0, 0x7FFF'FFFFu);
  for (int i = 0; i < 500'000; ++i) out.push_back(any(random));

  // Both signs of everything.
  const std::size_t positives = out.size();
  for (std::size_t i = 0; i < positives; ++i) out.push_back(out[i] | SignBit);
  std::erase_if(out, [](std::uint32_t bits) { return !isFinitePattern(bits); });
  return out;
}

std::string hex(std::uint32_t bits) {
  std::ostringstream text;
  text << "0x" << std::hex << bits;
  return text.str();
}

TEST(NumericFieldSample, ReportFieldMatchesTheReference) {
  const std::vector<std::uint32_t> patterns = samplePatterns();
  ASSERT_GT(patterns.size(), 2'500'000u);
  int mismatches = 0;
  for (const std::uint32_t bits : patterns) {
    const float value = std::bit_cast<float>(bits);
    const std::string expected = referenceNumericField(value, reportField);
    const std::string field = formatNumericField(value, reportField);
    if (field != expected || formatTotalLine(value) != expected + " gp") {
      if (++mismatches <= 20) {
        ADD_FAILURE() << hex(bits) << ": \"" << field << "\", reference \"" << expected << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NumericFieldSample, OtherFieldsMatchTheReference) {
  const std::vector<NumericField> fields = {
      {0, 0, false}, {1, 0, false},   {1, 2, false},  {2, 0, true},  {3, 1, false},
      {7, 2, false}, {7, 0, true},    {7, 4, true},   {10, 3, true}, {16, 8, true},
      {24, 2, true}, {30, 12, false}, {2, 45, false}, {5, 60, true}, {40, 1, true}};
  std::mt19937 random(7u);
  std::uniform_int_distribution<std::uint32_t> any(0, 0xFFFF'FFFFu);
  std::vector<std::uint32_t> patterns;
  patterns.reserve(20'000);
  for (int i = 0; i < 20'000; ++i) patterns.push_back(any(random));
  for (std::uint32_t bits = 0; bits < 64; ++bits) patterns.push_back(bits);
  for (const float edge : {0.5f, 1.0f, 9.5f, 99.5f, 1e5f, 1e6f, 1e9f, 0x1p60f, 0x1p70f}) {
    addWindow(patterns, edge, 16);
  }
  std::erase_if(patterns, [](std::uint32_t bits) { return !isFinitePattern(bits); });
  for (const NumericField field : fields) {
    SCOPED_TRACE(std::to_string(field.integerPositions) + " positions, " +
                 std::to_string(field.decimalPlaces) + " places" +
                 (field.groupThousands ? ", grouped" : ""));
    int mismatches = 0;
    for (const std::uint32_t bits : patterns) {
      const float value = std::bit_cast<float>(bits);
      const std::string expected = referenceNumericField(value, field);
      const std::string text = formatNumericField(value, field);
      if (text != expected && ++mismatches <= 5) {
        ADD_FAILURE() << hex(bits) << ": \"" << text << "\", reference \"" << expected << "\"";
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
}  // namespace kestrivo
