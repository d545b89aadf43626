#pragma once
// The eight gem categories with their tables, and the selection of one gem from them.

#include <cassert>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "gems/gem.h"
#include "gems/gem_table_data.h"
#include "gems/random_source.h"

namespace kestrivo {

// The category's name as the code spells it: "Base10" ... "Base5000".
std::string_view nameOf(GemCategory category);

namespace table_data {

constexpr std::size_t slot(int roll) {
  assert(roll >= 1 && roll <= 100);
  return static_cast<std::size_t>(roll - 1);
}

constexpr const CategoryData& dataOf(GemCategory category) {
  return categories[static_cast<std::size_t>(category)];
}

}  // namespace table_data

// The category whose range of the category roll (1 to 100) holds `roll`.
constexpr GemCategory categoryForRoll(int roll) {
  return table_data::categoryIndex[table_data::slot(roll)];
}

// The category's base value; none for PricedMaterial and Shell, whose entries set it.
constexpr std::optional<float> baseValue(GemCategory category) {
  return table_data::dataOf(category).baseValue;
}

// The category's whole table, in table-roll order.
constexpr std::span<const GemTableEntry> gemTable(GemCategory category) {
  return table_data::dataOf(category).table;
}

// The entry of the category's table whose range holds `roll` (1 to 100).
constexpr const GemTableEntry& entryForRoll(GemCategory category, int roll) {
  const std::size_t index =
      table_data::entryIndex[static_cast<std::size_t>(category)][table_data::slot(roll)];
  return gemTable(category)[index];
}

struct TablePick {
  const GemTableEntry* entry;
  float value;  // the value the entry's rule gave; meaningful for the two priced tables
};

// The table roll, and for the priced tables the entry's value (one more draw for the
// OneToFive and TenOrTwentyFive rules).
template <DrawSource Source>
constexpr TablePick pickFromTable(GemCategory category, Source& source) {
  const GemTableEntry& entry = entryForRoll(category, source.rollDie(100));
  switch (entry.valueRule) {
    case GemValueRule::Fixed: return {&entry, entry.value};
    case GemValueRule::OneToFive: return {&entry, static_cast<float>(source.rollDie(5))};
    case GemValueRule::TenOrTwentyFive: {
      // The coin is floor(u + 0.5) by the rules: u lies in [0, 1), so it is 0 or 1 exactly.
      const double u = static_cast<double>(source.draw());
      const int coin = static_cast<int>(u + 0.5);  // NOLINT(bugprone-incorrect-roundings)
      return {&entry, static_cast<float>(coin * 15 + 10)};
    }
  }
  return {&entry, entry.value};
}

// A selected gem together with the category its roll picked, for reports that show it.
struct GemSelection {
  GemCategory category;
  Gem gem;
};

// One gem: the category roll, the base value, the table roll and, where the entry says
// so, its value draw, in this order.
template <DrawSource Source>
constexpr GemSelection selectGemWithCategory(Source& source) {
  const GemCategory category = categoryForRoll(source.rollDie(100));
  const std::optional<float> base = baseValue(category);
  const TablePick pick = pickFromTable(category, source);
  return {category, Gem{pick.entry->name, base ? *base : pick.value}};
}

// The gem alone, as the rules name it. A view kept for the tests and the benchmarks,
// which roll by the rules; the tool itself selects with selectGemWithCategory, and its
// report tells the category.
template <DrawSource Source>
constexpr Gem selectGem(Source& source) {
  return selectGemWithCategory(source).gem;
}

}  // namespace kestrivo
