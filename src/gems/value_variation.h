#pragma once
// The variation roll that may change a gem's value after selection.

#include <cstdint>
#include <optional>
#include <string_view>

#include "gems/gem.h"
#include "gems/random_source.h"

namespace kestrivo {

// The six faces of the face roll, in face order.
enum class VariationFace : std::uint8_t {
  StepUp = 1,
  Double,
  RaiseTenths,
  LowerTenths,
  Halve,
  StepDown,
};

// The face's name as the code spells it: "StepUp" ... "StepDown".
std::string_view nameOf(VariationFace face);

// What the amount of a face counts, as the reports name it: "steps" or "tenths"; empty
// for Double and Halve, which have none.
std::string_view amountNameOf(VariationFace face);

// What a variation did to a value: its face and, for the faces that have one, how much.
struct AppliedVariation {
  VariationFace face = VariationFace::Double;
  // StepUp and StepDown: the steps made (at least 1). RaiseTenths and LowerTenths: the
  // multiplier, 11 to 16 or 6 to 9. Double and Halve: 0.
  std::uint32_t amount = 0;

  friend bool operator==(const AppliedVariation&, const AppliedVariation&) = default;
};

// One rung up the ladder 10, 50, 100, 500, 1000, 5000; off it, and above it, doubled.
constexpr float stepUp(float value) {
  // Alternatives, not a chain: a step ends at its match, so 500 gives 1000, not 5000.
  if (value == 1000.0f) return 5000.0f;
  if (value == 500.0f) return 1000.0f;
  if (value == 100.0f) return 500.0f;
  if (value == 50.0f) return 100.0f;
  if (value == 10.0f) return 50.0f;
  return value * 2.0f;
}

// One rung down the ladder; off it, and below it, halved.
constexpr float stepDown(float value) {
  if (value == 50.0f) return 10.0f;
  if (value == 100.0f) return 50.0f;
  if (value == 500.0f) return 100.0f;
  if (value == 1000.0f) return 500.0f;
  if (value == 5000.0f) return 1000.0f;
  return value / 2.0f;
}

// (multiplier * value) / 10, formed in double precision and rounded once.
constexpr float scaleByTenths(float value, int multiplier) {
  // The product is exact in double precision; only the quotient is rounded, once, when
  // it is stored. A single-precision factor such as 1.2f would give other values.
  return static_cast<float>(static_cast<double>(multiplier) * static_cast<double>(value) / 10.0);
}

// Makes the variation roll and whatever the face draws, and changes the value in place.
// Gives back what it did; nothing when the variation roll left the value as it was.
template <DrawSource Source>
constexpr std::optional<AppliedVariation> varyGemValue(Gem& gem, Source& source) {
  if (source.rollDie(100) > 33) return std::nullopt;
  float& value = gem.value;
  const auto face = static_cast<VariationFace>(source.rollDie(6));
  std::uint32_t amount = 0;
  switch (face) {
    case VariationFace::StepUp:
      do {
        value = stepUp(value);
        ++amount;
      } while (source.rollDie(6) == 1);
      break;
    case VariationFace::Double: value *= 2.0f; break;
    case VariationFace::RaiseTenths: {
      const int multiplier = 10 + source.rollDie(6);
      value = scaleByTenths(value, multiplier);
      amount = static_cast<std::uint32_t>(multiplier);
      break;
    }
    case VariationFace::LowerTenths: {
      const int multiplier = 10 - source.rollDie(4);
      value = scaleByTenths(value, multiplier);
      amount = static_cast<std::uint32_t>(multiplier);
      break;
    }
    case VariationFace::Halve: value /= 2.0f; break;
    case VariationFace::StepDown:
      do {
        value = stepDown(value);
        ++amount;
      } while (source.rollDie(6) == 6);
      break;
  }
  return AppliedVariation{face, amount};
}

}  // namespace kestrivo
