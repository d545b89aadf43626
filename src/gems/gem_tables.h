#pragma once
// The eight gem categories with their tables, and the selection of one gem from them.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "gems/gem.h"
#include "gems/random_source.h"

namespace kestrivo {

// In the order of their category-roll ranges, 1-24 up to 99-100.
enum class GemCategory : std::uint8_t {
  Base10,
  Base50,
  Base100,
  Base500,
  PricedMaterial,
  Shell,
  Base1000,
  Base5000,
};

// The category's name as the code spells it: "Base10" ... "Base5000".
std::string_view nameOf(GemCategory category);

// How an entry of the PricedMaterial and Shell tables sets its value.
enum class GemValueRule : std::uint8_t {
  Fixed,            // the entry's value
  OneToFive,        // rollDie(5)
  TenOrTwentyFive,  // one draw u: floor(u + 0.5) * 15 + 10
};

struct GemTableEntry {
  std::uint8_t low;   // lowest table roll that selects the entry
  std::uint8_t high;  // highest, inclusive
  std::string_view name;
  GemValueRule valueRule = GemValueRule::Fixed;
  float value = 0.0f;  // for Fixed entries of the two priced tables
};

// The category whose range of the category roll (1 to 100) holds `roll`.
GemCategory categoryForRoll(int roll);

// The category's base value; none for PricedMaterial and Shell, whose entries set it.
std::optional<float> baseValue(GemCategory category);

// The category's whole table, in table-roll order.
std::span<const GemTableEntry> gemTable(GemCategory category);

// The entry of the category's table whose range holds `roll` (1 to 100).
const GemTableEntry& entryForRoll(GemCategory category, int roll);

struct TablePick {
  const GemTableEntry* entry;
  float value;  // the value the entry's rule gave; meaningful for the two priced tables
};

// The table roll, and for the priced tables the entry's value (one more draw for the
// OneToFive and TenOrTwentyFive rules).
template <DrawSource Source>
TablePick pickFromTable(GemCategory category, Source& source) {
  const GemTableEntry& entry = entryForRoll(category, rollDie(source, 100));
  switch (entry.valueRule) {
    case GemValueRule::Fixed: return {&entry, entry.value};
    case GemValueRule::OneToFive: return {&entry, static_cast<float>(rollDie(source, 5))};
    case GemValueRule::TenOrTwentyFive: {
      const double u = static_cast<double>(source.draw());
      return {&entry, static_cast<float>(static_cast<int>(u + 0.5) * 15 + 10)};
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
GemSelection selectGemWithCategory(Source& source) {
  const GemCategory category = categoryForRoll(rollDie(source, 100));
  const std::optional<float> base = baseValue(category);
  const TablePick pick = pickFromTable(category, source);
  return {category, Gem{pick.entry->name, base ? *base : pick.value}};
}

template <DrawSource Source>
Gem selectGem(Source& source) {
  return selectGemWithCategory(source).gem;
}

}  // namespace kestrivo
