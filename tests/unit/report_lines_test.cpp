// The gem and total lines, and the memo of report fields that the gem lines of a long
// report take their fields from.

#include "report/report_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "reference/reference_picture.h"

namespace kestrivo {
namespace {

using reference::referenceNumericField;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

TEST(ReportPictures, BothHoldTheReportField) {
  EXPECT_EQ(reference::readNumericField(GemLinePicture), reportField);
  EXPECT_EQ(reference::readNumericField(TotalLinePicture), reportField);
}

TEST(ReportPictures, TheReaderOfTheReferenceReadsTheFieldAtTheStart) {
  EXPECT_EQ(reference::readNumericField("#####"), (NumericField{5, 0, false}));
  EXPECT_EQ(reference::readNumericField("##.# gp"), (NumericField{2, 1, false}));
  // A point without a '#' after it is literal text, not part of the field.
  EXPECT_EQ(reference::readNumericField("###. gp"), (NumericField{3, 0, false}));
  EXPECT_EQ(reference::readNumericField(".##"), (NumericField{0, 2, false}));
}

TEST(FormatGemLine, FieldThenUnitThenName) {
  EXPECT_EQ(formatGemLine({"Banded Agate", 10.0f}), blanks(5) + "10.00 gp Banded Agate");
  // The overflow widens the line; the name follows it whole.
  EXPECT_EQ(formatGemLine({"Star Rose Quartz", 2560000.0f}), "%2,560,000.00 gp Star Rose Quartz");
  const std::string name18 = "Blue Star Sapphire";
  ASSERT_EQ(name18.size(), 18u);
  const std::string line = formatGemLine({name18, 0.625f});
  EXPECT_EQ(line.size(), 32u);
  EXPECT_EQ(line, blanks(6) + "0.63 gp " + name18);
  // The widest field with the longest name.
  EXPECT_EQ(formatGemLine({name18, 1e30f}), "% 100000.00E+25 gp " + name18);
  EXPECT_LE(formatGemLine({name18, 1e30f}).size(), maxGemLineSize);
}

TEST(FormatGemLine, ANameOfAnyLengthIsPrintedWhole) {
  // No gem of the tables has a name this long; the text field still cuts nothing.
  const std::string longName(200, 'x');
  EXPECT_EQ(formatGemLine({longName, 1.0f}), blanks(6) + "1.00 gp " + longName);
}

TEST(FormatTotalLine, FieldThenUnit) {
  EXPECT_EQ(formatTotalLine(2570.0f), blanks(2) + "2,570.00 gp");
  EXPECT_EQ(formatTotalLine(0.0f), blanks(6) + "0.00 gp");
  EXPECT_EQ(formatTotalLine(16777216.0f), "%16,777,216.00 gp");
  EXPECT_EQ(formatTotalLine(1234567936.0f), "% 123456.79E+04 gp");
}

TEST(ReportFieldMemo, GivesTheFieldOfEachValueThroughRepeatsAndEvictions) {
  // Far more distinct values than the memo has slots, drawn again and again in random
  // order, so that every slot is shared, replaced and met again; all three forms occur.
  std::mt19937 random(20261222);
  std::vector<float> values = {0.0f,         -0.0f,   0.5f,         0.7f,         10.0f,
                               50.0f,        5000.0f, 10000.0f,     999999.9375f, 1e6f,
                               1048576.125f, 1e9f,    3.4028235e38f};
  std::uniform_int_distribution<std::uint32_t> finitePattern(0, 0x7F7F'FFFFu);
  while (values.size() < 5000) values.push_back(std::bit_cast<float>(finitePattern(random)));
  std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);

  ReportFieldMemo memo;
  for (int i = 0; i < 200000; ++i) {
    const float value = values[pick(random)];
    const std::string_view field = memo.fieldOf(value).view();
    if (field != formatNumericField(value, reportField)) {
      FAIL() << "pattern 0x" << std::hex << std::bit_cast<std::uint32_t>(value) << ": memo gave '"
             << field << "'";
    }
  }
}

TEST(ReportFieldMemo, NeverTakesAnEmptySlotForAStoredOne) {
  // A fresh slot holds the pattern 0, which is +0: its first field must still be made.
  ReportFieldMemo memo;
  EXPECT_EQ(memo.fieldOf(0.0f).view(), "      0.00");
  EXPECT_EQ(memo.fieldOf(-0.0f).view(), "      0.00");
  EXPECT_EQ(memo.fieldOf(0.0f).view(), "      0.00");
}

TEST(GemLine, TheLineOfARememberedFieldIsTheReferenceLine) {
  // The tool's own way to a gem line, the memo's field and writeGemLine, against the
  // slow reference of the field; values repeat, so that some fields come from the memo.
  ReportFieldMemo memo;
  const std::vector<Gem> gems = {{"Banded Agate", 10.0f},
                                 {"Iol", 0.35f},
                                 {"Star Metal", 2560000.0f},
                                 {"Snowflake Obsidian", 1e9f},
                                 {"Banded Agate", 10.0f},
                                 {"Iol", 0.35f},
                                 {"Blue Star Sapphire", 999999.9375f},
                                 {"Jet", 1234567936.0f}};
  for (const Gem& gem : gems) {
    char out[maxGemLineSize];
    const std::size_t size = writeGemLine(out, memo.fieldOf(gem.value), gem.name);
    EXPECT_EQ(std::string_view(out, size),
              referenceNumericField(gem.value, reportField) + " gp " + std::string(gem.name));
  }
}

TEST(GemLine, TheShortestLineShowsNothingOfTheFieldsFixedCapacity) {
  // The field is taken in one copy of its whole buffer; a line shorter than that must
  // still be exactly the field, " gp " and the name.
  ReportFieldMemo memo;
  char out[maxGemLineSize];
  std::fill(std::begin(out), std::end(out), '#');
  const float infinity = std::numeric_limits<float>::infinity();
  const std::size_t size = writeGemLine(out, memo.fieldOf(infinity), "Jet");
  EXPECT_EQ(std::string_view(out, size), "%INF gp Jet");
  EXPECT_EQ(formatGemLine({"Jet", infinity}), "%INF gp Jet");
}

}  // namespace
}  // namespace kestrivo
