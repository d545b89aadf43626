#include "gems/value_variation.h"

namespace kestrivo {

std::string_view nameOf(VariationFace face) {
  switch (face) {
    case VariationFace::StepUp: return "StepUp";
    case VariationFace::Double: return "Double";
    case VariationFace::RaiseTenths: return "RaiseTenths";
    case VariationFace::LowerTenths: return "LowerTenths";
    case VariationFace::Halve: return "Halve";
    case VariationFace::StepDown: return "StepDown";
  }
  return "";
}

float stepUp(float value) {
  // Alternatives, not a chain: a step ends at its match, so 500 gives 1000, not 5000.
  if (value == 1000.0f) return 5000.0f;
  if (value == 500.0f) return 1000.0f;
  if (value == 100.0f) return 500.0f;
  if (value == 50.0f) return 100.0f;
  if (value == 10.0f) return 50.0f;
  return value * 2.0f;
}

float stepDown(float value) {
  if (value == 50.0f) return 10.0f;
  if (value == 100.0f) return 50.0f;
  if (value == 500.0f) return 100.0f;
  if (value == 1000.0f) return 500.0f;
  if (value == 5000.0f) return 1000.0f;
  return value / 2.0f;
}

float scaleByTenths(float value, int multiplier) {
  // The product is exact in double precision; only the quotient is rounded, once, when
  // it is stored. A single-precision factor such as 1.2f would give other values.
  return static_cast<float>(static_cast<double>(multiplier) * static_cast<double>(value) / 10.0);
}

}  // namespace kestrivo
