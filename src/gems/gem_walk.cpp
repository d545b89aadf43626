#include "gems/gem_walk.h"

#include "gems/gem_tables.h"
#include "gems/value_variation.h"

namespace kestrivo {

GemWalk::RuledGem GemWalk::ruledGem(std::uint32_t high) {
  RandomSource source(high >> 8);
  Gem gem = selectGem(source);
  varyGemValue(gem, source);
  return {gem, source.state() << 8};
}

}  // namespace kestrivo
