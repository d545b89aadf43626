#pragma once

#include <cstddef>
#include <string_view>

namespace kestrivo {

// The gem being rolled: a name from the gem tables and a value in gold pieces.
struct Gem {
  std::string_view name;
  float value = 0.0f;

  // Kept for the tests, which compare whole gems.
  friend bool operator==(const Gem&, const Gem&) = default;
};

// The longest name of the gem tables, which check it at compile time.
inline constexpr std::size_t maxGemNameLength = 18;

}  // namespace kestrivo
