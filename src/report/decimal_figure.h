#pragma once
// The decimal figure behind every amount of the report: the exact value that a float
// holds, rounded half up to 16 significant digits. Found with integer arithmetic alone,
// at run time or while compiling.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "report/exact_integers.h"

namespace kestrivo {

// `digits` in [10^15, 10^16) stands for digits x 10^(exponent - 15), so `exponent` is the
// power of ten of the first digit; zero has digits 0 and exponent 0.
struct DecimalFigure {
  std::uint64_t digits = 0;
  int exponent = 0;
};

namespace decimal_figure_detail {

// Powers of five up to 5^44, the largest whose product with a 24-bit significand still
// fits in 128 bits.
inline constexpr auto powersOfFive = powersOf<u128, 5, 45>();

constexpr DecimalFigure figureOfInteger(u128 integer) {
  int digitCount = 1;
  while (digitCount < 39 && integer >= powersOfTen[static_cast<std::size_t>(digitCount)])
    ++digitCount;
  if (digitCount <= 16) {
    return {static_cast<u64>(integer * powersOfTen[static_cast<std::size_t>(16 - digitCount)]),
            digitCount - 1};
  }
  const u128 unit = powersOfTen[static_cast<std::size_t>(digitCount - 16)];
  u128 kept = integer / unit;
  if (integer % unit >= unit / 2) ++kept;
  if (kept == tenTo16) return {tenTo15, digitCount};
  return {static_cast<u64>(kept), digitCount - 1};
}

// floor(significand x 2^exponentOfTwo x 10^exponentOfTen), and whether the part dropped is
// at least one half; the result must be below 2^64 (the callers keep it below 10^17).
struct Scaled {
  u64 whole;
  bool half;
};

constexpr Scaled scaleByPowerOfTen(u64 significand, int exponentOfTwo, int exponentOfTen) {
  // The value is significand x 5^exponentOfTen x 2^(exponentOfTen + exponentOfTwo): the
  // product with the power of five is formed in 192 bits, high x 2^64 + low, since that
  // power reaches 2^142 for the smallest subnormals. The table ends at 5^44; the fives
  // beyond it, at most 5^16, multiply the significand first, which stays below 2^64.
  u64 multiplicand = significand;
  int tabledFives = exponentOfTen;
  if (exponentOfTen > 44) {
    multiplicand =
        significand * static_cast<u64>(powersOfFive[static_cast<std::size_t>(exponentOfTen - 44)]);
    tabledFives = 44;
  }
  const u128 powerOfFive = powersOfFive[static_cast<std::size_t>(tabledFives)];
  const u128 lowProduct = u128{multiplicand} * static_cast<u64>(powerOfFive);
  const u128 high = u128{multiplicand} * static_cast<u64>(powerOfFive >> 64) + (lowProduct >> 64);
  const u64 low = static_cast<u64>(lowProduct);
  // The power of two shifts the product: `shift` bits to the right, to the left if negative.
  const int shift = -exponentOfTwo - exponentOfTen;
  if (shift <= 0) return {static_cast<u64>(((high << 64) | low) << -shift), false};
  if (shift < 64) {
    return {static_cast<u64>((high << (64 - shift)) | (low >> shift)),
            ((low >> (shift - 1)) & 1) != 0};
  }
  if (shift == 64) return {static_cast<u64>(high), (low >> 63) != 0};
  return {static_cast<u64>(high >> (shift - 64)), ((high >> (shift - 65)) & 1) != 0};
}

// A magnitude below 2^24 with bits after the binary point: significand x 2^exponentOfTwo
// with a negative exponent. It is scaled by the power of ten that brings it into
// [10^15, 10^16), whose exponent runs from 8 (just below 2^24) to 60 (the smallest
// subnormal).
constexpr DecimalFigure figureOfFraction(u64 significand, int exponentOfTwo) {
  // floor(log2) of the magnitude is exact from the bits; floor of it times log10(2)
  // (78913 / 2^18, exact for these exponents) is the decimal exponent or one below it.
  const int leadingBitExponent = static_cast<int>(std::bit_width(significand)) - 1 + exponentOfTwo;
  int exponentOfTen = 15 - ((leadingBitExponent * 78913) >> 18);
  exponentOfTen = std::clamp(exponentOfTen, 8, 60);
  Scaled scaled = scaleByPowerOfTen(significand, exponentOfTwo, exponentOfTen);
  // An estimate one too high leaves the product below 10^17; the exact product settles it.
  while (scaled.whole >= tenTo16 && exponentOfTen > 8)
    scaled = scaleByPowerOfTen(significand, exponentOfTwo, --exponentOfTen);
  while (scaled.whole < tenTo15 && exponentOfTen < 60)
    scaled = scaleByPowerOfTen(significand, exponentOfTwo, ++exponentOfTen);
  const u64 rounded = scaled.whole + (scaled.half ? 1 : 0);
  if (rounded == tenTo16) return {tenTo15, 16 - exponentOfTen};
  return {rounded, 15 - exponentOfTen};
}

}  // namespace decimal_figure_detail

// The figure of the magnitude whose bit pattern is given (sign bit clear, not NaN or
// infinity). Constant, too: the report lines of the quick walk's kinds of gem are made
// while compiling.
constexpr DecimalFigure decimalFigure(std::uint32_t magnitudeBits) {
  using namespace decimal_figure_detail;
  const std::uint32_t biasedExponent = magnitudeBits >> 23;
  u64 significand = magnitudeBits & 0x7F'FFFFu;
  int exponentOfTwo = -149;
  if (biasedExponent != 0) {
    significand |= 0x80'0000u;
    exponentOfTwo = static_cast<int>(biasedExponent) - 150;
  }
  if (significand == 0) return {};
  if (exponentOfTwo >= 0) return figureOfInteger(u128{significand} << exponentOfTwo);
  return figureOfFraction(significand, exponentOfTwo);
}

}  // namespace kestrivo
