// The memo of report fields must never show a field other than the one the value itself
// gives, however often slots are shared and replaced.

#include "report/field_memo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "report/picture.h"

namespace kestrivo {
namespace {

std::string_view viaMemo(ReportFieldMemo& memo, float value, char (&out)[32]) {
  return {out, memo.write(out, value)};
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
    char out[32];
    const std::string_view field = viaMemo(memo, value, out);
    if (field != formatNumericField(value, ReportField).view()) {
      FAIL() << "pattern 0x" << std::hex << std::bit_cast<std::uint32_t>(value) << ": memo gave '"
             << field << "'";
    }
  }
}

TEST(ReportFieldMemo, NeverTakesAnEmptySlotForAStoredOne) {
  // A fresh slot holds the pattern 0, which is +0: its first field must still be made.
  ReportFieldMemo memo;
  char out[32];
  EXPECT_EQ(viaMemo(memo, 0.0f, out), "      0.00");
  EXPECT_EQ(viaMemo(memo, -0.0f, out), "      0.00");
  EXPECT_EQ(viaMemo(memo, 0.0f, out), "      0.00");
}

TEST(GemLineWithMemo, MatchesThePlainGemLine) {
  ReportFieldMemo memo;
  for (const Gem& gem : {Gem{"Banded Agate", 10.0f}, Gem{"Star Metal", 2560000.0f},
                         Gem{"Snowflake Obsidian", 1e9f}, Gem{"Banded Agate", 10.0f}}) {
    char out[LineText::capacity()];
    const std::size_t size = writeGemLine(out, gem, memo);
    EXPECT_EQ(std::string_view(out, size), formatGemLine(gem).view());
  }
}

}  // namespace
}  // namespace kestrivo
