#include "gems/random_source.h"

#include <bit>

namespace kestrivo {

float secondsSinceMidnight(int hours, int minutes, int seconds, int hundredths) {
  const long total = ((60L * hours + minutes) * 60 + seconds) * 100 + hundredths;
  // Both operands are exact in single precision, so rounding the double quotient to
  // single precision gives the correctly rounded single quotient.
  return static_cast<float>(static_cast<double>(total) / 100.0);
}

std::uint16_t seedWord(float secondsSinceMidnight) {
  const double seed = -static_cast<double>(secondsSinceMidnight);  // at midnight -0.0
  const auto bits = std::bit_cast<std::uint64_t>(seed);
  return static_cast<std::uint16_t>((bits >> 48) ^ (bits >> 32));
}

void RandomSource::seed(float secondsSinceMidnight) {
  // The seed word replaces bits 8 to 23 of the state; bits 0 to 7 become 0.
  state_ = static_cast<std::uint32_t>(seedWord(secondsSinceMidnight)) << 8;
}

}  // namespace kestrivo
