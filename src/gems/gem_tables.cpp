/*
 * Maps each gem category to a fixed name, viewing string literals, so the result never dangles.
 */
#include "gems/gem_tables.h"

namespace kestrivo {

std::string_view nameOf(GemCategory category) {
  switch (category) {
    case GemCategory::Base10: return "Base10";
    case GemCategory::Base50: return "Base50";
    case GemCategory::Base100: return "Base100";
    case GemCategory::Base500: return "Base500";
    case GemCategory::PricedMaterial: return "PricedMaterial";
    case GemCategory::Shell: return "Shell";
    case GemCategory::Base1000: return "Base1000";
    case GemCategory::Base5000: return "Base5000";
  }
  // Reached only by a value cast from outside the eight enumerators.
  return "";
}

}  // namespace kestrivo
