#pragma once
// An unsigned 128-bit integer made of two 64-bit halves, for compilers that have no
// `unsigned __int128` (gcc has it on no 32-bit target). It stands in for the built-in type
// in the exact decimal arithmetic of the numeric field, so it has that type's behaviour:
// every operation wraps modulo 2^128, shifts take counts 0 to 127, and everything is
// `constexpr`, since the report lines of the quick walk are made while compiling. It has
// only the operations that arithmetic uses.

#include <bit>
#include <compare>
#include <cstdint>

namespace kestrivo {

class PortableU128 {
 public:
  constexpr PortableU128() = default;
  // Implicit, like the built-in type's conversion from the narrower unsigned integers:
  // `u128 power = 1` and `kept == tenTo16` read the same with either type.
  // NOLINTNEXTLINE(google-explicit-constructor): a drop-in for a built-in integer type
  constexpr PortableU128(std::uint64_t low) : low_(low) {}

  constexpr explicit operator std::uint64_t() const { return low_; }

  friend constexpr bool operator==(const PortableU128&, const PortableU128&) = default;
  friend constexpr std::strong_ordering operator<=>(PortableU128 a, PortableU128 b) {
    return a.high_ != b.high_ ? a.high_ <=> b.high_ : a.low_ <=> b.low_;
  }

  friend constexpr PortableU128 operator+(PortableU128 a, PortableU128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1u : 0u), low};
  }
  friend constexpr PortableU128 operator-(PortableU128 a, PortableU128 b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1u : 0u), a.low_ - b.low_};
  }
  friend constexpr PortableU128 operator*(PortableU128 a, PortableU128 b) {
    // The high halves' products with each other fall beyond 2^128.
    PortableU128 product = wideProduct(a.low_, b.low_);
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }
  friend constexpr PortableU128 operator/(PortableU128 a, PortableU128 b) {
    PortableU128 remainder;
    return divide(a, b, remainder);
  }
  friend constexpr PortableU128 operator%(PortableU128 a, PortableU128 b) {
    PortableU128 remainder;
    divide(a, b, remainder);
    return remainder;
  }

  friend constexpr PortableU128 operator<<(PortableU128 a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {a.low_ << (shift - 64), 0};
    return {(a.high_ << shift) | (a.low_ >> (64 - shift)), a.low_ << shift};
  }
  friend constexpr PortableU128 operator>>(PortableU128 a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {0, a.high_ >> (shift - 64)};
    return {a.high_ >> shift, (a.low_ >> shift) | (a.high_ << (64 - shift))};
  }
  friend constexpr PortableU128 operator|(PortableU128 a, PortableU128 b) {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  friend constexpr PortableU128 operator&(PortableU128 a, PortableU128 b) {
    return {a.high_ & b.high_, a.low_ & b.low_};
  }

  constexpr PortableU128& operator*=(PortableU128 b) { return *this = *this * b; }
  constexpr PortableU128& operator++() { return *this = *this + 1u; }

 private:
  constexpr PortableU128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  // The whole product of two 64-bit numbers, from four products of their 32-bit halves.
  static constexpr PortableU128 wideProduct(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t lowMask = 0xFFFF'FFFFu;
    const std::uint64_t lowLow = (a & lowMask) * (b & lowMask);
    const std::uint64_t highLow = (a >> 32) * (b & lowMask);
    const std::uint64_t lowHigh = (a & lowMask) * (b >> 32);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    // The middle column: at most three numbers below 2^32 each, so no carry is lost.
    const std::uint64_t middle = (lowLow >> 32) + (highLow & lowMask) + (lowHigh & lowMask);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & lowMask)};
  }

  constexpr int bitWidth() const {
    return high_ != 0 ? 64 + static_cast<int>(std::bit_width(high_))
                      : static_cast<int>(std::bit_width(low_));
  }

  // Long division, one bit of the quotient at a time, from the divisor shifted up under
  // the dividend's leading bit; the tool's quotients have some 60 bits. The divisor is not
  // zero, as with the built-in type.
  static constexpr PortableU128 divide(PortableU128 dividend, PortableU128 divisor,
                                       PortableU128& remainder) {
    PortableU128 quotient = 0u;
    remainder = dividend;
    if (dividend < divisor) return quotient;
    const int shift = dividend.bitWidth() - divisor.bitWidth();
    PortableU128 shifted = divisor << shift;
    for (int bit = shift; bit >= 0; --bit, shifted = shifted >> 1) {
      if (remainder >= shifted) {
        remainder = remainder - shifted;
        quotient = quotient | (PortableU128{1u} << bit);
      }
    }
    return quotient;
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

}  // namespace kestrivo
