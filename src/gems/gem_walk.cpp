#include "gems/gem_walk.h"

#include "gems/gem_tables.h"
#include "gems/gem_walk_derivation.h"
#include "gems/value_variation.h"

namespace kestrivo {

// Worked out by the compiler; constant data of the program, like the gem tables.
constinit const GemWalkTables gemWalkTables = gem_walk_derivation::deriveTables();

GemWalk::RuledGem GemWalk::ruledGem(std::uint32_t high) {
  RandomSource source(high >> 8);
  Gem gem = selectGem(source);
  varyGemValue(gem, source);
  return {gem, source.state() << 8};
}

}  // namespace kestrivo
