#include "gems/gem_walk.h"

#include "gems/gem_tables.h"
#include "gems/gem_walk_derivation.h"
#include "gems/value_variation.h"

namespace kestrivo {

// Worked out by the compiler; constant data of the program, like the gem tables.
constinit const GemWalkTables gemWalkTables = gem_walk_derivation::deriveTables();

WalkedGem GemWalk::nextByTheRules() {
  RandomSource source(state());
  Gem gem = selectGem(source);
  varyGemValue(gem, source);
  high_ = source.state() << 8;
  return {gem, rareGemKind};
}

}  // namespace kestrivo
