/*
 * Holds constant data on two levels, each read with a roll from 1 to 100. A first roll falls in
 * one row of `categories`, and a second picks an entry in the table that row points to. Ranges are
 * inclusive, and each table runs from 1 to 100 with no gap or overlap. Entries store only their
 * upper end, so `lowOf` gets the lower one from the row before, which makes the order of rows part
 * of the data.
 */
#pragma once
// The gem tables as the tests expect them, written out apart from the tool's own tables:
// each entry by its name and the highest table roll that selects it (the lowest is the
// previous entry's highest + 1), and for the two priced tables the value it sets.

#include <array>
#include <span>
#include <string_view>

#include "gems/gem_tables.h"

namespace kestrivo::expected {

// How a priced entry's value comes about, when it is not a fixed number.
enum class Drawn { No, OneToFive, TenOrTwentyFive };

// Rows that give only a name and a roll leave the other two fields at their defaults, which is how
// the unpriced tables are written.
struct ExpectedEntry {
  std::string_view name;
  // Inclusive, rising from row to row and ending at 100; a changed number also moves the start of
  // the next entry.
  int high;
  float value = 0.0f;  // priced tables only; the category's base value elsewhere
  // When this is not `No`, the row's `value` is 0 and stands for no price.
  Drawn drawn = Drawn::No;
};

// Fifty entries of two rolls each. The order is by roll and not quite alphabetical: Lapis Lazuli
// (39 to 40) comes before Hyaline (41 to 42), so sorting by name would change the ranges.
constexpr ExpectedEntry base10[] = {
    {"Agni Mani", 2},
    {"Algae", 4},
    {"Augelite", 6},
    {"Azurite", 8},
    {"Banded Agate", 10},
    {"Bluestone", 12},
    {"Blue Quartz", 14},
    {"Chrysocolla", 16},
    {"Corstal", 18},
    {"Crown of Silver", 20},
    {"Disthene", 22},
    {"Epidote", 24},
    {"Eye Agate", 26},
    {"Fire Agate", 28},
    {"Fluorspar", 30},
    {"Frost Agate", 32},
    {"Goldline", 34},
    {"Greenstone", 36},
    {"Hematite", 38},
    {"Lapis Lazuli", 40},
    {"Hyaline", 42},
    {"Lynx Eye", 44},
    {"Malachite", 46},
    {"Moss Agate", 48},
    {"Microline", 50},
    {"Nelvine", 52},
    {"Nune", 54},
    {"Obsidian", 56},
    {"Oolite", 58},
    {"Ophealine", 60},
    {"Rhodochrosite", 62},
    {"Rosaline", 64},
    {"Sagenite", 66},
    {"Sanidine", 68},
    {"Sarbossa", 70},
    {"Satin Spar", 72},
    {"Sharpstone", 74},
    {"Sheen", 76},
    {"Silkstone", 78},
    {"Snowflake Obsidian", 80},
    {"Sunstone", 82},
    {"Thuparlial", 84},
    {"Tiger Eye Agate", 86},
    {"Turquoise", 88},
    {"Variscite", 90},
    {"Violane", 92},
    {"Webstone", 94},
    {"Wonderstone", 96},
    {"Woodtine", 98},
    {"Zarbrina", 100},
};

// Widths vary from two to four rolls: Bloodstone has 7 to 10, Boakhar 11 to 12.
constexpr ExpectedEntry base50[] = {
    {"Alestone", 2},
    {"Andar", 4},
    {"Aventurine", 6},
    {"Bloodstone", 10},
    {"Boakhar", 12},
    {"Carnelian", 15},
    {"Chalcedony", 18},
    {"Chrysoprase", 21},
    {"Citrine", 24},
    {"Clelophane", 26},
    {"Datchas", 28},
    {"Dioptase", 30},
    {"Gold Sheen", 32},
    {"Hambergyle", 34},
    {"Hydrophane", 36},
    {"Hypersthene", 38},
    {"Iol", 40},
    {"Jasper", 43},
    {"Irtios", 45},
    {"Luriyl", 47},
    {"Malacon", 49},
    {"Mellochrysos", 51},
    {"Moonstone", 54},
    {"Mykaro", 56},
    {"Mynteer", 58},
    {"Onyx", 62},
    {"Orprase", 64},
    {"Phenalope", 66},
    {"Rainbow Obsidian", 68},
    {"Rock Crystal", 72},
    {"Samarskite", 74},
    {"Sardonyx", 77},
    {"Serpentine", 80},
    {"Skydrop", 82},
    {"Smoky Quartz", 86},
    {"Spodumene", 88},
    {"Star Rose Quartz", 91},
    {"Tabasheer", 93},
    {"Tchazar", 95},
    {"Witherite", 97},
    {"Zircon", 100},
};

// Read across each line, then down: Brandeen, first on its line, starts at 27 because Angel's Skin
// ends at 26.
constexpr ExpectedEntry base100[] = {
    {"Alexandrite", 6},    {"Amber", 14},       {"Amethyst", 22},    {"Angel's Skin", 26},
    {"Brandeen", 30},      {"Chrysoberyl", 36}, {"Coral", 44},       {"Jargoon", 48},
    {"Jade", 54},          {"Jet", 60},         {"Kornerupine", 64}, {"Laeral's Tears", 68},
    {"Octel", 72},         {"Scapra", 76},      {"Shandon", 80},     {"Sinhalite", 84},
    {"Star Diopside", 88}, {"Tourmaline", 92},  {"Tremair", 94},     {"Ulvaen", 96},
    {"Waterstar", 98},     {"Ziose", 100},
};

constexpr ExpectedEntry base500[] = {
    {"Aquamarine", 7},  {"Euclase", 14},  {"Flamedance", 21}, {"Garnet", 29},  {"Heliodor", 37},
    {"Horn Coral", 44}, {"Orbaline", 51}, {"Pearl", 59},      {"Peridot", 67}, {"Raindrop", 75},
    {"Rusteen", 81},    {"Spheen", 88},   {"Spinel", 95},     {"Topaz", 100},
};

// Star Metal has a single roll: the entry before ends at 78, so its range is 79 to 79. Prices such
// as 0.7f are rounded to float, so an exact comparison has to be made with a float too.
constexpr ExpectedEntry pricedMaterial[] = {
    {"Alabaster", 6, 0.5f},
    {"Archon", 12, 2.0f},
    {"Hornbill Ivory", 18, 0.7f},
    {"Iris Agate", 24, 2.0f},
    {"Ivory", 30, 0.0f, Drawn::OneToFive},
    {"Lumachella", 36, 2.6f},
    {"Luspeel", 42, 3.0f},
    {"Marble", 48, 3.0f},
    {"Meerschaum", 54, 2.0f},
    {"Pipestone", 60, 1.0f},
    {"Psaedros", 66, 0.6f},
    {"Serpentine Stone", 72, 3.0f},
    {"Soapstone", 78, 0.9f},
    {"Star Metal", 79, 10000.0f},
    {"Sulabra", 85, 0.7f},
    {"Tempskya", 91, 1.0f},
    {"Turritella", 95, 0.8f},
    {"Xylopal", 100, 2.2f},
};

// Abalone and Shambos have drawn prices; the other rows are fixed.
constexpr ExpectedEntry shell[] = {
    {"Abalone", 7, 0.0f, Drawn::TenOrTwentyFive},
    {"Black Helmet", 14, 45.0f},
    {"Conch", 21, 10.0f},
    {"Tiger Cowrie", 28, 10.0f},
    {"Pearl Cowrie", 33, 20.0f},
    {"Opal Cowrie", 36, 100.0f},
    {"Purple Star Cowrie", 37, 4000.0f},
    {"Flame Helmet", 44, 50.0f},
    {"Horned Helmet", 51, 50.0f},
    {"Mother-of-Pearl", 58, 0.5f},
    {"Nacre", 65, 1.0f},
    {"Nautilus", 72, 5.0f},
    {"Red Helmet", 79, 20.0f},
    {"Sardonyx Helmet", 85, 40.0f},
    {"Shambos", 90, 0.0f, Drawn::OneToFive},
    {"Trochus", 94, 4.0f},
    {"Turbo", 98, 1.0f},
    {"Unio", 100, 1.0f},
};

constexpr ExpectedEntry base1000[] = {
    {"Black Opal", 8},
    {"Fire Opal", 16},
    {"Jasmal", 24},
    {"Moonbar", 32},
    {"Opal", 40},
    {"Orblen", 48},
    {"Orl", 56},
    {"Ravenar", 64},
    {"Red Tears", 72},
    {"Sapphire", 76},
    {"Shou Lung Amethyst", 79},
    {"Shou Lung Topaz", 82},
    {"Tomb Jade", 89},
    {"Water Opal", 94},
    {"Zendalure", 100},
};

// Rouge Stone is the narrowest here, with 70 to 71 between two entries of eleven rolls.
constexpr ExpectedEntry base5000[] = {
    {"Amaratha", 6}, {"Beljuril", 17},          {"Black Sapphire", 25}, {"Diamond", 36},
    {"Emerald", 47}, {"Jacinth", 58},           {"King's Tears", 69},   {"Rouge Stone", 71},
    {"Ruby", 82},    {"Shou Lung Emerald", 85}, {"Star Ruby", 93},      {"Star Sapphire", 100},
};
struct ExpectedCategory {
  GemCategory category;
  std::string_view label;
  // Stored, unlike an entry's lower end, so moving a boundary means changing this and the previous
  // row's `high` together.
  int low;  // category rolls low..high
  int high;
  float baseValue;  // 0 for the two priced categories
  // A view that owns nothing; it stays valid because the tables are namespace-scope constants.
  std::span<const ExpectedEntry> table;
};

// Rows are in roll order and cover 1 to 100. A category roll of 63 gives Base100, and a table roll
// of 26 then gives Angel's Skin, worth 100.
constexpr std::array<ExpectedCategory, 8> categories = {{
    {GemCategory::Base10, "Base10", 1, 24, 10.0f, base10},
    {GemCategory::Base50, "Base50", 25, 48, 50.0f, base50},
    {GemCategory::Base100, "Base100", 49, 63, 100.0f, base100},
    {GemCategory::Base500, "Base500", 64, 78, 500.0f, base500},
    {GemCategory::PricedMaterial, "PricedMaterial", 79, 88, 0.0f, pricedMaterial},
    {GemCategory::Shell, "Shell", 89, 89, 0.0f, shell},
    {GemCategory::Base1000, "Base1000", 90, 98, 1000.0f, base1000},
    {GemCategory::Base5000, "Base5000", 99, 100, 5000.0f, base5000},
}};

// The lowest table roll of entry i of a table.
constexpr int lowOf(std::span<const ExpectedEntry> table, std::size_t i) {
  // The first entry has no predecessor, so its start is fixed at 1. For Garnet, entry 3 of
  // `base500`, the result is 21 + 1 = 22. The index is not checked against the table's size.
  return i == 0 ? 1 : table[i - 1].high + 1;
}

}  // namespace kestrivo::expected
