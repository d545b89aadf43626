#include "report/decimal_figure.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrivo {
namespace {

struct FigureCase {
  std::uint32_t bits;
  DecimalFigure expected;
  const char* why;
};

// Expected figures worked out from the exact decimal expansion of each value.
const std::vector<FigureCase> FigureCases = {
    {0x0000'0000u, {0, 0}, "zero has no digits"},
    {0x3F80'0000u, {1'000'000'000'000'000, 0}, "1: a short value is filled with zeros"},
    {0x4B7F'FFFFu, {1'677'721'500'000'000, 7}, "2^24 - 1, the last odd integer"},
    {0x3BA0'0000u, {4'882'812'500'000'000, -3}, "0.0048828125, exact in 8 digits"},
    {0x3DCC'CCCDu, {1'000'000'014'901'161, -1}, "0.1f = 0.10000000149011611938...: 17th digit 1"},
    {0x3E99'999Au, {3'000'000'119'209'290, -1}, "0.3f = 0.30000001192092895507...: 17th digit 5"},
    {0x5D80'0000u, {1'152'921'504'606'847, 18}, "2^60 = 1152921504606846976: integer rounded up"},
    {0x7F7F'FFFFu, {3'402'823'466'385'289, 38}, "largest float, 39 digits"},
    {0x0080'0000u, {1'175'494'350'822'288, -38}, "smallest normal 2^-126: 17th digit 5"},
    {0x007F'FFFFu, {1'175'494'210'692'441, -38}, "largest subnormal"},
    {0x0000'0001u, {1'401'298'464'324'817, -45}, "smallest subnormal, 1.4012984643248170709e-45"},
};

TEST(DecimalFigure, SixteenDigitsRoundedHalfUp) {
  for (const FigureCase& c : FigureCases) {
    SCOPED_TRACE(c.why);
    const DecimalFigure figure = decimalFigure(c.bits);
    EXPECT_EQ(figure.digits, c.expected.digits);
    EXPECT_EQ(figure.exponent, c.expected.exponent);
  }
}

TEST(DecimalFigure, PowersOfTenHaveTheirOwnExponent) {
  // Next to a power of ten the first guess of the exponent can be one off; 10^k itself
  // (exact up to 10^10) must give the figure 1 followed by zeros and exponent k.
  float power = 1.0f;
  for (int k = 0; k <= 10; ++k, power *= 10.0f) {
    SCOPED_TRACE(k);
    const DecimalFigure figure = decimalFigure(std::bit_cast<std::uint32_t>(power));
    EXPECT_EQ(figure.digits, 1'000'000'000'000'000u);
    EXPECT_EQ(figure.exponent, k);
  }
}

}  // namespace
}  // namespace kestrivo
