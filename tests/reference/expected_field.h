#pragma once
// The report field's normal form as the rules make it, worked out on the exact binary
// value in whole numbers: cents rounded half up, then grouped digits right-aligned in 10
// places, a 0 in front of the point below 1. For amounts below 10^6 only.

#include <bit>
#include <cstdint>
#include <string>

namespace kestrivo::reference {

inline std::string expectedField(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t exponentBits = bits >> 23;
  std::uint64_t significand = bits & 0x7FFFFFu;
  int exponent = -149;
  if (exponentBits != 0) {
    significand |= 0x800000u;
    exponent = static_cast<int>(exponentBits) - 150;
  }
  // value = significand * 2^exponent; cents = floor(value * 100 + 1/2).
  std::uint64_t cents = 0;
  if (exponent >= 0) {
    cents = (significand << exponent) * 100;
  } else if (exponent > -60) {
    const int shift = -exponent;
    cents = (significand * 100 + (std::uint64_t{1} << (shift - 1))) >> shift;
  }
  const std::string whole = std::to_string(cents / 100);
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  const std::string decimals = {static_cast<char>('0' + cents / 10 % 10),
                                static_cast<char>('0' + cents % 10)};
  const std::string text = grouped + "." + decimals;
  return std::string(10 - text.size(), ' ') + text;
}

}  // namespace kestrivo::reference
