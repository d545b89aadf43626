/*
 * Holds the gem tables and the selection of a gem to the entries listed in the expected tables,
 * roll by roll. The first tests look up categories, base values, entries and names directly,
 * without a random source. The selection tests feed scripted draws that are used in order:
 * category roll, table roll and, for an entry whose value is drawn, one value draw. The number of
 * draws is checked as well as the gem, because an extra draw would shift the rolls of the gems
 * that follow from the same source.
 */
#include "gems/gem_tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <set>
#include <string>

#include "fakes/scripted_draws.h"
#include "reference/expected_gem_tables.h"

namespace kestrivo {
namespace {

using expected::Drawn;
using expected::ExpectedCategory;
using expected::ExpectedEntry;
using fakes::Roll;
using fakes::ScriptedDraws;

TEST(GemTables, CategoryRollBoundaries) {
  struct Case {
    int roll;
    GemCategory category;
  };
  // Both ends of each range, so a bound moved by one changes at least one case. Shell has a single
  // row because its range is the one roll 89.
  const Case cases[] = {
      {1, GemCategory::Base10},          {24, GemCategory::Base10},
      {25, GemCategory::Base50},         {48, GemCategory::Base50},
      {49, GemCategory::Base100},        {63, GemCategory::Base100},
      {64, GemCategory::Base500},        {78, GemCategory::Base500},
      {79, GemCategory::PricedMaterial}, {88, GemCategory::PricedMaterial},
      {89, GemCategory::Shell},          {90, GemCategory::Base1000},
      {98, GemCategory::Base1000},       {99, GemCategory::Base5000},
      {100, GemCategory::Base5000},
  };
  for (const Case& c : cases) {
    // The checks in a loop share one source line, so the trace is what tells which roll failed.
    SCOPED_TRACE(c.roll);
    EXPECT_EQ(categoryForRoll(c.roll), c.category);
  }
}

TEST(GemTables, EveryCategoryRollFallsInItsRange) {
  for (const ExpectedCategory& c : expected::categories) {
    SCOPED_TRACE(std::string(c.label));
    // Walks the inside of the ranges too, where the boundary cases above do not look.
    for (int roll = c.low; roll <= c.high; ++roll) EXPECT_EQ(categoryForRoll(roll), c.category);
    EXPECT_EQ(nameOf(c.category), c.label);
  }
}

TEST(GemTables, BaseValues) {
  for (const ExpectedCategory& c : expected::categories) {
    SCOPED_TRACE(std::string(c.label));
    const std::optional<float> base = baseValue(c.category);
    // In the expected tables 0 means that the category has no common value and its entries carry
    // their own. The library must say so with an empty optional, not with a value of 0.
    if (c.baseValue == 0.0f) {
      EXPECT_FALSE(base.has_value());
    } else {
      // Stops the test here on an empty optional, which the next line would otherwise dereference.
      ASSERT_TRUE(base.has_value());
      EXPECT_EQ(*base, c.baseValue);
    }
  }
}

TEST(GemTables, TablesHoldTheEntriesInOrderWithTheirRanges) {
  for (const ExpectedCategory& c : expected::categories) {
    SCOPED_TRACE(std::string(c.label));
    const std::span<const GemTableEntry> table = gemTable(c.category);
    // Must be an ASSERT: the loop uses one index for both tables, so a shorter expected table
    // would be read past its end.
    ASSERT_EQ(table.size(), c.table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      SCOPED_TRACE(std::string(c.table[i].name));
      EXPECT_EQ(table[i].name, c.table[i].name);
      // An expected entry lists its upper bound; lowOf supplies the lower one from the table and
      // the index.
      EXPECT_EQ(table[i].low, expected::lowOf(c.table, i));
      EXPECT_EQ(table[i].high, c.table[i].high);
    }
  }
}

TEST(GemTables, EveryTableRollSelectsItsEntry) {
  // Walks every roll of every table, so the first and last roll of each entry are met.
  for (const ExpectedCategory& c : expected::categories) {
    SCOPED_TRACE(std::string(c.label));
    for (std::size_t i = 0; i < c.table.size(); ++i) {
      for (int roll = expected::lowOf(c.table, i); roll <= c.table[i].high; ++roll) {
        SCOPED_TRACE(roll);
        EXPECT_EQ(entryForRoll(c.category, roll).name, c.table[i].name);
      }
    }
  }
}

// Distinct names matter beyond the report: the statistics test finds a gem's category and entry by
// its name alone, so a shared name would add two entries' counts together.
TEST(GemTables, NamesArePlainDistinctAndOfThreeToEighteenCharacters) {
  std::set<std::string_view> names;
  std::set<std::string_view> longest;
  std::set<std::string_view> shortest;
  for (const ExpectedCategory& c : expected::categories) {
    for (const GemTableEntry& entry : gemTable(c.category)) {
      SCOPED_TRACE(std::string(entry.name));
      EXPECT_GE(entry.name.size(), 3u);
      EXPECT_LE(entry.name.size(), 18u);
      for (const char ch : entry.name) {
        // Compares with the ASCII letters directly, so the locale has no say and digits or
        // accented letters fail.
        const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        EXPECT_TRUE(letter || ch == ' ' || ch == '\'' || ch == '-') << "'" << ch << "'";
      }
      // insert gives false in second when the name is already there, in this table or an earlier
      // one.
      EXPECT_TRUE(names.insert(entry.name).second) << "name used twice";
      if (entry.name.size() == 18) longest.insert(entry.name);
      if (entry.name.size() == 3) shortest.insert(entry.name);
    }
  }
  EXPECT_EQ(names.size(), 190u);
  // Pins down which names reach the two limits, so the bounds of 3 and 18 are known to be met and
  // not just respected.
  EXPECT_EQ(longest, (std::set<std::string_view>{"Snowflake Obsidian", "Purple Star Cowrie",
                                                 "Shou Lung Amethyst"}));
  EXPECT_EQ(shortest, (std::set<std::string_view>{"Iol", "Jet", "Orl"}));
}

TEST(GemTables, FractionalValuesAreTheNearestSinglePrecisionValues) {
  struct Case {
    GemCategory category;
    int roll;
    std::string_view name;
    std::uint32_t bits;  // IEEE single nearest to the decimal value, worked out by hand
  };
  // Rounding goes both ways here. 0.7 is 1.4 / 2, and 0.4 * 2^23 = 3355443.2 rounds down to
  // 0x333333; 0.6 is 1.2 / 2, and 0.2 * 2^23 = 1677721.6 rounds up to 0x19999A.
  const Case cases[] = {
      {GemCategory::PricedMaterial, 1, "Alabaster", 0x3F000000},        // 0.5
      {GemCategory::PricedMaterial, 13, "Hornbill Ivory", 0x3F333333},  // 0.699999988...
      {GemCategory::PricedMaterial, 80, "Sulabra", 0x3F333333},         // 0.699999988...
      {GemCategory::PricedMaterial, 61, "Psaedros", 0x3F19999A},        // 0.600000024...
      {GemCategory::PricedMaterial, 73, "Soapstone", 0x3F666666},       // 0.899999976...
      {GemCategory::PricedMaterial, 92, "Turritella", 0x3F4CCCCD},      // 0.800000012...
      {GemCategory::PricedMaterial, 31, "Lumachella", 0x40266666},      // 2.599999905...
      {GemCategory::PricedMaterial, 96, "Xylopal", 0x400CCCCD},         // 2.200000048...
      {GemCategory::Shell, 52, "Mother-of-Pearl", 0x3F000000},          // 0.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const GemTableEntry& entry = entryForRoll(c.category, c.roll);
    EXPECT_EQ(entry.name, c.name);
    // Compares patterns, so a value one step away from the nearest float fails and the message
    // shows the bits.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(entry.value), c.bits);
  }
}

// One selection through a script: category roll, table roll and, for the three entries
// that draw their value, one more draw. A spare draw is left at the end to show that the
// selection stops where it should.
struct Pick {
  Gem gem;
  GemCategory category;
  // Draws used by the selection, read from the script once the gem is made.
  std::size_t taken;
};

Pick selectScripted(ScriptedDraws script) {
  const GemSelection selection = selectGemWithCategory(script);
  return Pick{selection.gem, selection.category, script.taken()};
}

TEST(SelectGem, EveryRollOfEveryTableGivesTheEntrysNameValueAndDraws) {
  for (const ExpectedCategory& c : expected::categories) {
    SCOPED_TRACE(std::string(c.label));
    for (std::size_t i = 0; i < c.table.size(); ++i) {
      const ExpectedEntry& e = c.table[i];
      for (int roll = expected::lowOf(c.table, i); roll <= e.high; ++roll) {
        SCOPED_TRACE(roll);
        // The value draw, when there is one, is taken near its top: 5 for rollDie(5),
        // 25 for the coin.
        const float lastDraw = 1.0f - 0x1p-24f;
        // Four draws are on offer: category, table, value and a spare. A fixed entry must leave
        // the last two, a drawn one just the spare. The category's lowest roll is enough, as the
        // other rolls are covered above.
        const Pick pick = selectScripted(
            {fakes::drawForRoll(100, c.low), fakes::drawForRoll(100, roll), lastDraw, 0.0f});
        EXPECT_EQ(pick.gem.name, e.name);
        EXPECT_EQ(pick.category, c.category);
        // A common base value takes precedence over the entry's own; the two lines below then
        // replace it for entries whose value is drawn.
        float value = c.baseValue != 0.0f ? c.baseValue : e.value;
        if (e.drawn == Drawn::OneToFive) value = 5.0f;
        if (e.drawn == Drawn::TenOrTwentyFive) value = 25.0f;
        EXPECT_EQ(pick.gem.value, value);
        EXPECT_EQ(pick.taken, e.drawn == Drawn::No ? 2u : 3u);
      }
    }
  }
}

TEST(SelectGem, TheCategoryRollComesBeforeTheTableRoll) {
  // Swapping the two would give Purple Star Cowrie (Shell, then 37) as a Base50 gem.
  ScriptedDraws script{Roll{100, 89}, Roll{100, 37}};
  EXPECT_EQ(selectGem(script), (Gem{"Purple Star Cowrie", 4000.0f}));
  ScriptedDraws swapped{Roll{100, 37}, Roll{100, 89}};
  // Here 37 lies in 25 to 48, so the category is Base50, and 89 picks Star Rose Quartz from that
  // table.
  EXPECT_EQ(selectGem(swapped), (Gem{"Star Rose Quartz", 50.0f}));
}

TEST(SelectGem, NotablePicks) {
  struct Case {
    int categoryRoll;
    int tableRoll;
    std::string_view name;
    float value;
  };
  // Picks neighbours whose values lie far apart: in PricedMaterial, roll 78 gives 0.9 and roll 79
  // gives 10000. Trochus holds at 91 and 94 and gives way to Turbo at 95.
  const Case cases[] = {
      {79, 78, "Soapstone", 0.9f},
      {79, 79, "Star Metal", 10000.0f},
      {88, 80, "Sulabra", 0.7f},
      {89, 36, "Opal Cowrie", 100.0f},
      {89, 37, "Purple Star Cowrie", 4000.0f},
      {89, 38, "Flame Helmet", 50.0f},
      {89, 91, "Trochus", 4.0f},
      {89, 94, "Trochus", 4.0f},
      {89, 95, "Turbo", 1.0f},
      {24, 100, "Zarbrina", 10.0f},
      {100, 1, "Amaratha", 5000.0f},
      {90, 77, "Shou Lung Amethyst", 1000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    ScriptedDraws script{Roll{100, c.categoryRoll}, Roll{100, c.tableRoll}};
    EXPECT_EQ(selectGem(script), (Gem{c.name, c.value}));
    // These entries have fixed values, so the two rolls must be exactly what the selection uses.
    EXPECT_EQ(script.left(), 0u);
  }
}

TEST(SelectGem, IvoryAndShambosRollOneToFiveNeverZeroOrSix) {
  struct Case {
    int categoryRoll;
    int tableRoll;
    std::string_view name;
  };
  // Two table rolls for each gem, to show that the value comes from the die and not from where the
  // roll falls in the entry's range.
  const Case gems[] = {
      {79, 25, "Ivory"}, {79, 30, "Ivory"}, {89, 86, "Shambos"}, {89, 90, "Shambos"}};
  for (const Case& c : gems) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.tableRoll));
    for (int shows = 1; shows <= 5; ++shows) {
      ScriptedDraws script{Roll{100, c.categoryRoll}, Roll{100, c.tableRoll}, Roll{5, shows}};
      EXPECT_EQ(selectGem(script), (Gem{c.name, static_cast<float>(shows)}));
    }
    // The two ends of the draw range.
    const float lowest = 0.0f;
    // The largest float below 1, as floats from 0.5 to 1 lie 2^-24 apart. It must still give 5,
    // just as a draw of 0 must give 1.
    const float highest = 1.0f - 0x1p-24f;
    for (const auto& [u, value] : {std::pair{lowest, 1.0f}, std::pair{highest, 5.0f}}) {
      // Since u is a raw draw and not a roll, the two rolls before it are turned into draws as
      // well.
      ScriptedDraws script{fakes::drawForRoll(100, c.categoryRoll),
                           fakes::drawForRoll(100, c.tableRoll), u};
      EXPECT_EQ(selectGem(script).value, value);
    }
  }
}

TEST(SelectGem, AbaloneIsTenBelowAHalfAndTwentyFiveFromAHalf) {
  struct Case {
    float u;
    float value;
  };
  // The middle two cases lie 2^-24 apart on either side of the switch, so a comparison that put
  // exactly 0.5 on the lower side would fail.
  const Case cases[] = {
      {0.0f, 10.0f},
      {0.5f - 0x1p-24f, 10.0f},
      {0.5f, 25.0f},  // exactly a half rounds up
      {1.0f - 0x1p-24f, 25.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    ScriptedDraws script{fakes::drawForRoll(100, 89), fakes::drawForRoll(100, 1), c.u};
    EXPECT_EQ(selectGem(script), (Gem{"Abalone", c.value}));
  }
}

TEST(PickFromTable, MakesTheTableRollAndTheValueDrawOnly) {
  // The category is passed in, so the script starts with the table roll: 26 picks Ivory, then the
  // five-sided die shows 3. That makes two draws where a whole selection takes three.
  ScriptedDraws script{Roll{100, 26}, Roll{5, 3}};
  const TablePick pick = pickFromTable(GemCategory::PricedMaterial, script);
  EXPECT_EQ(pick.entry->name, "Ivory");
  EXPECT_EQ(pick.value, 3.0f);
  EXPECT_EQ(script.taken(), 2u);

  // With a fixed value the table roll is the sole draw.
  ScriptedDraws fixed{Roll{100, 60}};
  EXPECT_EQ(pickFromTable(GemCategory::PricedMaterial, fixed).value, 1.0f);  // Pipestone
  EXPECT_EQ(fixed.taken(), 1u);
}

}  // namespace
}  // namespace kestrivo
