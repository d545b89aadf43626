/*
 * Maps a face to fixed text through plain switches over string literals, so the returned views
 * never dangle and nothing is allocated.
 */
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
  // Reached only by a value cast from outside 1 to 6, such as 0, which gets an empty name.
  return "";
}

std::string_view amountNameOf(VariationFace face) {
  switch (face) {
    case VariationFace::StepUp:
    case VariationFace::StepDown: return "steps";
    case VariationFace::RaiseTenths:
    case VariationFace::LowerTenths: return "tenths";
    case VariationFace::Double:
    case VariationFace::Halve: return "";
  }
  return "";
}

}  // namespace kestrivo
