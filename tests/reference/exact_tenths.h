#pragma once
// The variation's tenths worked out without floating-point division, to check the tool's
// once-rounded quotient against.

#include <cmath>
#include <cstdint>

namespace kestrivo::reference {

// (m * v) / 10 rounded once to the nearest single, ties to even, computed from the
// integer significand of v without any floating-point division: v = s * 2^e exactly, so
// the result is (m s / 10) * 2^e, and m s / 10 is rounded to 24 significant bits by hand.
inline float exactTenths(float value, int multiplier) {
  int exponent = 0;
  const float fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent
  // 24-bit whole significand: value = significand * 2^(exponent - 24).
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 24));
  exponent -= 24;
  // Scale the numerator up so the quotient carries at least 24 + 2 bits, then keep the
  // remainder as the sticky part.
  // m s < 2^28, so the scaled numerator stays below 2^58.
  const std::uint64_t numerator = significand * static_cast<std::uint64_t>(multiplier) << 30;
  exponent -= 30;
  std::uint64_t quotient = numerator / 10;
  bool sticky = numerator % 10 != 0;
  // Shift the quotient down to exactly 24 bits, collecting the bits shifted out.
  int width = 0;
  for (std::uint64_t q = quotient; q != 0; q >>= 1) ++width;
  const int drop = width - 24;
  const std::uint64_t one = 1;
  const std::uint64_t dropped = quotient & ((one << drop) - 1);
  const std::uint64_t half = one << (drop - 1);
  quotient >>= drop;
  exponent += drop;
  const bool above = dropped > half || (dropped == half && sticky);
  const bool tie = dropped == half && !sticky;
  if (above || (tie && (quotient & 1) != 0)) ++quotient;  // may carry to 2^24: still exact
  return static_cast<float>(std::ldexp(static_cast<double>(quotient), exponent));
}

}  // namespace kestrivo::reference
