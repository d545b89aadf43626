#pragma once
// Amounts in whole cents: a gem's value as its report line shows it, and exact sums of
// such values. The report's own total is the running single-precision total of the
// rules, which drifts from the sum of the values it prints; these sums do not.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "report/numeric_field.h"

namespace kestrivo {

// The value rounded half up to the hundredth exactly as the numeric field rounds it, in
// cents. Gem values are positive and far below 10^17 gp; the sign is dropped, and a
// value too large for 64 bits of cents (no gem comes near it) gives the largest count.
constexpr std::uint64_t centsOf(float value) {
  using namespace numeric_field_detail;
  const std::uint32_t magnitudeBits = std::bit_cast<std::uint32_t>(value) & 0x7FFF'FFFFu;
  if (magnitudeBits >= 0x7F80'0000u) return UINT64_MAX;  // an infinity or a NaN
  const DigitRun rounded = roundToPlaces(decimalFigure(magnitudeBits), 2);
  std::uint64_t cents = 0;
  for (int i = 0; i < rounded.count; ++i) {
    const auto digit = static_cast<std::uint64_t>(rounded.text[static_cast<std::size_t>(i)] - '0');
    if (cents > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    cents = cents * 10 + digit;
  }
  // The run stands for its digits x 10^scale, with scale -2 or, for amounts of 16 or more
  // integer digits, above it.
  for (int place = -2; place < rounded.scale; ++place) {
    if (cents > UINT64_MAX / 10) return UINT64_MAX;
    cents *= 10;
  }
  return cents;
}

// Cents in plain digits, as data: "1234.56", "0.13"; with `trimmed`, the shortest form
// that keeps the amount ("1234.5", "100").
std::string plainAmount(std::uint64_t cents, bool trimmed = false);

// Cents with thousands grouped, for people: "1,234,567.89".
std::string groupedAmount(std::uint64_t cents);

// A count with thousands grouped: "16,777,215".
std::string groupedCount(std::uint64_t count);

}  // namespace kestrivo
