#pragma once
// The variation roll that may change a gem's value after selection.

#include <cstdint>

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

// One rung up the ladder 10, 50, 100, 500, 1000, 5000; off it, and above it, doubled.
float stepUp(float value);
// One rung down the ladder; off it, and below it, halved.
float stepDown(float value);

// (multiplier * value) / 10, formed in double precision and rounded once.
float scaleByTenths(float value, int multiplier);

template <DrawSource Source>
void varyGemValue(Gem& gem, Source& source) {
  if (rollDie(source, 100) > 33) return;
  float& value = gem.value;
  switch (static_cast<VariationFace>(rollDie(source, 6))) {
    case VariationFace::StepUp:
      do value = stepUp(value);
      while (rollDie(source, 6) == 1);
      break;
    case VariationFace::Double: value *= 2.0f; break;
    case VariationFace::RaiseTenths: value = scaleByTenths(value, 10 + rollDie(source, 6)); break;
    case VariationFace::LowerTenths: value = scaleByTenths(value, 10 - rollDie(source, 4)); break;
    case VariationFace::Halve: value /= 2.0f; break;
    case VariationFace::StepDown:
      do value = stepDown(value);
      while (rollDie(source, 6) == 6);
      break;
  }
}

}  // namespace kestrivo
