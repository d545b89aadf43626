/*
 * Pins the exact bytes of the JSON output: first single numbers, then the memo in front of the
 * number writer, then whole documents. The number tests compare the written text with fixed
 * literals, with the value read back, or with the memo's answer for the same float. The document
 * tests drive a report through a buffer into a recording sink and flush before they look at the
 * bytes. A gem document is begin, gems, end; a summary is beginSummary, groups, categories, each
 * category, endSummary; an error document is one call on its own.
 */
#include "report/json_report.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "fakes/fake_platform.h"

namespace kestrivo {
namespace {

using fakes::RecordingSink;

// The writer returns the position just past its last character, so the length comes from the
// pointer difference and no terminating zero is needed.
std::string number(float value) {
  char text[64];
  return {text, static_cast<std::size_t>(writeJsonNumber(text, value) - text)};
}

// Names a float by its exact bits, for neighbours that a short decimal would blur: 0x3F666667 is
// the very next float after 0.9f, so it must not be written as 0.9.
float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(JsonNumber, ShortestPlainDecimalThatReadsBackAsTheSameFloat) {
  struct Case {
    float value;
    const char* text;
  };
  // Infinity has no spelling in JSON, hence the null in the last case.
  const Case cases[] = {
      {0.7f, "0.7"},  // held as 0.699999988...; 0.7 is the shortest that reads back
      {0.5f, "0.5"},
      {0.25f, "0.25"},
      {2.6f, "2.6"},
      {10.0f, "10"},
      {5000.0f, "5000"},
      {10000.0f, "10000"},
      {100000.0f, "100000"},  // no exponent, though 1e+05 is shorter
      {2696.2f, "2696.2"},
      {0.0f, "0"},
      {0.810000002384185791015625f, "0.81"},  // lowering 0.9 by a tenth
      {fromBits(0x3F666667), "0.90000004"},   // raising 0.6 by five tenths
      {16777216.0f, "16777216"},
      {fromBits(0x4B7FFFFF), "16777215"},
      // Past 2^24 every digit before the point counts: 123456790 is no shorter than the
      // exact 123456792, which then wins as the nearer.
      {123456792.0f, "123456792"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number(c.value), c.text);
  }
}

TEST(JsonNumber, TheExtremesFitIn48CharactersAndReadBack) {
  // The longest numbers of all: the largest float, and the smallest subnormal with its 44
  // zeros after the point.
  for (const float value : {std::numeric_limits<float>::max(), fromBits(1), fromBits(0x00800001),
                            std::numeric_limits<float>::min()}) {
    const std::string text = number(value);
    SCOPED_TRACE(text);
    // Just above the smallest normal float the text is longest: "0.", 37 zeros and up to nine
    // significant digits make 48.
    EXPECT_LE(text.size(), 48u);
    EXPECT_EQ(text.find('e'), std::string::npos);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), value);
  }
}

TEST(JsonNumberMemo, GivesWhatTheNumberWriterGivesThroughHitsAndEvictions) {
  // Few values over and over (mostly hits), among random bit patterns that keep evicting
  // them and that include long texts, which are never kept.
  JsonNumberMemo memo;
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 generator(5);
  // The last entry is a NaN. It equals nothing, itself included, which is why the test compares
  // texts and not values.
  const float common[] = {10.0f, 50.0f, 0.7f, 2.6f, 5000.0f, 0.125f, 1650.0f, fromBits(0xFFFFFFFF)};
  for (int i = 0; i < 300000; ++i) {
    // One value in three is a random bit pattern; the other two come from the eight common ones.
    // The memo lives outside the loop, so its entries carry over from one round to the next.
    const float value = i % 3 == 0 ? fromBits(static_cast<std::uint32_t>(generator()))
                                   : common[generator() % std::size(common)];
    char viaMemo[64];
    char direct[64];
    const std::string_view a(viaMemo,
                             static_cast<std::size_t>(memo.write(viaMemo, value) - viaMemo));
    const std::string_view b(direct,
                             static_cast<std::size_t>(writeJsonNumber(direct, value) - direct));
    // The bits are printed because a NaN or two neighbouring floats could look alike in decimal.
    ASSERT_EQ(a, b) << std::hex << std::bit_cast<std::uint32_t>(value);
  }
}

// The order of the fields matters: members are constructed as declared, and the buffer is built on
// the sink and the report on the buffer.
struct ReportRig {
  ReportRig() : output(sink), report(output) {}
  // Without the flush, the tail of the document would still sit in the buffer and the sink would
  // hold only the blocks already handed on.
  std::string written() {
    output.flush();
    return sink.bytes;
  }
  RecordingSink sink;
  OutputBuffer output;
  JsonReport report;
};

// Shows as time 0:00:01.67, the hour without padding and the last field as hundredths, and as word
// 48879, which is 0xBEEF in decimal.
const JsonSeed seed{{0, 0, 1, 67}, 0xBEEF};

TEST(JsonReport, EveryKindOfVariationHasItsShape) {
  ReportRig rig;
  rig.report.begin(seed, 4);
  rig.report.gem({"Jet", "Base100", 100.0f, 100.0f, std::nullopt});
  rig.report.gem({"Orl", "Base1000", 1000.0f, 10000.0f, JsonVariation{"StepUp", "steps", 2}});
  rig.report.gem({"Iol", "Base50", 50.0f, 30.0f, JsonVariation{"LowerTenths", "tenths", 6}});
  rig.report.gem({"Nacre", "Shell", 1.0f, 0.5f, JsonVariation{"Halve", "", 0}});
  // The float total and the whole cents are separate arguments. Here they agree: 100 + 10000 + 30
  // + 0.5 = 10130.5, and 1013050 cents lose their trailing zero to read 10130.5 as well.
  rig.report.end(10130.5f, 1013050);
  EXPECT_EQ(rig.written(),
            "{\"version\": 1, \"seed\": {\"time\": \"0:00:01.67\", \"word\": 48879}, \"count\": 4, "
            "\"gems\": [\n"
            "{\"name\": \"Jet\", \"category\": \"Base100\", \"base_value\": 100, \"value\": 100, "
            "\"variation\": null},\n"
            "{\"name\": \"Orl\", \"category\": \"Base1000\", \"base_value\": 1000, \"value\": "
            "10000, \"variation\": {\"face\": \"StepUp\", \"steps\": 2}},\n"
            "{\"name\": \"Iol\", \"category\": \"Base50\", \"base_value\": 50, \"value\": 30, "
            "\"variation\": {\"face\": \"LowerTenths\", \"tenths\": 6}},\n"
            "{\"name\": \"Nacre\", \"category\": \"Shell\", \"base_value\": 1, \"value\": 0.5, "
            "\"variation\": {\"face\": \"Halve\"}}\n"
            "], \"total\": 10130.5, \"exact_total\": 10130.5}\n");
}

TEST(JsonReport, ANameThatNeedsEscapesIsEscaped) {
  ReportRig rig;
  rig.report.begin(seed, 2);
  rig.report.gem({"Angel's Skin", "Base100", 100.0f, 100.0f, std::nullopt});
  rig.report.gem({"a \"b\" \\ \x01", "Base10", 10.0f, 10.0f, std::nullopt});
  rig.report.end(110.0f, 11000);
  const std::string text = rig.written();
  EXPECT_NE(text.find("[\n{\"name\": \"Angel's Skin\", "), std::string::npos) << text;
  EXPECT_NE(text.find("},\n{\"name\": \"a \\\"b\\\" \\\\ \\u0001\", \"category\": \"Base10\""),
            std::string::npos)
      << text;
}

TEST(JsonReport, ManyGemsStreamThroughTheBufferInFullBlocks) {
  ReportRig rig;
  constexpr int count = 5000;
  rig.report.begin(seed, count);
  for (int i = 0; i < count; ++i)
    rig.report.gem(
        {"Star Rose Quartz", "Base50", 50.0f, 55.0f, JsonVariation{"RaiseTenths", "tenths", 11}});
  rig.report.end(275000.0f, 27500000);
  const std::string text = rig.written();
  // The last write is left out because the final flush hands on whatever remains. Writing the
  // bound as i + 1 also keeps it from wrapping round if nothing was written.
  for (std::size_t i = 0; i + 1 < rig.sink.writeSizes.size(); ++i)
    EXPECT_EQ(rig.sink.writeSizes[i], OutputBuffer::capacity);
  std::size_t entries = 0;
  // The brace and the name key occur together only at the start of a gem's entry, so each hit is
  // one gem.
  for (std::size_t at = text.find("{\"name\""); at != std::string::npos;
       at = text.find("{\"name\"", at + 1))
    ++entries;
  EXPECT_EQ(entries, static_cast<std::size_t>(count));
}

// The hoard's document: the groups, then the categories, then both totals; amounts of
// cents with at most two decimals, the value of one gem as in the gems' document.
TEST(JsonReport, TheSummaryDocumentHasGroupsCategoriesAndBothTotals) {
  ReportRig rig;
  rig.report.beginSummary(seed, 3);
  rig.report.group({"Jet", "Base100", 100.0f, 2, 20000});
  rig.report.group({"Alabaster", "PricedMaterial", 0.125f, 1, 13});
  // Ends the list of groups and opens the list of categories, so it has to come after the last
  // group and before the first category.
  rig.report.categories();
  rig.report.category("Base100", 2, 20000);
  rig.report.category("PricedMaterial", 1, 13);
  // The two totals differ on purpose: 200.125 is written as the float it is, while 20013 cents,
  // with the 12.5 cents of the Alabaster rounded up to 13, give 200.13.
  rig.report.endSummary(200.125f, 20013);
  EXPECT_EQ(rig.written(),
            "{\"version\": 1, \"seed\": {\"time\": \"0:00:01.67\", \"word\": 48879}, \"count\": 3, "
            "\"summary\": {\"groups\": [\n"
            "{\"name\": \"Jet\", \"category\": \"Base100\", \"value\": 100, \"count\": 2, "
            "\"subtotal\": 200},\n"
            "{\"name\": \"Alabaster\", \"category\": \"PricedMaterial\", \"value\": 0.125, "
            "\"count\": 1, \"subtotal\": 0.13}\n"
            "], \"categories\": [\n"
            "{\"category\": \"Base100\", \"count\": 2, \"subtotal\": 200},\n"
            "{\"category\": \"PricedMaterial\", \"count\": 1, \"subtotal\": 0.13}\n"
            "]}, \"total\": 200.125, \"exact_total\": 200.13}\n");
}

TEST(JsonReport, AnErrorDocumentHasTheSeedAndTheReason) {
  ReportRig rig;
  // No begin comes first: this call writes the opening, the seed and the closing braces itself,
  // and the document has no count.
  rig.report.error({{23, 59, 59, 99}, 1}, "Usage", "Usage:  KESTRIVO n");
  EXPECT_EQ(rig.written(),
            "{\"version\": 1, \"seed\": {\"time\": \"23:59:59.99\", \"word\": 1}, \"error\": "
            "{\"kind\": \"Usage\", \"message\": \"Usage:  KESTRIVO n\"}}\n");
}

}  // namespace
}  // namespace kestrivo
