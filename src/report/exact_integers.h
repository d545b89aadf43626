#pragma once
// The integer types and the table of powers of ten behind the exact decimal arithmetic of
// the numeric field. Fixed widths throughout, so that every digit comes out the same
// where std::size_t has 32 bits.

#include <array>
#include <cstddef>
#include <cstdint>

#include "report/portable_u128.h"

namespace kestrivo {

using u64 = std::uint64_t;
// The compiler's own 128-bit integers where it has them (gcc and clang on 64-bit targets),
// two 64-bit halves elsewhere (gcc has none on 32-bit targets). KESTRIVO_PORTABLE_INT128
// (the CMake option of that name) takes the halves on every target, to test them where
// the built-in type can check them. Either way, the same digits.
#if defined(__SIZEOF_INT128__) && !defined(KESTRIVO_PORTABLE_INT128)
// __int128 is a GNU type; __extension__ keeps the pedantic warnings quiet about it.
__extension__ using u128 = unsigned __int128;
#else
using u128 = PortableU128;
#endif

// base^0 .. base^(Count - 1), worked out at compile time.
template <typename Unsigned, unsigned Base, std::size_t Count>
constexpr std::array<Unsigned, Count> powersOf() {
  std::array<Unsigned, Count> powers{};
  Unsigned power = 1;
  for (auto& p : powers) {
    p = power;
    power *= Base;
  }
  return powers;
}

// 10^0 to 10^38: every power of ten below 2^128.
inline constexpr auto powersOfTen = powersOf<u128, 10, 39>();

// 10^k as a 64-bit number, for k up to 19.
constexpr u64 pow10(int k) { return static_cast<u64>(powersOfTen[static_cast<std::size_t>(k)]); }

inline constexpr u64 tenTo15 = pow10(15);
inline constexpr u64 tenTo16 = pow10(16);

}  // namespace kestrivo
