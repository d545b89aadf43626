/*
 * Checks formatNumericField in two ways. Tables of hand-written texts pin down the three forms a
 * finite amount can take: the normal form padded to the field, the short overflow behind a "%",
 * and the exponential form, each for the report field or for other widths. After that, sweeps of
 * floats below 10^6 go through expectFieldsMatch, which compares the text with
 * reference::expectedField, so these need no written results. Separate tests cover the widths of
 * the forms, the largest field and values that are not finite.
 */
#include "report/numeric_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "reference/expected_field.h"

namespace kestrivo {
namespace {

// Leading padding of an expected text. The report field is 10 characters wide, so blanks(6) +
// "0.00" fills it.
std::string blanks(std::size_t count) { return std::string(count, ' '); }

// Builds the float from its exact bits, so that a case doesn't depend on how a decimal literal
// would be rounded.
float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// One value in the report field. The why text is shown with a failure, so it should name the rule
// the case stands for.
struct FieldCase {
  float value;
  std::string expected;
  const char* why;
};

// The report field, "###,###.##". Values whose decimal form hides what is held are given
// by their bit pattern.
const std::vector<FieldCase> ReportFieldCases = {
    {0.0f, blanks(6) + "0.00", "zero keeps the leading 0"},
    {-0.0f, blanks(6) + "0.00", "minus zero shows no sign"},
    {0.5f, blanks(6) + "0.50", "below 1: leading 0, both decimals"},
    {0.625f, blanks(6) + "0.63", "exact tie rounds up, not to the even 0.62"},
    {0.3125f, blanks(6) + "0.31", "first dropped digit 2: rounds down"},
    {0.0048828125f, blanks(6) + "0.00", "2^-8 x 1.25: below half a cent"},
    {fromBits(0x40266666u), blanks(6) + "2.60", "2.6 is held as 2.5999999046..., rounds up"},
    {10.0f, blanks(5) + "10.00", "two integer digits"},
    {fromBits(0x42C7FD71u), blanks(4) + "100.00", "99.995 held as 99.99500274...: carry"},
    {fromBits(0x4479FFAEu), blanks(4) + "999.99", "999.995 held as 999.99499511...: no carry"},
    {1234.5f, blanks(2) + "1,234.50", "first comma"},
    {fromBits(0x4640E6B3u), blanks(1) + "12,345.67", "12345.675 held as 12345.6748046875"},
    {999999.9375f, "999,999.94", "fills the field exactly"},
    {1000000.0f, "%1,000,000.00", "smallest short overflow"},
    {1048576.125f, "%1,048,576.13", "exact tie above 2^20"},
    {16777216.0f, "%16,777,216.00", "2^24: integers from here on"},
    {999999936.0f, "%999,999,936.00", "largest float below 10^9"},
    {1e9f, "% 100000.00E+04", "10^9: exponential form"},
    {1234567936.0f, "% 123456.79E+04", "8 significant digits, rounded up"},
    {-5.0f, blanks(5) + "-5.00", "sign directly in front"},
    {-999999.0f, "%-999,999.00", "the sign makes it one too wide"},
    // Cases worked out from the rules beyond the table above.
    {-0.125f, blanks(5) + "-0.13", "half rounds away from zero on the magnitude"},
    {999999.875f, "999,999.88", "tie at the edge of the field"},
    {fromBits(0x80000001u), blanks(5) + "-0.00", "a negative amount rounded to 0 keeps its sign"},
    {fromBits(0x00000001u), blanks(6) + "0.00", "smallest subnormal"},
    {-99999992.0f, "%-99,999,992.00", "widest negative short overflow"},
    {-100000000.0f, "%-100000.00E+03", "sign pushes -10^8 into the exponential form"},
    {9999998976.0f, "% 999999.90E+04", "largest float below 10^10: 8 digits, rounded up"},
    {fromBits(0x501502F9u), "% 100000.00E+05", "10^10 exactly"},
    {fromBits(0x5368D4A5u), "% 100000.00E+07", "999999995904: 8 digits carry to 10^12"},
    {fromBits(0x5F0AC723u), "% 100000.00E+14", "9999999980506447872: 8 digits carry to 10^19"},
    {std::numeric_limits<float>::max(), "% 340282.35E+33", "largest float"},
    {-std::numeric_limits<float>::max(), "%-340282.35E+33", "largest negative float"},
};

// The exponential cases follow from P = 7 and D = 2: P - 1 + D = 8 digits are shown, six of them
// before the point, and the exponent makes up for the rest. 1234567936 has ten integer digits, so
// four are moved into the exponent: 123456.7936 is cut to 123456.79, giving "% 123456.79E+04". The
// place after the "%" holds the sign or a blank.
TEST(FormatNumericField, ReportFieldCases) {
  for (const FieldCase& c : ReportFieldCases) {
    // The bits tell apart values that print alike, such as 0 and the smallest subnormal.
    SCOPED_TRACE(testing::Message()
                 << c.why << ", bits 0x" << std::hex << std::bit_cast<std::uint32_t>(c.value));
    EXPECT_EQ(formatNumericField(c.value, reportField), c.expected);
  }
}

// Like FieldCase, but each case brings its own field: integer positions, decimal places, and
// whether thousands are grouped.
struct GeneralCase {
  float value;
  NumericField field;
  std::string expected;
  const char* why;
};

// Other fields, to show that the rules hold for any P, D and grouping, not only for the
// report field.
const std::vector<GeneralCase> GeneralFieldCases = {
    {999999.5f, {7, 0, true}, "%1,000,000.", "rounding carries into the overflow form"},
    {2.5f, {3, 0, false}, "  3.", "no decimals: the point stays, the tie rounds up"},
    {0.5f, {1, 2, false}, "0.50", "the leading 0 fills the only position"},
    {-0.5f, {1, 2, false}, "-.50", "no room for the leading 0 after the sign"},
    {0.5f, {0, 2, false}, ".50", "no integer positions: no leading 0"},
    {1234567.5f, {7, 2, false}, "1234567.50", "no grouping: seven digits fit"},
    {0x1p60f,
     {24, 4, true},
     "%1,152,921,504,606,847,000.0000",
     "2^60 shows its 16-digit figure, rounded up at the 17th digit"},
    {0x1p60f,
     {30, 2, false},
     blanks(11) + "1152921504606847000.00",
     "a wide field shows the 16-digit figure's trailing zeros"},
    {0x1p-149f,
     {2, 45, false},
     " 0." + std::string(44, '0') + "1",
     "smallest subnormal rounded at the 46th decimal"},
    {0x1p-149f,
     {2, 60, false},
     " 0." + std::string(44, '0') + "1401298464324817",
     "all 16 digits of the smallest subnormal"},
    {0.1f,
     {7, 20, true},
     blanks(6) + "0.10000000149011610000",
     "0.1f held as 0.1000000014901161193...: zeros after the 16th digit"},
    {0.3f,
     {7, 20, true},
     blanks(6) + "0.30000001192092900000",
     "0.3f held as 0.3000000119209289550...: 17th digit 5 rounds up"},
    {12345678.0f, {3, 1, false}, "% 12.3E+06", "exponential form with P - 1 + D = 3 digits"},
    {1234567.0f, {2, 0, false}, "% 1.E+06", "one significant digit"},
    {9600000.0f, {2, 0, false}, "% 1.E+07", "one digit carries: the exponent grows"},
    {123456.0f, {1, 0, false}, "% 1.E+05", "P = 1 without decimals still shows a digit"},
    {123456.0f, {1, 2, false}, "% .12E+06", "P = 1: every shown digit after the point"},
    {0x1p70f,
     {24, 2, true},
     "% 11805916207174110000000.00E-01",
     "commas widen 22 digits past P + 4 for a 24-position field: negative exponent"},
};

// The short overflow lasts while sign, digits and commas of the integer part take at most P + 4
// characters. In the report field 999,999,936 takes 11 and still fits, while 10^9 would take 13.
// With P = 3, the eight digits of 12345678 exceed 7, so the exponential form shows 12.3E+06.
// Rounding to the shown digits may carry: 9600000 with one digit becomes 10 x 10^6, written as
// 1.E+07.
TEST(FormatNumericField, OtherFields) {
  for (const GeneralCase& c : GeneralFieldCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(formatNumericField(c.value, c.field), c.expected);
  }
}

TEST(FormatNumericField, FieldWidthsOfTheThreeForms) {
  // Normal form always P + 1 + D, the exponential form always P + D + 6 (for P >= 2).
  for (const NumericField field : {NumericField{7, 2, true}, NumericField{4, 3, false},
                                   NumericField{12, 0, true}, NumericField{2, 5, true}}) {
    SCOPED_TRACE(std::to_string(field.integerPositions) + "." +
                 std::to_string(field.decimalPlaces));
    // P positions, the point and D decimals. The point counts even when D is 0, as in the field
    // {12, 0, true}.
    const std::size_t normal = field.integerPositions + 1u + field.decimalPlaces;
    EXPECT_EQ(formatNumericField(1.0f, field).size(), normal);
    EXPECT_EQ(formatNumericField(0.0f, field).size(), normal);
    // The largest float has 39 integer digits, far beyond P + 4 for these fields, so it takes the
    // exponential form. For P = 7 and D = 2 that is 15 characters, as in "% 340282.35E+33",
    // against 10 in the normal form.
    EXPECT_EQ(formatNumericField(std::numeric_limits<float>::max(), field).size(), normal + 5u);
  }
}

TEST(FormatNumericField, WidestFieldIsNotCut) {
  // 255 positions and 255 decimals: every digit of the largest float and all decimals.
  const NumericField widest{255, 255, true};
  const std::string text = formatNumericField(-std::numeric_limits<float>::max(), widest);
  // Only 16 significant digits are kept: 3402823466385288598... rounds to 3402823466385289, and
  // zeros fill the other 23 places.
  const std::string digits = "340,282,346,638,528,900,000,000,000,000,000,000,000";
  // The 39 digits and 12 commas make 51 characters, so 255 - 1 - 51 = 203 blanks stand before the
  // sign.
  const std::string expected =
      blanks(255 - 1 - digits.size()) + "-" + digits + "." + std::string(255, '0');
  EXPECT_EQ(text, expected);
  // 255 + 1 + 255 = 511 characters, also for a value whose decimals are nearly all zeros.
  EXPECT_EQ(formatNumericField(0x1p-149f, widest).size(), 511u);
}

TEST(FormatNumericField, NotFiniteValuesGiveAShortMark) {
  // The tool never makes these; they must still give a fixed text, not a crash.
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(formatNumericField(inf, reportField), "%INF");
  EXPECT_EQ(formatNumericField(-inf, reportField), "%-INF");
  EXPECT_EQ(formatNumericField(std::numeric_limits<float>::quiet_NaN(), reportField), "%NAN");
  // This NaN has its sign bit set, yet the mark shows no minus, unlike that of minus infinity. The
  // field is only one character wide, and the mark is still given whole.
  EXPECT_EQ(formatNumericField(fromBits(0xFF800001u), {0, 0, false}), "%NAN");
}

// ---- the normal form against the exact rule ---------------------------------------------

void expectFieldsMatch(const std::vector<float>& values) {
  // All mismatches are counted but only the first five are printed, because a broken rule could
  // otherwise report hundreds of thousands of values.
  int mismatches = 0;
  for (const float value : values) {
    const std::string expected = reference::expectedField(value);
    const std::string field = formatNumericField(value, reportField);
    // The count rises only when the texts differ, since && skips the increment for a match.
    if (field != expected && ++mismatches <= 5) {
      ADD_FAILURE() << "value " << value << " (bits 0x" << std::hex
                    << std::bit_cast<std::uint32_t>(value) << std::dec << "): got \"" << field
                    << "\", expected \"" << expected << '"';
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Every float from `low` up to and including `high`.
std::vector<float> everyFloat(float low, float high) {
  std::vector<float> values;
  // The target of nextafter must lie above high: stepping towards high itself would return high
  // again and again, and the loop would never end. This needs a positive high.
  for (float v = low; v <= high; v = std::nextafter(v, 2 * high)) values.push_back(v);
  return values;
}

TEST(NormalForm, MatchesTheExactRuleAcrossTheWholeRange) {
  // A spread of bit patterns from 0 to the largest float below 10^6.
  std::vector<float> values;
  const auto top = std::bit_cast<std::uint32_t>(999999.9375f);
  // Positive floats are ordered like their bit patterns, so the loop climbs from 0 through the
  // subnormals up to just below 10^6. The odd step varies the low bits too, and gives about 1.2
  // million values.
  for (std::uint32_t bits = 0; bits <= top; bits += 997)
    values.push_back(std::bit_cast<float>(bits));
  expectFieldsMatch(values);
}

TEST(NormalForm, RoundsExactTiesUp) {
  // n + 1/8, 3/8, 5/8 and 7/8 are exact halves of a cent; they all round up.
  std::vector<float> values;
  // The sum with an eighth is exact because floats below 2^20 are at most 1/16 apart. The last n
  // is 999999, so the largest value, 999999.875, still fits the field.
  for (int n = 0; n < 1000000; n += 7) {
    // 0.125 and 0.625 would become 0.12 and 0.62 if ties went to the even digit; here 0.13 and
    // 0.63 are wanted.
    for (const float eighth : {0.125f, 0.375f, 0.625f, 0.875f}) {
      values.push_back(static_cast<float>(n) + eighth);
    }
  }
  expectFieldsMatch(values);
}

TEST(NormalForm, EveryFloatAroundEachNewWidth) {
  // Where the rounded amount gains a digit or a comma, and up to the overflow at 10^6.
  for (const float edge : {0.995f, 9.995f, 99.995f, 999.995f, 9999.995f, 99999.995f}) {
    SCOPED_TRACE(edge);
    // The window holds some 2000 to 4000 floats on each side of the edge. For 99.995 it runs from
    // about 99.971 to 100.019, so both "99.99" and "100.00" occur in it.
    expectFieldsMatch(everyFloat(edge - edge / 4096, edge + edge / 4096));
  }
  // Floats are 1/16 apart here, which makes 160 values. The next one after the last is 10^6, which
  // already overflows the field.
  expectFieldsMatch(everyFloat(999990.0f, 999999.9375f));
}

TEST(NormalForm, GemValuesOfTheTables) {
  // Fractional constants of the tables and values the variation makes from them.
  expectFieldsMatch({0.5f,  0.6f,  0.7f,  0.8f,   0.9f,    2.2f,     2.6f,     0.25f,
                     0.35f, 0.54f, 0.63f, 0.66f,  0.96f,   1.1f,     3.3f,     4.5f,
                     5.2f,  10.0f, 55.0f, 500.0f, 5000.0f, 80000.0f, 640000.0f});
}

}  // namespace
}  // namespace kestrivo
