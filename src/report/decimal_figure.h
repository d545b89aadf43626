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

  friend constexpr bool operator==(const DecimalFigure&, const DecimalFigure&) = default;
};

namespace decimal_figure_detail {

// Powers of five up to 5^44, the largest whose product with a 24-bit significand still
// fits in 128 bits.
inline constexpr auto powersOfFive = powersOf<u128, 5, 45>();

constexpr DecimalFigure figureOfInteger(u128 n) {
  int count = 1;
  while (count < 39 && n >= powersOfTen[static_cast<std::size_t>(count)]) ++count;
  if (count <= 16) {
    return {static_cast<u64>(n * powersOfTen[static_cast<std::size_t>(16 - count)]), count - 1};
  }
  const u128 unit = powersOfTen[static_cast<std::size_t>(count - 16)];
  u128 kept = n / unit;
  if (n % unit >= unit / 2) ++kept;
  if (kept == tenTo16) return {tenTo15, count};
  return {static_cast<u64>(kept), count - 1};
}

// floor(m x 2^q x 10^k), and whether the part dropped is at least one half; the result
// must be below 2^64 (the callers keep it below 10^17).
struct Scaled {
  u64 whole;
  bool half;
};

constexpr Scaled scaleByPowerOfTen(u64 m, int q, int k) {
  // m x 10^k x 2^q = m x 5^k x 2^(k + q): the product m x 5^k is formed in 192 bits,
  // hi x 2^64 + lo, since 5^k reaches 2^142 for the smallest subnormals.
  u64 b = m;
  int rest = k;
  if (k > 44) {
    b = m * static_cast<u64>(powersOfFive[static_cast<std::size_t>(k - 44)]);
    rest = 44;
  }
  const u128 c = powersOfFive[static_cast<std::size_t>(rest)];
  const u128 low = u128{b} * static_cast<u64>(c);
  const u128 hi = u128{b} * static_cast<u64>(c >> 64) + (low >> 64);
  const u64 lo = static_cast<u64>(low);
  const int s = -q - k;
  if (s <= 0) return {static_cast<u64>(((hi << 64) | lo) << -s), false};
  if (s < 64) {
    return {static_cast<u64>((hi << (64 - s)) | (lo >> s)), ((lo >> (s - 1)) & 1) != 0};
  }
  if (s == 64) return {static_cast<u64>(hi), (lo >> 63) != 0};
  return {static_cast<u64>(hi >> (s - 64)), ((hi >> (s - 65)) & 1) != 0};
}

// A magnitude below 2^24 with bits after the binary point: m x 2^q with q < 0. It is
// scaled by the power of ten k that brings it into [10^15, 10^16); k runs from 8 (just
// below 2^24) to 60 (the smallest subnormal).
constexpr DecimalFigure figureOfFraction(u64 m, int q) {
  // floor(log2) of the magnitude is exact from the bits; floor of it times log10(2)
  // (78913 / 2^18, exact for these exponents) is the decimal exponent or one below it.
  const int binaryExponent = static_cast<int>(std::bit_width(m)) - 1 + q;
  int k = 15 - ((binaryExponent * 78913) >> 18);
  k = std::clamp(k, 8, 60);
  Scaled scaled = scaleByPowerOfTen(m, q, k);
  // An estimate one too high leaves the product below 10^17; the exact product settles it.
  while (scaled.whole >= tenTo16 && k > 8) scaled = scaleByPowerOfTen(m, q, --k);
  while (scaled.whole < tenTo15 && k < 60) scaled = scaleByPowerOfTen(m, q, ++k);
  const u64 rounded = scaled.whole + (scaled.half ? 1 : 0);
  if (rounded == tenTo16) return {tenTo15, 16 - k};
  return {rounded, 15 - k};
}

}  // namespace decimal_figure_detail

// The figure of the magnitude whose bit pattern is given (sign bit clear, not NaN or
// infinity). Constant, too: the report lines of the quick walk's kinds of gem are made
// while compiling.
constexpr DecimalFigure decimalFigure(std::uint32_t magnitudeBits) {
  using namespace decimal_figure_detail;
  const std::uint32_t biased = magnitudeBits >> 23;
  u64 m = magnitudeBits & 0x7F'FFFFu;
  int q = -149;
  if (biased != 0) {
    m |= 0x80'0000u;
    q = static_cast<int>(biased) - 150;
  }
  if (m == 0) return {};
  if (q >= 0) return figureOfInteger(u128{m} << q);
  return figureOfFraction(m, q);
}

}  // namespace kestrivo
