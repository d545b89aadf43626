#pragma once
// The eight gem tables and the category ranges as constant data, with the indexes that
// look a roll up in one step. All of it is known at compile time, so code built on the
// tables (the quick walk of a long report) can work out its own tables from them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "gems/gem.h"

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
inline constexpr std::size_t gemCategoryCount = 8;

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

namespace table_data {

using enum GemValueRule;

// The eight tables, transcribed entry by entry. Each range is inclusive; a table's
// ranges must tile 1 to 100, which the checks further down enforce at compile time.

inline constexpr GemTableEntry base10Table[] = {
    {1, 2, "Agni Mani"},
    {3, 4, "Algae"},
    {5, 6, "Augelite"},
    {7, 8, "Azurite"},
    {9, 10, "Banded Agate"},
    {11, 12, "Bluestone"},
    {13, 14, "Blue Quartz"},
    {15, 16, "Chrysocolla"},
    {17, 18, "Corstal"},
    {19, 20, "Crown of Silver"},
    {21, 22, "Disthene"},
    {23, 24, "Epidote"},
    {25, 26, "Eye Agate"},
    {27, 28, "Fire Agate"},
    {29, 30, "Fluorspar"},
    {31, 32, "Frost Agate"},
    {33, 34, "Goldline"},
    {35, 36, "Greenstone"},
    {37, 38, "Hematite"},
    {39, 40, "Lapis Lazuli"},
    {41, 42, "Hyaline"},
    {43, 44, "Lynx Eye"},
    {45, 46, "Malachite"},
    {47, 48, "Moss Agate"},
    {49, 50, "Microline"},
    {51, 52, "Nelvine"},
    {53, 54, "Nune"},
    {55, 56, "Obsidian"},
    {57, 58, "Oolite"},
    {59, 60, "Ophealine"},
    {61, 62, "Rhodochrosite"},
    {63, 64, "Rosaline"},
    {65, 66, "Sagenite"},
    {67, 68, "Sanidine"},
    {69, 70, "Sarbossa"},
    {71, 72, "Satin Spar"},
    {73, 74, "Sharpstone"},
    {75, 76, "Sheen"},
    {77, 78, "Silkstone"},
    {79, 80, "Snowflake Obsidian"},
    {81, 82, "Sunstone"},
    {83, 84, "Thuparlial"},
    {85, 86, "Tiger Eye Agate"},
    {87, 88, "Turquoise"},
    {89, 90, "Variscite"},
    {91, 92, "Violane"},
    {93, 94, "Webstone"},
    {95, 96, "Wonderstone"},
    {97, 98, "Woodtine"},
    {99, 100, "Zarbrina"},
};

inline constexpr GemTableEntry base50Table[] = {
    {1, 2, "Alestone"},
    {3, 4, "Andar"},
    {5, 6, "Aventurine"},
    {7, 10, "Bloodstone"},
    {11, 12, "Boakhar"},
    {13, 15, "Carnelian"},
    {16, 18, "Chalcedony"},
    {19, 21, "Chrysoprase"},
    {22, 24, "Citrine"},
    {25, 26, "Clelophane"},
    {27, 28, "Datchas"},
    {29, 30, "Dioptase"},
    {31, 32, "Gold Sheen"},
    {33, 34, "Hambergyle"},
    {35, 36, "Hydrophane"},
    {37, 38, "Hypersthene"},
    {39, 40, "Iol"},
    {41, 43, "Jasper"},
    {44, 45, "Irtios"},
    {46, 47, "Luriyl"},
    {48, 49, "Malacon"},
    {50, 51, "Mellochrysos"},
    {52, 54, "Moonstone"},
    {55, 56, "Mykaro"},
    {57, 58, "Mynteer"},
    {59, 62, "Onyx"},
    {63, 64, "Orprase"},
    {65, 66, "Phenalope"},
    {67, 68, "Rainbow Obsidian"},
    {69, 72, "Rock Crystal"},
    {73, 74, "Samarskite"},
    {75, 77, "Sardonyx"},
    {78, 80, "Serpentine"},
    {81, 82, "Skydrop"},
    {83, 86, "Smoky Quartz"},
    {87, 88, "Spodumene"},
    {89, 91, "Star Rose Quartz"},
    {92, 93, "Tabasheer"},
    {94, 95, "Tchazar"},
    {96, 97, "Witherite"},
    {98, 100, "Zircon"},
};

inline constexpr GemTableEntry base100Table[] = {
    {1, 6, "Alexandrite"},    {7, 14, "Amber"},          {15, 22, "Amethyst"},
    {23, 26, "Angel's Skin"}, {27, 30, "Brandeen"},      {31, 36, "Chrysoberyl"},
    {37, 44, "Coral"},        {45, 48, "Jargoon"},       {49, 54, "Jade"},
    {55, 60, "Jet"},          {61, 64, "Kornerupine"},   {65, 68, "Laeral's Tears"},
    {69, 72, "Octel"},        {73, 76, "Scapra"},        {77, 80, "Shandon"},
    {81, 84, "Sinhalite"},    {85, 88, "Star Diopside"}, {89, 92, "Tourmaline"},
    {93, 94, "Tremair"},      {95, 96, "Ulvaen"},        {97, 98, "Waterstar"},
    {99, 100, "Ziose"},
};

inline constexpr GemTableEntry base500Table[] = {
    {1, 7, "Aquamarine"}, {8, 14, "Euclase"},     {15, 21, "Flamedance"}, {22, 29, "Garnet"},
    {30, 37, "Heliodor"}, {38, 44, "Horn Coral"}, {45, 51, "Orbaline"},   {52, 59, "Pearl"},
    {60, 67, "Peridot"},  {68, 75, "Raindrop"},   {76, 81, "Rusteen"},    {82, 88, "Spheen"},
    {89, 95, "Spinel"},   {96, 100, "Topaz"},
};

inline constexpr GemTableEntry pricedMaterialTable[] = {
    {1, 6, "Alabaster", Fixed, 0.5f},
    {7, 12, "Archon", Fixed, 2.0f},
    {13, 18, "Hornbill Ivory", Fixed, 0.7f},
    {19, 24, "Iris Agate", Fixed, 2.0f},
    {25, 30, "Ivory", OneToFive},
    {31, 36, "Lumachella", Fixed, 2.6f},
    {37, 42, "Luspeel", Fixed, 3.0f},
    {43, 48, "Marble", Fixed, 3.0f},
    {49, 54, "Meerschaum", Fixed, 2.0f},
    {55, 60, "Pipestone", Fixed, 1.0f},
    {61, 66, "Psaedros", Fixed, 0.6f},
    {67, 72, "Serpentine Stone", Fixed, 3.0f},
    {73, 78, "Soapstone", Fixed, 0.9f},
    {79, 79, "Star Metal", Fixed, 10000.0f},
    {80, 85, "Sulabra", Fixed, 0.7f},
    {86, 91, "Tempskya", Fixed, 1.0f},
    {92, 95, "Turritella", Fixed, 0.8f},
    {96, 100, "Xylopal", Fixed, 2.2f},
};

inline constexpr GemTableEntry shellTable[] = {
    {1, 7, "Abalone", TenOrTwentyFive},
    {8, 14, "Black Helmet", Fixed, 45.0f},
    {15, 21, "Conch", Fixed, 10.0f},
    {22, 28, "Tiger Cowrie", Fixed, 10.0f},
    {29, 33, "Pearl Cowrie", Fixed, 20.0f},
    {34, 36, "Opal Cowrie", Fixed, 100.0f},
    {37, 37, "Purple Star Cowrie", Fixed, 4000.0f},
    {38, 44, "Flame Helmet", Fixed, 50.0f},
    {45, 51, "Horned Helmet", Fixed, 50.0f},
    {52, 58, "Mother-of-Pearl", Fixed, 0.5f},
    {59, 65, "Nacre", Fixed, 1.0f},
    {66, 72, "Nautilus", Fixed, 5.0f},
    {73, 79, "Red Helmet", Fixed, 20.0f},
    {80, 85, "Sardonyx Helmet", Fixed, 40.0f},
    {86, 90, "Shambos", OneToFive},
    {91, 94, "Trochus", Fixed, 4.0f},
    {95, 98, "Turbo", Fixed, 1.0f},
    {99, 100, "Unio", Fixed, 1.0f},
};

inline constexpr GemTableEntry base1000Table[] = {
    {1, 8, "Black Opal"},
    {9, 16, "Fire Opal"},
    {17, 24, "Jasmal"},
    {25, 32, "Moonbar"},
    {33, 40, "Opal"},
    {41, 48, "Orblen"},
    {49, 56, "Orl"},
    {57, 64, "Ravenar"},
    {65, 72, "Red Tears"},
    {73, 76, "Sapphire"},
    {77, 79, "Shou Lung Amethyst"},
    {80, 82, "Shou Lung Topaz"},
    {83, 89, "Tomb Jade"},
    {90, 94, "Water Opal"},
    {95, 100, "Zendalure"},
};

inline constexpr GemTableEntry base5000Table[] = {
    {1, 6, "Amaratha"},         {7, 17, "Beljuril"},
    {18, 25, "Black Sapphire"}, {26, 36, "Diamond"},
    {37, 47, "Emerald"},        {48, 58, "Jacinth"},
    {59, 69, "King's Tears"},   {70, 71, "Rouge Stone"},
    {72, 82, "Ruby"},           {83, 85, "Shou Lung Emerald"},
    {86, 93, "Star Ruby"},      {94, 100, "Star Sapphire"},
};

struct CategoryData {
  std::uint8_t low;   // lowest category roll of the category
  std::uint8_t high;  // highest, inclusive
  std::optional<float> baseValue;
  std::span<const GemTableEntry> table;
};

// Indexed by GemCategory, which lists the categories in the order of their ranges.
inline constexpr std::array<CategoryData, gemCategoryCount> categories = {{
    {1, 24, 10.0f, base10Table},
    {25, 48, 50.0f, base50Table},
    {49, 63, 100.0f, base100Table},
    {64, 78, 500.0f, base500Table},
    {79, 88, std::nullopt, pricedMaterialTable},
    {89, 89, std::nullopt, shellTable},
    {90, 98, 1000.0f, base1000Table},
    {99, 100, 5000.0f, base5000Table},
}};

inline constexpr std::size_t rollCount = 100;

// True when the ranges ascend from 1 to 100 with neither gap nor overlap.
template <typename Ranges>
constexpr bool tilesOneToHundred(const Ranges& ranges) {
  int next = 1;
  for (const auto& range : ranges) {
    if (range.low != next || range.high < range.low) return false;
    next = range.high + 1;
  }
  return next == 101;
}

constexpr std::size_t totalEntries() {
  std::size_t total = 0;
  for (const CategoryData& category : categories) total += category.table.size();
  return total;
}

static_assert(tilesOneToHundred(categories));
static_assert(std::size(base10Table) == 50 && std::size(base50Table) == 41);
static_assert(std::size(base100Table) == 22 && std::size(base500Table) == 14);
static_assert(std::size(pricedMaterialTable) == 18 && std::size(shellTable) == 18);
static_assert(std::size(base1000Table) == 15 && std::size(base5000Table) == 12);
static_assert(totalEntries() == 190);
static_assert([] {
  for (const CategoryData& category : categories)
    if (!tilesOneToHundred(category.table)) return false;
  return true;
}());
// Report lines are made in buffers sized for the longest name.
static_assert([] {
  for (const CategoryData& category : categories)
    for (const GemTableEntry& entry : category.table)
      if (entry.name.size() < 3 || entry.name.size() > maxGemNameLength) return false;
  return true;
}());

// The tool rolls millions of gems in a run, so every roll is looked up in a 100-slot
// index built here at compile time instead of searching the ranges.
inline constexpr std::array<GemCategory, rollCount> categoryIndex = [] {
  std::array<GemCategory, rollCount> index{};
  for (std::size_t c = 0; c < categories.size(); ++c)
    for (int roll = categories[c].low; roll <= categories[c].high; ++roll)
      index[static_cast<std::size_t>(roll - 1)] = static_cast<GemCategory>(c);
  return index;
}();

using EntryIndex = std::array<std::uint8_t, rollCount>;

inline constexpr std::array<EntryIndex, categories.size()> entryIndex = [] {
  std::array<EntryIndex, categories.size()> index{};
  for (std::size_t c = 0; c < categories.size(); ++c) {
    const std::span<const GemTableEntry> table = categories[c].table;
    for (std::size_t e = 0; e < table.size(); ++e)
      for (int roll = table[e].low; roll <= table[e].high; ++roll)
        index[c][static_cast<std::size_t>(roll - 1)] = static_cast<std::uint8_t>(e);
  }
  return index;
}();

}  // namespace table_data
}  // namespace kestrivo
