#pragma once
// The quick walk of a long report: one gem from the generator's state before its first
// draw. The generator's rule is affine, so the state k draws on is one multiply and one
// add away (RandomSource::jump); a gem's draws then come side by side instead of one
// after the other, and the state of the next gem is picked, without a branch, from the
// number of draws the gem took.
//
// Nothing here restates a rule: the walk's tables (gem_walk_derivation.h) are worked out at
// compile time by running selectGem and varyGemValue themselves on chosen draws. The
// few gems those tables cannot tell (a step chain that repeats twice) are rolled by the
// same two functions on the real generator, a branch taken by about one gem in 300.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "gems/gem.h"
#include "gems/gem_tables.h"
#include "gems/random_source.h"
#include "gems/value_variation.h"

namespace kestrivo {

namespace gem_walk {

inline constexpr std::uint32_t stateCount = 1u << 24;

// How the walk cuts its draws: the category and table rolls and the variation roll by
// rolls of 100, the face roll by its six faces, and the draw after the face by twelfths,
// which settle both dice that can follow it (of 6 and of 4 sides).
inline constexpr std::uint32_t selectionBuckets = 100;
inline constexpr std::uint32_t variationRollBuckets = 100;
inline constexpr std::uint32_t faceBuckets = 6;
inline constexpr std::uint32_t lastBuckets = 12;
// The third selection draw of the two priced tables by tenths, which settle both a roll
// of 5 and a toss of a coin.
inline constexpr std::uint32_t thirdDrawBuckets = 10;
inline constexpr std::uint32_t selectionDraws = 2;  // most often

// Slot 0: the value stays. Slot 1 + 12 f + q: a varied value, face bucket f, last draw q.
inline constexpr std::size_t slotCount = 1 + faceBuckets * lastBuckets;
// A step chain that repeats: slot * 12 + c, c the twelfth of the draw after the repeat.
inline constexpr std::size_t chainSlotCount = slotCount * lastBuckets;
// The tables' capacity: one selected gem per table entry, and the classes of variation of
// each.
inline constexpr std::size_t maxSelectedGems = 200;
inline constexpr std::size_t classStride = 17;
// The class of variation of a gem whose value stays.
inline constexpr std::uint8_t unvariedClass = 0;
// In the selection's and the variation's cells: the walk cannot tell this gem, and leaves
// it to the rules.
inline constexpr std::uint8_t leftToTheRules = 0xFF;
// Selection's cells hold a selected gem, or from here on a group of third draws.
inline constexpr std::uint8_t firstThirdDrawGroup = 0xF0;
inline constexpr std::size_t thirdDrawGroups = leftToTheRules - firstThirdDrawGroup;

// The walk holds the generator's state shifted: in the top 24 bits of a 32-bit word,
// state << 8. There the wrap of 32-bit arithmetic is the generator's modulus, so a jump
// needs no mask, and a draw's bucket is the top word of one 64-bit product.

// A draw's state cut into `buckets` equal runs as rollDie cuts it, (state * n) >> 24,
// taken from the shifted state: every roll of `buckets` sides, or of any die whose sides
// divide it, is the same for every state of one run.
constexpr std::uint32_t bucketOfShifted(std::uint32_t shiftedState, std::uint32_t buckets) {
  return static_cast<std::uint32_t>((std::uint64_t{shiftedState} * buckets) >> 32);
}

// The jump from a gem's shifted state to the shifted state of one of its draws.
struct ShiftedJump {
  std::uint32_t multiplier;
  std::uint32_t increment;
  constexpr std::uint32_t operator()(std::uint32_t shiftedState) const {
    return shiftedState * multiplier + increment;
  }
};
constexpr ShiftedJump shiftedJump(unsigned steps) {
  const StateJump jump = RandomSource::jump(steps);
  return {jump.multiplier, jump.increment << 8};
}

}  // namespace gem_walk

// A gem's name as constant data: its characters and its length.
struct GemName {
  std::array<char, maxGemNameLength> text{};
  std::uint8_t size = 0;

  constexpr GemName() = default;
  constexpr explicit GemName(std::string_view name) : size(static_cast<std::uint8_t>(name.size())) {
    for (std::size_t i = 0; i < name.size(); ++i) text[i] = name[i];
  }
  constexpr std::string_view view() const { return {text.data(), size}; }
};

struct GemWalkTables {
  // Per pair of buckets of the first two draws: the selected gem, or, when selection takes
  // a third draw, firstThirdDrawGroup + the group of its third draws.
  std::array<std::uint8_t, gem_walk::selectionBuckets * gem_walk::selectionBuckets> cell{};
  // Per group and bucket of the third draw: the selected gem, or leftToTheRules.
  std::array<std::uint8_t, gem_walk::thirdDrawGroups * gem_walk::thirdDrawBuckets> thirdDrawGem{};
  // Per slot: the class of slots that vary every value alike, or leftToTheRules when a
  // step chain may repeat.
  std::array<std::uint8_t, gem_walk::slotCount> classOf{};
  // Per chain slot: the class of a chain that repeats once, or leftToTheRules when it
  // repeats again.
  std::array<std::uint8_t, gem_walk::chainSlotCount> chainClassOf{};
  // A variation draw whose shifted state lies below this one varies the value.
  std::uint32_t shiftedVaryingBound = 0;
  // Bit f: a varied gem of face bucket f takes three variation draws, not two.
  std::uint32_t threeDrawFaces = 0;
  // The selected gem's name, held in the table itself: with no pointers in it, the
  // table is read-only data that the loader has no address to write into.
  std::array<GemName, gem_walk::maxSelectedGems> name{};
  // Per kind, selected gem * classStride + class: the gem's value after the variation.
  std::array<float, gem_walk::maxSelectedGems * gem_walk::classStride> value{};
  // For reports that show how a gem came about, and never read by the walk itself: per
  // selected gem the category whose table gave it, and per class what the variation did.
  std::array<GemCategory, gem_walk::maxSelectedGems> category{};
  std::array<std::optional<AppliedVariation>, gem_walk::classStride> variation{};
};

// Worked out while compiling by gem_walk_derivation.h, in the one file that also makes the
// report line of each kind of gem from them (driver/gem_kind_lines.cpp).
extern const GemWalkTables gemWalkTables;

// Kinds of gem: one kind always has the same name and value, so the same report line.
inline constexpr std::size_t gemKindCount = gem_walk::maxSelectedGems * gem_walk::classStride;
// No kind: the walk leaves the gem to the rules, and its line is its own.
inline constexpr std::uint16_t kindLeftToTheRules = 0xFFFF;

// The name and value of a kind of gem.
inline Gem gemOfKind(std::size_t kind) {
  return {gemWalkTables.name[kind / gem_walk::classStride].view(), gemWalkTables.value[kind]};
}

// A gem with how it came about: the category and base value that selection gave, and
// what the variation did to that value.
struct RolledGem {
  Gem gem;  // the name and the value after the variation
  GemCategory category = GemCategory::Base10;
  float baseValue = 0.0f;
  std::optional<AppliedVariation> variation;
};

// A kind of gem with how it came about.
inline RolledGem rolledGemOfKind(std::size_t kind) {
  using gem_walk::classStride;
  const std::size_t id = kind / classStride;
  return {gemOfKind(kind), gemWalkTables.category[id],
          gemWalkTables.value[id * classStride + gem_walk::unvariedClass],
          gemWalkTables.variation[kind % classStride]};
}

// A view kept for the tests and the benchmarks, which walk gem by gem (GemWalk::next):
// the gem and its kind, or kindLeftToTheRules.
struct WalkedGem {
  Gem gem;
  std::uint16_t kind = kindLeftToTheRules;
};

// The walk from one state on, gem after gem. Each gem is exactly the gem that selectGem
// and varyGemValue make from a generator in state(), and afterwards state() is theirs.
class GemWalk {
 public:
  explicit GemWalk(std::uint32_t state) : shiftedState_(state << 8) {}

  // A view kept for the tests, which follow the generator of the rules beside the walk.
  std::uint32_t state() const { return shiftedState_ >> 8; }

  // The kind of the next gem, where the quick walk can tell it, and the state moves past
  // the gem; otherwise kindLeftToTheRules, and the state stays for nextByTheRules().
  // Meant for the inside of a loop: clang's inlining budget falls just short of it.
  [[gnu::always_inline]] std::uint16_t nextKind() {
    using namespace gem_walk;
    // The category roll and the table roll.
    static constexpr ShiftedJump categoryJump = shiftedJump(1), tableJump = shiftedJump(2);
    const std::uint32_t category = categoryJump(shiftedState_);
    const std::uint32_t table = tableJump(shiftedState_);
    return kindAfterSelection<selectionDraws>(
        gemWalkTables.cell[bucketOfShifted(category, selectionBuckets) * selectionBuckets +
                           bucketOfShifted(table, selectionBuckets)]);
  }

  // The next gem by the rules themselves: the one that nextKind() leaves to them.
  RolledGem nextByTheRules() {
    const RuledGem ruled = ruledGem(shiftedState_);
    shiftedState_ = ruled.shiftedState;
    return ruled.gem;
  }

  // The next gem, either way. A view kept for the tests and the benchmarks: the run asks
  // nextKind() and nextByTheRules() itself, so that it writes a kind's line as it stands.
  [[gnu::always_inline]] WalkedGem next() {
    const std::uint16_t kind = nextKind();
    if (kind == kindLeftToTheRules) [[unlikely]]
      return {nextByTheRules().gem, kindLeftToTheRules};
    return {gemOfKind(kind), kind};
  }

 private:
  // The kind of a gem whose selection took `selectionDrawsTaken` draws and gave the cell
  // `selected` (a gem, or a group of third draws), from the variation's draws after them.
  template <std::uint32_t selectionDrawsTaken>
  [[gnu::always_inline]] std::uint16_t kindAfterSelection(std::uint8_t selected) {
    using namespace gem_walk;
    static constexpr ShiftedJump rollJump = shiftedJump(selectionDrawsTaken + 1),
                                 faceJump = shiftedJump(selectionDrawsTaken + 2),
                                 lastJump = shiftedJump(selectionDrawsTaken + 3);
    const GemWalkTables& tables = gemWalkTables;
    const std::uint32_t roll = rollJump(shiftedState_);
    const std::uint32_t face = faceJump(shiftedState_);
    const std::uint32_t last = lastJump(shiftedState_);
    const bool varied = roll < tables.shiftedVaryingBound;
    const std::uint32_t faceBucket = bucketOfShifted(face, faceBuckets);
    // A mask, not a choice: compilers would make a branch of it, one that fails often.
    const std::uint32_t slot = (1 + faceBucket * lastBuckets + bucketOfShifted(last, lastBuckets)) &
                               (0u - static_cast<std::uint32_t>(varied));
    const std::uint8_t variationClass = tables.classOf[slot];
    if (selected >= firstThirdDrawGroup || variationClass == leftToTheRules) [[unlikely]]
      return kindWithExtraDraw<selectionDrawsTaken>(selected, slot);
    const bool third = ((tables.threeDrawFaces >> faceBucket) & 1u) != 0;
    // Selects, not branches: which way a gem goes is a coin toss for the predictor.
    const std::uint32_t afterFace = third ? last : face;
    shiftedState_ = varied ? afterFace : roll;
    return static_cast<std::uint16_t>(std::size_t{selected} * classStride + variationClass);
  }

  // The kind of a gem that takes one draw more: a third selection draw, or the draw after
  // a step chain that repeats once; kindLeftToTheRules for what the quick walk leaves to
  // the rules. Inline, a few instructions that one gem in forty or so takes, so that the
  // loop around it calls nothing.
  template <std::uint32_t selectionDrawsTaken>
  [[gnu::always_inline]] std::uint16_t kindWithExtraDraw(std::uint8_t selected,
                                                         std::uint32_t slot) {
    using namespace gem_walk;
    const GemWalkTables& tables = gemWalkTables;
    if (selected >= firstThirdDrawGroup) {
      if constexpr (selectionDrawsTaken == selectionDraws) {
        static constexpr ShiftedJump thirdJump = shiftedJump(selectionDrawsTaken + 1);
        const std::uint8_t thirdDrawId =
            tables.thirdDrawGem[(selected - firstThirdDrawGroup) * thirdDrawBuckets +
                                bucketOfShifted(thirdJump(shiftedState_), thirdDrawBuckets)];
        if (thirdDrawId != leftToTheRules)
          return kindAfterSelection<selectionDrawsTaken + 1>(thirdDrawId);
      }
      return kindLeftToTheRules;
    }
    static constexpr ShiftedJump chainJump = shiftedJump(selectionDrawsTaken + 4);
    const std::uint32_t chain = chainJump(shiftedState_);
    const std::uint8_t chainClass =
        tables.chainClassOf[slot * lastBuckets + bucketOfShifted(chain, lastBuckets)];
    if (chainClass == leftToTheRules) return kindLeftToTheRules;
    shiftedState_ = chain;
    return static_cast<std::uint16_t>(std::size_t{selected} * classStride + chainClass);
  }

  struct RuledGem {
    RolledGem gem;
    std::uint32_t shiftedState;  // after the gem
  };
  // Out of line, so that the quick path stays small enough to be inlined into loops; and
  // on the state, not the walk, so that the walk's state can stay in a register there.
  static RuledGem ruledGem(std::uint32_t shiftedState);

  std::uint32_t shiftedState_;
};

}  // namespace kestrivo
