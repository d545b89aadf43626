#pragma once
// How the quick walk's tables are worked out from the gem tables and the variation, by
// running selectGem and varyGemValue on chosen draws; everything here runs while
// compiling. The walk keeps the result as gemWalkTables; what else is made from a kind of
// gem (its report line) starts from deriveTables() as well, so nothing is typed twice.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "gems/gem_tables.h"
#include "gems/gem_walk.h"
#include "gems/value_variation.h"

namespace kestrivo::gem_walk_derivation {

using namespace gem_walk;

// The tables are only ever worked out while compiling, where a call of this function,
// which is not constexpr, stops the compiler and shows the reason. (Not a throw: some
// targets build without exceptions.) Each reason names an assumption of the walk that a
// change of the gem tables or of the variation has broken, and what to change:
// - "more distinct values than the tables hold", "more classes of variation than the
//   tables hold", "more groups of third draws than the tables hold": a table grew; raise
//   maxValues, maxClasses with classStride, or lower firstThirdDrawGroup (gem_walk.h).
// - "a third draw varies within a bucket", "the variation varies within a bucket": a die
//   no longer has the same face for every state of a bucket; cut that draw into buckets
//   whose number every die rolled on it divides (thirdDrawBuckets, faceBuckets,
//   lastBuckets, variationRollBuckets).
// - "the face depends on the value", "the first class leaves the value": the variation's
//   face or amount no longer follows from its draws alone, or an unvaried gem varies.
// - "the draws taken depend on the value", "the draws of a face depend on the last draw",
//   "a face takes two or three draws", "an unvaried gem takes one draw", "a chain that
//   repeats once takes four draws", "the varying rolls are not one run from the lowest":
//   the variation takes its draws in another pattern than the walk follows (GemWalk's
//   kindAfterSelection and kindWithExtraDraw); teach the walk the new pattern, or leave
//   those gems to the rules by giving their slots the class `leftToTheRules`.
inline void cannotDerive(const char* /*reason*/) {}

// ---- Draws chosen by state ---------------------------------------------------------

// The lowest and the highest state of a bucket.
constexpr std::uint32_t lowestOf(std::uint32_t bucket, std::uint32_t buckets) {
  return static_cast<std::uint32_t>((std::uint64_t{bucket} * stateCount + buckets - 1) / buckets);
}
constexpr std::uint32_t highestOf(std::uint32_t bucket, std::uint32_t buckets) {
  return lowestOf(bucket + 1, buckets) - 1;
}

// The draws of chosen states, for running the rules at compile time. Asked for more than
// it holds, it notes that it overran and hands out draws from the middle, which end
// every repeat of the variation.
class ChosenDraws {
 public:
  static constexpr std::size_t capacity = 4;

  constexpr ChosenDraws(std::uint32_t first, std::uint32_t second)
      : states_{first, second}, size_(2) {}
  constexpr ChosenDraws(std::uint32_t first, std::uint32_t second, std::uint32_t third)
      : states_{first, second, third}, size_(3) {}
  constexpr ChosenDraws(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                        std::uint32_t fourth)
      : states_{first, second, third, fourth}, size_(4) {}
  constexpr float draw() {
    if (taken_ == size_) {
      overran_ = true;
      return 0.5f;
    }
    return static_cast<float>(states_[taken_++]) * 0x1p-24f;
  }
  constexpr int rollDie(int sides) { return dieFace(draw(), sides); }
  constexpr std::size_t taken() const { return taken_; }
  constexpr bool overran() const { return overran_; }

 private:
  std::array<std::uint32_t, capacity> states_{};
  std::size_t size_ = 0;
  std::size_t taken_ = 0;
  bool overran_ = false;
};

// ---- Selection: two draws by their rolls of 100, for two tables a third by tenths ---

constexpr std::size_t maxSelected = maxSelectedGems;

// Distinct values of selected gems: the variation depends on the value alone.
constexpr std::size_t maxValues = 64;

struct SelectionTables {
  // For each pair of buckets of the first two draws: the selected gem, or, when
  // selection takes a third draw, firstThirdDrawGroup + its group.
  std::array<std::uint8_t, selectionBuckets * selectionBuckets> cell{};
  // Per group and bucket of the third draw: the selected gem, or leftToTheRules.
  std::array<std::uint8_t, thirdDrawGroups * thirdDrawBuckets> thirdDrawGem{};
  std::size_t thirdDrawGroupCount = 0;
  std::array<Gem, maxSelected> gem{};
  std::array<GemCategory, maxSelected> category{};
  std::size_t gemCount = 0;
  std::array<std::uint8_t, maxSelected> valueOf{};  // index into value
  std::array<float, maxValues> value{};
  std::size_t valueCount = 0;
};

constexpr bool sameValue(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// One selected gem: the same name and value from the same category's table.
constexpr bool sameGem(const GemSelection& a, const GemSelection& b) {
  return sameValue(a.gem.value, b.gem.value) && a.gem.name == b.gem.name &&
         a.category == b.category;
}

constexpr GemSelection selectFrom(ChosenDraws draws, bool& drawsMore) {
  const GemSelection selected = selectGemWithCategory(draws);
  drawsMore = draws.taken() != selectionDraws || draws.overran();
  return selected;
}

// The index of `selected` among the gems found so far, which it joins if it is new.
constexpr std::uint8_t idOf(SelectionTables& tables, const GemSelection& selected) {
  const Gem& gem = selected.gem;
  std::size_t i = 0;
  while (i < tables.gemCount && !sameGem({tables.category[i], tables.gem[i]}, selected)) ++i;
  if (i == tables.gemCount) {
    std::size_t v = 0;
    while (v < tables.valueCount && !sameValue(tables.value[v], gem.value)) ++v;
    if (v == maxValues) cannotDerive("more distinct values than the tables hold");
    if (v == tables.valueCount) tables.value[tables.valueCount++] = gem.value;
    tables.valueOf[i] = static_cast<std::uint8_t>(v);
    tables.category[i] = selected.category;
    tables.gem[tables.gemCount++] = gem;
  }
  return static_cast<std::uint8_t>(i);
}

// The group of third draws of the cell of a category bucket and a table bucket: the gems
// that the buckets of the third draw select, the same as a group's found before, or a new
// one.
constexpr std::uint8_t thirdDrawGroupOf(SelectionTables& tables, std::uint32_t categoryBucket,
                                        std::uint32_t tableBucket) {
  const std::uint32_t category = lowestOf(categoryBucket, selectionBuckets);
  const std::uint32_t table = lowestOf(tableBucket, selectionBuckets);
  std::array<std::uint8_t, thirdDrawBuckets> ids{};
  for (std::uint32_t third = 0; third < thirdDrawBuckets; ++third) {
    ChosenDraws low{category, table, lowestOf(third, thirdDrawBuckets)};
    ChosenDraws high{category, table, highestOf(third, thirdDrawBuckets)};
    const GemSelection selected = selectGemWithCategory(low);
    if (!sameGem(selected, selectGemWithCategory(high)))
      cannotDerive("a third draw varies within a bucket");
    ids[third] = low.taken() == selectionDraws + 1 && !low.overran() ? idOf(tables, selected)
                                                                     : leftToTheRules;
  }
  std::size_t group = 0;
  const auto sameIds = [&](std::size_t other) {
    for (std::uint32_t third = 0; third < thirdDrawBuckets; ++third)
      if (tables.thirdDrawGem[other * thirdDrawBuckets + third] != ids[third]) return false;
    return true;
  };
  while (group < tables.thirdDrawGroupCount && !sameIds(group)) ++group;
  if (group == thirdDrawGroups) cannotDerive("more groups of third draws than the tables hold");
  if (group == tables.thirdDrawGroupCount) {
    for (std::uint32_t third = 0; third < thirdDrawBuckets; ++third)
      tables.thirdDrawGem[group * thirdDrawBuckets + third] = ids[third];
    ++tables.thirdDrawGroupCount;
  }
  return static_cast<std::uint8_t>(firstThirdDrawGroup + group);
}

constexpr bool isGemId(std::uint8_t id) { return id < firstThirdDrawGroup; }

constexpr SelectionTables deriveSelection() {
  SelectionTables tables;
  // Neighbouring cells mostly hold the same gem: compare with the cells above and to the
  // left before searching.
  std::array<GemSelection, selectionBuckets> above{};
  for (std::uint32_t category = 0; category < selectionBuckets; ++category) {
    std::uint8_t idLeft = leftToTheRules;
    for (std::uint32_t table = 0; table < selectionBuckets; ++table) {
      // Rolls of 100 are these very buckets, so one state of each tells the whole bucket.
      bool drawsMore = false;
      const GemSelection gem = selectFrom(
          {lowestOf(category, selectionBuckets), lowestOf(table, selectionBuckets)}, drawsMore);
      std::uint8_t& id = tables.cell[category * selectionBuckets + table];
      const std::uint8_t idAbove =
          category > 0 ? tables.cell[(category - 1) * selectionBuckets + table] : leftToTheRules;
      if (drawsMore)
        id = thirdDrawGroupOf(tables, category, table);
      else if (isGemId(idLeft) && sameGem({tables.category[idLeft], tables.gem[idLeft]}, gem))
        id = idLeft;
      else if (isGemId(idAbove) && sameGem(above[table], gem))
        id = idAbove;
      else
        id = idOf(tables, gem);
      above[table] = gem;
      idLeft = id;
    }
  }
  return tables;
}

inline constexpr SelectionTables selection = deriveSelection();
static_assert(selection.gemCount <= firstThirdDrawGroup);

// ---- Variation: the next three draws, four for a step chain that repeats once --------

constexpr std::size_t variationDraws = 3;  // the most the walk follows at once
constexpr std::size_t chainDraws = 4;      // ... and after a repeat
constexpr std::size_t maxClasses = 32;

// What one choice of the variation's draws does to every value that selection gives, and
// how a report names it (the face and its amount, which the draws alone decide).
struct VariationOutcome {
  std::array<float, maxValues> value{};
  std::optional<AppliedVariation> applied;
  std::size_t draws = 0;
  bool drawsMore = false;  // some value takes more than variationDraws: a chain repeats

  friend constexpr bool operator==(const VariationOutcome& a, const VariationOutcome& b) {
    for (std::size_t i = 0; i < selection.valueCount; ++i)
      if (!sameValue(a.value[i], b.value[i])) return false;
    return a.applied == b.applied && a.draws == b.draws && a.drawsMore == b.drawsMore;
  }
};

// The outcome of the variation's draws, given by their states: the variation roll, the
// face, the draw after the face and, for a step chain that repeats, the draw after that.
constexpr VariationOutcome outcomeOfDraws(std::uint32_t rollState, std::uint32_t faceState,
                                          std::uint32_t lastState,
                                          std::optional<std::uint32_t> chainState = {}) {
  VariationOutcome outcome;
  bool first = true;
  for (std::size_t i = 0; i < selection.valueCount; ++i) {
    Gem gem{"", selection.value[i]};
    ChosenDraws draws = chainState ? ChosenDraws{rollState, faceState, lastState, *chainState}
                                   : ChosenDraws{rollState, faceState, lastState};
    const std::optional<AppliedVariation> applied = varyGemValue(gem, draws);
    outcome.value[i] = gem.value;
    if (draws.overran()) outcome.drawsMore = true;
    if (!first && draws.taken() != outcome.draws)
      cannotDerive("the draws taken depend on the value");
    if (!first && applied != outcome.applied) cannotDerive("the face depends on the value");
    outcome.applied = applied;
    outcome.draws = draws.taken();
    first = false;
  }
  return outcome;
}

// The variation rolls that vary the value form a run from the lowest roll up: the states
// of the variation draw below this one vary it, the others leave the value as it is.
constexpr std::uint32_t deriveVaryingStates() {
  const std::uint32_t middle = lowestOf(lastBuckets / 2, lastBuckets);
  std::uint32_t end = 0;
  bool ended = false;
  for (std::uint32_t roll = 0; roll < variationRollBuckets; ++roll) {
    const VariationOutcome low =
        outcomeOfDraws(lowestOf(roll, variationRollBuckets), middle, middle);
    const VariationOutcome high =
        outcomeOfDraws(highestOf(roll, variationRollBuckets), middle, middle);
    if (!(low == high)) cannotDerive("the variation varies within a bucket");
    const bool varies = low.draws > 1;
    if (varies && ended) cannotDerive("the varying rolls are not one run from the lowest");
    if (!varies && !ended) {
      end = lowestOf(roll, variationRollBuckets);
      ended = true;
    }
  }
  return end;
}

inline constexpr std::uint32_t varyingStates = deriveVaryingStates();

struct VariationTables {
  // For each slot, the class of slots that treat every gem alike, or leftToTheRules.
  std::array<std::uint8_t, slotCount> classOf{};
  // For each slot left to the rules and bucket of the draw after it: the class, or
  // leftToTheRules when the step chain repeats once more.
  std::array<std::uint8_t, chainSlotCount> chainClassOf{};
  std::size_t classCount = 0;
  // Per class: what it makes of each value of selection, and how many draws it takes.
  std::array<VariationOutcome, maxClasses> outcome{};
  // Bit f: a varied gem of face bucket f takes all three variation draws, not two.
  std::uint32_t threeDrawFaces = 0;
};

// The class of `outcome`: one that treats every value alike already, or a new one.
constexpr std::uint8_t classOfOutcome(VariationTables& tables, const VariationOutcome& outcome) {
  if (outcome.drawsMore) return leftToTheRules;
  std::size_t c = 0;
  while (c < tables.classCount && !(tables.outcome[c] == outcome)) ++c;
  if (c == maxClasses) cannotDerive("more classes of variation than the tables hold");
  if (c == tables.classCount) tables.outcome[tables.classCount++] = outcome;
  return static_cast<std::uint8_t>(c);
}

// The outcome of the lowest and of the highest varying states of the buckets given,
// which must agree: the buckets of the face draw and of the draw after it, and, for a
// step chain that repeats, of the draw after that.
constexpr VariationOutcome variedOutcome(std::uint32_t faceBucket, std::uint32_t lastBucket,
                                         std::optional<std::uint32_t> chainBucket = {}) {
  const auto chainState = [&](auto stateOf) -> std::optional<std::uint32_t> {
    if (!chainBucket) return std::nullopt;
    return stateOf(*chainBucket, lastBuckets);
  };
  const VariationOutcome low =
      outcomeOfDraws(0, lowestOf(faceBucket, faceBuckets), lowestOf(lastBucket, lastBuckets),
                     chainState(lowestOf));
  const VariationOutcome high =
      outcomeOfDraws(varyingStates - 1, highestOf(faceBucket, faceBuckets),
                     highestOf(lastBucket, lastBuckets), chainState(highestOf));
  if (!(low == high)) cannotDerive("the variation varies within a bucket");
  return low;
}

constexpr VariationTables deriveVariation() {
  VariationTables tables;
  tables.chainClassOf.fill(leftToTheRules);
  std::array<std::size_t, faceBuckets> faceDraws{};
  const std::uint32_t middle = lowestOf(faceBuckets / 2, faceBuckets);
  const VariationOutcome unvaried = outcomeOfDraws(varyingStates, middle, middle);
  if (unvaried.draws != 1 || unvaried.drawsMore) cannotDerive("an unvaried gem takes one draw");
  tables.classOf[0] = classOfOutcome(tables, unvaried);
  if (tables.classOf[0] != unvariedClass) cannotDerive("the first class leaves the value");
  for (std::size_t slot = 1; slot < slotCount; ++slot) {
    const auto face = static_cast<std::uint32_t>((slot - 1) / lastBuckets);
    const auto last = static_cast<std::uint32_t>((slot - 1) % lastBuckets);
    const VariationOutcome outcome = variedOutcome(face, last);
    tables.classOf[slot] = classOfOutcome(tables, outcome);
    if (outcome.drawsMore) continue;
    if (faceDraws[face] != 0 && faceDraws[face] != outcome.draws)
      cannotDerive("the draws of a face depend on the last draw");
    faceDraws[face] = outcome.draws;
  }
  // The chains that repeat once, after every class of a single step.
  for (std::size_t slot = 1; slot < slotCount; ++slot) {
    if (tables.classOf[slot] != leftToTheRules) continue;
    const auto face = static_cast<std::uint32_t>((slot - 1) / lastBuckets);
    const auto last = static_cast<std::uint32_t>((slot - 1) % lastBuckets);
    for (std::uint32_t chain = 0; chain < lastBuckets; ++chain) {
      const VariationOutcome chained = variedOutcome(face, last, chain);
      if (!chained.drawsMore && chained.draws != chainDraws)
        cannotDerive("a chain that repeats once takes four draws");
      tables.chainClassOf[slot * lastBuckets + chain] = classOfOutcome(tables, chained);
    }
  }
  for (std::uint32_t face = 0; face < faceBuckets; ++face) {
    if (faceDraws[face] < 2 || faceDraws[face] > variationDraws)
      cannotDerive("a face takes two or three draws");
    if (faceDraws[face] == variationDraws) tables.threeDrawFaces |= 1u << face;
  }
  return tables;
}

inline constexpr VariationTables variation = deriveVariation();

// ---- The tables of the walk --------------------------------------------------------

static_assert(selection.gemCount <= maxSelectedGems);
static_assert(variation.classCount <= classStride);
static_assert(varyingStates < stateCount);

constexpr GemWalkTables deriveTables() {
  GemWalkTables tables;
  tables.cell = selection.cell;
  tables.thirdDrawGem = selection.thirdDrawGem;
  tables.classOf = variation.classOf;
  tables.chainClassOf = variation.chainClassOf;
  tables.shiftedVaryingBound = varyingStates << 8;
  tables.threeDrawFaces = variation.threeDrawFaces;
  for (std::size_t c = 0; c < variation.classCount; ++c)
    tables.variation[c] = variation.outcome[c].applied;
  for (std::size_t id = 0; id < selection.gemCount; ++id) {
    tables.name[id] = GemName(selection.gem[id].name);
    tables.category[id] = selection.category[id];
    for (std::size_t c = 0; c < variation.classCount; ++c)
      tables.value[id * classStride + c] = variation.outcome[c].value[selection.valueOf[id]];
  }
  return tables;
}

}  // namespace kestrivo::gem_walk_derivation
