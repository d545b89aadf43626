#pragma once
// Tables of powers for the exact decimal arithmetic of the numeric picture.

#include <array>
#include <cstddef>

namespace kestrivo {

// base^0 .. base^(Count - 1) in Unsigned, worked out at compile time.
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

}  // namespace kestrivo
