// The hoard: exact amounts in cents, the groups of identical gems and their order, the
// summary's lines, and the CSV forms, against sums and groupings made here independently.

#include "driver/hoard.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "driver/hoard_writers.h"
#include "driver/run.h"
#include "fakes/fake_platform.h"
#include "gems/gem_tables.h"
#include "gems/value_variation.h"
#include "reference/reference_picture.h"
#include "report/amounts.h"

namespace kestrivo {
namespace {

// The cents that the slow reference field shows, for amounts the field writes in full.
std::uint64_t centsShownByTheReference(float value) {
  std::string digits;
  for (const char c : reference::referenceNumericField(value, reportField))
    if (c >= '0' && c <= '9') digits += c;
  return std::stoull(digits);
}

TEST(Amounts, CentsAreWhatTheReportLineShows) {
  std::vector<float> values;
  for (std::size_t kind = 0; kind < gemKindCount; ++kind) values.push_back(gemOfKind(kind).value);
  // Ties at the cent, a cent's worth of float error either way, and the field's edges.
  for (const float v : {0.005f, 0.015f, 0.125f, 0.375f, 2.675f, 1.005f, 0.0049999f, 999999.99f,
                        123456.785f, 0.0f, 1e-30f, 16777215.0f * 0.01f})
    values.push_back(v);
  for (std::uint32_t bits = 0x3C000000; bits < 0x49740000; bits += 0x3F1B)
    values.push_back(std::bit_cast<float>(bits));  // 2^-7 up to 10^6, spread over the floats
  for (const float value : values) {
    if (!(value < 999999.995f)) continue;  // wider amounts leave the field's normal form
    SCOPED_TRACE(testing::Message()
                 << value << " (bits " << std::hex << std::bit_cast<std::uint32_t>(value) << ")");
    ASSERT_EQ(centsOf(value), centsShownByTheReference(value));
  }
  // Beyond the field the amount is still exact: 2^24 gp and 10^10 gp have no cents.
  EXPECT_EQ(centsOf(16777216.0f), 1677721600u);
  EXPECT_EQ(centsOf(1e10f), 1000000000000u);
}

TEST(Amounts, PlainAndGroupedTexts) {
  struct Case {
    std::uint64_t cents;
    const char* plain;
    const char* trimmed;
    const char* grouped;
  };
  const Case cases[] = {
      {0, "0.00", "0", "0.00"},
      {13, "0.13", "0.13", "0.13"},
      {50, "0.50", "0.5", "0.50"},
      {100, "1.00", "1", "1.00"},
      {16613, "166.13", "166.13", "166.13"},
      {123456789, "1234567.89", "1234567.89", "1,234,567.89"},
      {100000000000, "1000000000.00", "1000000000", "1,000,000,000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cents);
    EXPECT_EQ(plainAmount(c.cents), c.plain);
    EXPECT_EQ(plainAmount(c.cents, true), c.trimmed);
    EXPECT_EQ(groupedAmount(c.cents), c.grouped);
  }
  EXPECT_EQ(groupedCount(16777215), "16,777,215");
  EXPECT_EQ(groupedCount(999), "999");
}

// The gems of a seed as the rules roll them, grouped here by a plain map.
struct Expected {
  std::map<std::tuple<int, float, std::string>, std::uint64_t> groups;  // (-category, -value, name)
  std::uint64_t exactCents = 0;
  std::uint64_t count = 0;
};

Expected rollAndGroup(std::uint32_t state, int count, HoardTally& tally) {
  Expected expected;
  RandomSource rules(state);
  GemWalk walk(state);
  for (int i = 0; i < count; ++i) {
    const GemSelection selected = selectGemWithCategory(rules);
    Gem gem = selected.gem;
    varyGemValue(gem, rules);
    ++expected.groups[{-static_cast<int>(selected.category), -gem.value, std::string(gem.name)}];
    // The exact total in the long way: the value's exact decimal, rounded half up.
    const long double exact = static_cast<long double>(gem.value) * 100.0L;
    expected.exactCents += static_cast<std::uint64_t>(std::floor(exact + 0.5L));
    ++expected.count;
    const std::uint16_t kind = walk.nextKind();
    if (kind == kindLeftToTheRules)
      tally.add(walk.nextByTheRules());
    else
      tally.addKind(kind);
  }
  return expected;
}

TEST(Hoard, GroupsIdenticalGemsInReadingOrderWithExactSums) {
  for (const std::uint32_t state : {0x000000u, 0x5EED00u, 0xABCDEFu}) {
    for (const int count : {1, 60, 20000}) {
      SCOPED_TRACE(testing::Message() << "state " << state << ", " << count << " gems");
      HoardTally tally;
      const Expected expected = rollAndGroup(state, count, tally);
      const Hoard hoard = tally.hoard();
      ASSERT_EQ(hoard.groups.size(), expected.groups.size());
      std::size_t i = 0;
      std::uint64_t categoryCount = 0;
      for (const auto& [key, groupCount] : expected.groups) {
        const HoardGroup& group = hoard.groups[i++];
        EXPECT_EQ(-static_cast<int>(group.category), std::get<0>(key));
        EXPECT_EQ(group.value, -std::get<1>(key));
        EXPECT_EQ(group.name, std::get<2>(key));
        EXPECT_EQ(group.count, groupCount);
        EXPECT_EQ(group.subtotalCents, groupCount * centsOf(group.value));
      }
      for (const HoardCategory& category : hoard.categories) categoryCount += category.count;
      EXPECT_EQ(categoryCount, expected.count);
      EXPECT_EQ(hoard.count, expected.count);
      EXPECT_EQ(hoard.exactTotalCents, expected.exactCents);
      EXPECT_EQ(tally.exactTotalCents(), expected.exactCents);
    }
  }
}

TEST(Hoard, SummaryLinesReadDownInColumns) {
  Hoard hoard;
  hoard.groups = {{"Star Ruby", GemCategory::Base5000, 10000.0f, 2, 2000000},
                  {"Jet", GemCategory::Base100, 100.0f, 1234, 12340000},
                  {"Alabaster", GemCategory::PricedMaterial, 0.125f, 3, 39}};
  hoard.groups = {hoard.groups[0], hoard.groups[2], hoard.groups[1]};
  hoard.categories = {{GemCategory::Base5000, 2, 2000000},
                      {GemCategory::PricedMaterial, 3, 39},
                      {GemCategory::Base100, 1234, 12340000}};
  hoard.count = 1239;
  hoard.exactTotalCents = 14340039;
  const std::vector<std::string> expected = {
      "         2 x  10,000.00 gp =         20,000.00 gp  Star Ruby",
      "         2 Base5000        =         20,000.00 gp",
      "",
      "         3 x       0.13 gp =              0.39 gp  Alabaster",
      "         3 PricedMaterial  =              0.39 gp",
      "",
      "     1,234 x     100.00 gp =        123,400.00 gp  Jet",
      "     1,234 Base100         =        123,400.00 gp",
      "",
      "     1,239 gems            =        143,400.39 gp",
  };
  EXPECT_EQ(summaryLines(hoard), expected);
}

TEST(Csv, AFieldIsQuotedOnlyWhenItMustBe) {
  EXPECT_EQ(csvField("Jet"), "Jet");
  EXPECT_EQ(csvField("Angel's Skin"), "Angel's Skin");
  EXPECT_EQ(csvField("a,b"), "\"a,b\"");
  EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csvField("two\r\nlines"), "\"two\r\nlines\"");
}

TEST(Csv, ARowHasTheJsonNamesAndCents) {
  EXPECT_EQ(CsvWriter::csvRow({{"Alabaster", 0.125f},
                               GemCategory::PricedMaterial,
                               0.5f,
                               AppliedVariation{VariationFace::StepDown, 2}}),
            "Alabaster,PricedMaterial,0.50,0.13,StepDown,2\r\n");
  EXPECT_EQ(CsvWriter::csvRow({{"Jet", 200.0f},
                               GemCategory::Base100,
                               100.0f,
                               AppliedVariation{VariationFace::Double, 0}}),
            "Jet,Base100,100.00,200.00,Double,\r\n");
  EXPECT_EQ(CsvWriter::csvRow({{"Jet", 100.0f}, GemCategory::Base100, 100.0f, std::nullopt}),
            "Jet,Base100,100.00,100.00,,\r\n");
}

// CSV has nowhere to put the usage text or an error report: they go to standard error,
// standard output stays empty, and the status says that nothing was rolled.
TEST(Csv, ACountThatRollsNothingFailsOnStandardError) {
  for (const bool summary : {false, true}) {
    for (const char* count : {"0", "abc", "1E39", "5.5%"}) {
      SCOPED_TRACE(testing::Message() << count << (summary ? " --summary" : ""));
      fakes::FakeClock clock;
      fakes::FakeTerminal terminal;
      fakes::RecordingSink sink;
      fakes::RecordingSink errors;
      OutputBuffer output(sink);
      fakes::FakeScreen screen{ScreenSize{}};
      Platform platform{clock, terminal, output, screen, errors};
      EXPECT_EQ(runTool(count, TimeOfDay{12, 34, 56, 78}, platform, {ReportFormat::Csv, summary}),
                1);
      EXPECT_EQ(sink.bytes, "");
      EXPECT_NE(errors.bytes, "");
      EXPECT_EQ(errors.bytes.back(), '\n');
      EXPECT_EQ(terminal.controllingTerminalClears, 0);
    }
  }
}

}  // namespace
}  // namespace kestrivo
