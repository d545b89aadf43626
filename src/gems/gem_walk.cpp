/*
 * Rolls a whole gem draw by draw on a generator resumed from the walk's state.
 */
#include "gems/gem_walk.h"

#include "gems/gem_tables.h"
#include "gems/value_variation.h"

namespace kestrivo {

GemWalk::RuledGem GemWalk::ruledGem(std::uint32_t shiftedState) {
  RandomSource source(shiftedState >> 8);
  const GemSelection selected = selectGemWithCategory(source);
  // A copy is varied, so that selected keeps the base value.
  Gem gem = selected.gem;
  const std::optional<AppliedVariation> variation = varyGemValue(gem, source);
  return {{gem, selected.category, selected.gem.value, variation}, source.state() << 8};
}

}  // namespace kestrivo
