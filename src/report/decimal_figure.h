#pragma once
// The decimal figure behind every amount of the report: the exact value that a float
// holds, rounded half up to 16 significant digits. Found with integer arithmetic alone.

#include <cstdint>

namespace kestrivo {

// `digits` in [10^15, 10^16) stands for digits x 10^(exponent - 15), so `exponent` is the
// power of ten of the first digit; zero has digits 0 and exponent 0.
struct DecimalFigure {
  std::uint64_t digits = 0;
  int exponent = 0;

  friend constexpr bool operator==(const DecimalFigure&, const DecimalFigure&) = default;
};

// The figure of the magnitude whose bit pattern is given (sign bit clear, not NaN or
// infinity).
DecimalFigure decimalFigure(std::uint32_t magnitudeBits);

}  // namespace kestrivo
