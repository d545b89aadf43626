#include "driver/count_parser.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace kestrivo {
namespace {

using Error = CountError;

constexpr float largestFinite = std::numeric_limits<float>::max();  // 2^128 - 2^104

struct Case {
  std::string text;
  CountResult expected;
};

std::string describe(const CountResult& result) {
  if (const auto* error = std::get_if<CountError>(&result)) return std::string(messageOf(*error));
  const float value = std::get<float>(result);
  char text[64];
  std::snprintf(text, sizeof text, "%a (bits 0x%08X)", static_cast<double>(value),
                std::bit_cast<std::uint32_t>(value));
  return text;
}

// Floats are compared bit for bit, so that 0 and -0, or neighbouring floats, differ.
bool sameResult(const CountResult& a, const CountResult& b) {
  if (a.index() != b.index()) return false;
  if (const auto* error = std::get_if<CountError>(&a)) return *error == std::get<CountError>(b);
  return std::bit_cast<std::uint32_t>(std::get<float>(a)) ==
         std::bit_cast<std::uint32_t>(std::get<float>(b));
}

void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const CountResult actual = parseCount(c.text);
    EXPECT_TRUE(sameResult(actual, c.expected))
        << "got " << describe(actual) << ", want " << describe(c.expected);
  }
}

TEST(CountParser, MessagesOfTheErrors) {
  EXPECT_EQ(messageOf(Error::Overflow), "Overflow");
  EXPECT_EQ(messageOf(Error::TypeMismatch), "Type mismatch");
}

TEST(CountParser, TextWithoutANumberReadsAsZero) {
  expectAll({
      {"", 0.0f},
      {"abc", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"+", 0.0f},
      {"   ", 0.0f},
      {"--5", 0.0f},  // a second sign ends the number before any digit
      {"+-5", 0.0f},
      {"E5", 0.0f},  // no digit before the exponent letter
      {"-E5", 0.0f},
      {".E5", 0.0f},
      {"!", 0.0f},  // "!" is a mark without conditions
  });
}

TEST(CountParser, PlainDecimalNumbers) {
  expectAll({
      {"1", 1.0f},
      {"0", 0.0f},
      {"-5", -5.0f},
      {"+5", 5.0f},
      {"0.5", 0.5f},
      {".5", 0.5f},
      {"5.7", 5.7f},
      {"5.", 5.0f},
      {"12.5", 12.5f},
      {"007", 7.0f},
      {"16777216", 16777216.0f},  // large counts are the run's business, not the reader's
  });
}

TEST(CountParser, LeadingBlanksTabsAndLineFeedsAreSkipped) {
  expectAll({
      {"\t7", 7.0f},
      {"   7", 7.0f},
      {"\n\t 7", 7.0f},
      {"  &H10", 16.0f},
      {"\t-&H10", Error::TypeMismatch},
  });
}

TEST(CountParser, LeadingCarriageReturnIsNotSkipped) {
  // In front of the number only blanks, tabs and line feeds are skipped; a carriage return
  // there starts no number, and the rest of the text is ignored.
  expectAll({
      {"\r5", 0.0f},
      {" \r5", 0.0f},
      {"\r&H10", 0.0f},
      {"\r%", 0.0f},
  });
}

TEST(CountParser, BlanksInsideADecimalNumberAreIgnored) {
  expectAll({
      {"1 2", 12.0f},
      {"- 5", -5.0f},
      {"-\r5", -5.0f},  // inside the number a carriage return is ignored too
      {"5\r3", 53.0f},
      {"1\n2\t3", 123.0f},
      {"1 . 5", 1.5f},
      {". 5", 0.5f},
      {"1 E 2", 100.0f},
      {"1E - 2", 0.01f},
      {"1E 1 0", 1e10f},
  });
}

TEST(CountParser, ExponentLettersInEitherCase) {
  expectAll({
      {"1e1", 10.0f},
      {"1E1", 10.0f},
      {"1d1", 10.0f},
      {"1D1", 10.0f},
      {"1D2", 100.0f},
      {"1E+2", 100.0f},
      {"25E-2", 0.25f},
      {"1.5E3", 1500.0f},
      {"1E0000000000000000000002", 100.0f},  // leading zeros of the exponent are no digits
  });
}

TEST(CountParser, ExponentLetterWithoutDigitsCountsAsZero) {
  expectAll({
      {"1E", 1.0f},
      {"1E+", 1.0f},
      {"1E-", 1.0f},
      {"1D", 1.0f},
      {"1E+-5", 1.0f},  // the second sign ends the number
  });
}

TEST(CountParser, FirstCharacterThatCannotContinueEndsTheNumber) {
  expectAll({
      {"12.5.3", 12.5f},
      {"5,000", 5.0f},
      {"5-3", 5.0f},
      {"5+3", 5.0f},
      {"5 word", 5.0f},
      {"5x", 5.0f},
      {"1E5.5", 1e5f},
      {"1E2E3", 100.0f},
      {"1E2-3", 100.0f},
      {"5&H10", 5.0f},  // "&" is the mark here; the rest is ignored
  });
}

TEST(CountParser, RoundsTheDoubleToSinglePrecision) {
  expectAll({
      // 1 - 2^-24 and 1 are the neighbours; 0.99999998 lies above their midpoint.
      {"0.99999998", 1.0f},
      // Between 1 - 2^-23 and 1 - 2^-24, below the midpoint 0.99999991.
      {"0.9999999", 0x1.fffffcp-1f},
      // 3 - 2^-22 = 2.99999976; the midpoint 2.99999988 lies below 2.9999999.
      {"2.9999999", 3.0f},
      // A tie between 16777215 and 16777216 goes to the even one.
      {"16777215.5", 16777216.0f},
      {"16777215.4", 16777215.0f},
      // The nearest double is 1 + 2^-24 exactly, a tie for single precision that goes to
      // even (1); rounding the decimal straight to single precision would give 1 + 2^-23.
      {"1.00000005960464478", 1.0f},
      // Past 1 + 2^-24 + 2^-53 (1.0000000596046448864...), the double is the next one up.
      {"1.00000005960464489", 0x1.000002p0f},
      // The smallest subnormal is 2^-149; 7E-46 lies below its half (7.006E-46).
      {"1E-45", 0x1p-149f},
      {"7.1E-46", 0x1p-149f},
      {"7E-46", 0.0f},
      {"1E-50", 0.0f},
  });
}

TEST(CountParser, NegativeZeroReadsAsZero) {
  expectAll({
      {"-0", 0.0f},
      {"-0.000", 0.0f},
      {"-0E5", 0.0f},
      {"-1E-50", 0.0f},  // rounds to a negative zero in single precision
      {"-1E-400", 0.0f},
  });
}

TEST(CountParser, OnlyEighteenSignificantDigitsCount) {
  expectAll({
      // The 19th digit 7 would carry the value past 1 + 2^-24 + 2^-53 if it were rounded
      // in; dropped, the value stays at the tie 1 + 2^-24, which goes to 1.
      {"1.000000059604644887", 1.0f},
      // Leading zeros are not significant, in front of the point or behind it.
      {"00000000000000000001.00000005960464489", 0x1.000002p0f},
      {"0.0000000000000000000100000005960464489", 0x1.79ca12p-67f},
      // Dropped digits before the point still count for its position.
      {"1000000000000000000000", 0x1.b1ae4ep69f},  // 10^21
      {"123456789012345678999", 0x1.ac53a8p66f},   // 123456789012345678 x 10^3
  });
}

TEST(CountParser, ExponentIsClampedBeforeThePointAdjustsIt) {
  // The 1 is the 32767th digit after the point: 10^-32767 x 10^(99999 clamped to 32767).
  const std::string tiny = "." + std::string(32766, '0') + "1E99999";
  // A 1 with 32767 zeros is 10^32767; the exponent -99999 counts as -32767.
  const std::string huge = "1" + std::string(32767, '0') + "E-99999";
  expectAll({
      {tiny, 1.0f},
      {huge, 1.0f},
      {"1E99999", Error::Overflow},
      {"1E-99999", 0.0f},
      {"1E32767", Error::Overflow},
  });
}

TEST(CountParser, OverflowAtTheSinglePrecisionBoundary) {
  expectAll({
      {"1E39", Error::Overflow},
      {"-1E39", Error::Overflow},
      {"1E400", Error::Overflow},  // beyond double precision as well
      {"-1E400", Error::Overflow},
      {"1E309", Error::Overflow},
      {"1E38", 0x1.2ced32p126f},
      {"3.4028236E38", Error::Overflow},
      {"-3.4028236E38", Error::Overflow},
      {"3.4028235E38", largestFinite},
      {"-3.4028235E38", -largestFinite},
      // Its nearest double is 2^128 - 2^103 itself, the first value that rounds to infinity.
      {"3.4028235677973366E38", Error::Overflow},
      {"-3.4028235677973366E38", Error::Overflow},
      {"340282356779733661637539395458142568448", Error::Overflow},
      // Its nearest double is the one below 2^128 - 2^103, which rounds to the largest float.
      {"3.4028235677973362E38", largestFinite},
      {"-3.4028235677973362E38", -largestFinite},
  });
}

TEST(CountParser, RadixPrefixes) {
  expectAll({
      {"&H0A", 10.0f},
      {"&O12", 10.0f},
      {"&12", 10.0f},
      {"&17", 15.0f},
      {"&ha", 10.0f},
      {"&hFf", 255.0f},
      {"&o17", 15.0f},
      {"&H+10", 16.0f},
      {"&-17", -15.0f},
      {"&O-17", -15.0f},
  });
}

TEST(CountParser, RadixDigitsEndAtTheFirstNonDigit) {
  expectAll({
      {"&", 0.0f},
      {"&H", 0.0f},
      {"&O", 0.0f},
      {"&H-", 0.0f},
      {"& H10", 0.0f},  // no blank between "&" and its letter
      {"&H 10", 0.0f},
      {"&H1 0", 1.0f},
      {"&H1G", 1.0f},
      {"&O18", 1.0f},
      {"&19", 1.0f},
      {"&8", 0.0f},
      {"&H1.5", 1.0f},
      {"&H1E2", 482.0f},  // E is a hexadecimal digit, not an exponent
  });
}

TEST(CountParser, RadixSixteenAndThirtyTwoBitReadings) {
  expectAll({
      {"&HFFFF", -1.0f},
      {"&H8000", -32768.0f},
      {"&H7FFF", 32767.0f},
      {"&H10000", 65536.0f},
      {"&HFFFFFFFF", -1.0f},
      {"&H80000000", -2147483648.0f},
      {"&H7FFFFFFF", 2147483648.0f},  // 2^31 - 1 rounds to 2^31 in single precision
      {"&H1000001", 16777216.0f},     // 2^24 + 1 ties to the even 2^24
      {"&O177777", -1.0f},
      {"&O37777777777", -1.0f},
      {"&H000000000FFFFFFFF", -1.0f},  // leading zeros add no bits
      // Negated modulo 2^32: 0xFFFFFFFF, 0xFFFF8000, 0xFFFF0001 have upper bits set.
      {"&H-1", -1.0f},
      {"&H-8000", -32768.0f},
      {"&H-FFFF", -65535.0f},
      // -0xFFFFFFFF modulo 2^32 is 1, whose upper bits are clear.
      {"&H-FFFFFFFF", 1.0f},
      {"&H-0", 0.0f},
  });
}

TEST(CountParser, RadixDigitsWorthMoreThanThirtyTwoBitsOverflow) {
  expectAll({
      {"&H100000000", Error::Overflow},
      {"&HFFFFFFFFF", Error::Overflow},
      {"&H-100000000", Error::Overflow},
      {"&O40000000000", Error::Overflow},
      {"&H123456789ABCDEF0123", Error::Overflow},
  });
}

TEST(CountParser, TypeMarksAfterDecimalNumbers) {
  expectAll({
      {"5%", 5.0f},
      {"5!", 5.0f},
      {"5#", 5.0f},
      {"5&", 5.0f},
      {"5 %", 5.0f},  // blanks may stand between a decimal number and its mark
      {"5\r\t%", 5.0f},
      {"5.5!", 5.5f},
      {"5.5#", 5.5f},
      {"1E2!", 100.0f},
      {"5.5%", Error::TypeMismatch},
      {"5.%", Error::TypeMismatch},
      {"1E2%", Error::TypeMismatch},
      {"1E%", Error::TypeMismatch},
      {"40000%", Error::TypeMismatch},
      {"40000&", 40000.0f},
      {"32767%", 32767.0f},
      {"-32768%", -32768.0f},
      {"32768%", Error::TypeMismatch},
      {"-32769%", Error::TypeMismatch},
      {"-0%", 0.0f},
      {"000000000000000000000000005%", 5.0f},
      {"2147483647&", 2147483648.0f},
      {"-2147483648&", -2147483648.0f},
      {"2147483648&", Error::TypeMismatch},
      {"-2147483649&", Error::TypeMismatch},
      {"1E2&", Error::TypeMismatch},
      {"5.0&", Error::TypeMismatch},
      {"99999999999999999999%", Error::TypeMismatch},
      {"5x%", 5.0f},  // a mark must follow the number directly
  });
}

TEST(CountParser, IntegerMarksAfterTextWithoutDigits) {
  expectAll({
      {"%", Error::TypeMismatch},
      {"&%", Error::TypeMismatch},
      {"-%", Error::TypeMismatch},
      {"- %", Error::TypeMismatch},
      {"E5%", Error::TypeMismatch},
      {".%", Error::TypeMismatch},
      {"-&H10", Error::TypeMismatch},  // a lone sign, then the mark "&"
      {"+&", Error::TypeMismatch},
      {"&H%", Error::TypeMismatch},
      {"&H&", Error::TypeMismatch},
      {"&&", Error::TypeMismatch},
      {"&H-%", Error::TypeMismatch},
      {"-!", 0.0f},
      {"&H!", 0.0f},
  });
}

TEST(CountParser, TypeMarksAfterRadixNumbers) {
  expectAll({
      {"&H10!", 16.0f},
      {"&H10#", 16.0f},
      {"&HFFFF%", -1.0f},  // -1 after the 16-bit reading
      {"&H8000%", -32768.0f},
      {"&HFFFFFFFF%", -1.0f},
      {"&H10000%", Error::TypeMismatch},
      {"&H-10000%", Error::TypeMismatch},
      {"&H10000 %", 65536.0f},  // no blank before the mark in the radix form
      // "&" asks for the 32-bit reading: the upper bits are clear, but 0xFFFF stays 65535.
      {"&HFFFF&", 65535.0f},
      {"&H8000&", 32768.0f},
      {"&H7FFFFFFF&", 2147483648.0f},
      {"&H-80000000&", -2147483648.0f},
      // The digits and sign must fit a signed 32-bit number before the wrap.
      {"&H80000000&", Error::TypeMismatch},
      {"&HFFFFFFFF&", Error::TypeMismatch},
      {"&H-80000001&", Error::TypeMismatch},
      {"&H-FFFFFFFF&", Error::TypeMismatch},
  });
}

TEST(CountParser, OverflowIsCheckedBeforeTheTypeMark) {
  expectAll({
      {"1E39%", Error::Overflow},
      {"1E39&", Error::Overflow},
      {"-1E400%", Error::Overflow},
      {"999999999999999999999999999999999999999999&", Error::Overflow},
      {"&H100000000%", Error::Overflow},
      {"&H100000000&", Error::Overflow},
  });
}

}  // namespace
}  // namespace kestrivo
