// The short cuts a long report takes, each checked against the plain way of doing the same
// thing: rolls in whole numbers, the report field's quick normal form against the exact
// rule worked out here, and report lines made in place in the output buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "gems/random_source.h"
#include "platform/output_buffer.h"
#include "report/bounded_text.h"
#include "report/console.h"
#include "report/picture.h"

namespace kestrivo {
namespace {

// ---- rolls in whole numbers ------------------------------------------------------------

TEST(WholeNumberRoll, MatchesTheFloatingPointRuleForEveryStateAndDie) {
  for (const int sides : {4, 5, 6, 100}) {
    SCOPED_TRACE(sides);
    int mismatches = 0;
    for (std::uint32_t state = 0; state < (1u << 24) && mismatches < 5; ++state) {
      RandomSource source(state);
      const int roll = rollDie(source, sides);
      // The next state by the generator's rule, then floor(u * sides + 1) on u = state / 2^24.
      const std::uint64_t next = (std::uint64_t{state} * 0xFD43FD + 0xC39EC3) % (1u << 24);
      const double u = std::ldexp(static_cast<double>(next), -24);
      const int expected = static_cast<int>(std::floor(u * sides + 1));
      if (roll != expected || source.state() != next) {
        ++mismatches;
        ADD_FAILURE() << "state " << state << ": rolled " << roll << ", expected " << expected;
      }
    }
  }
}

// ---- the report field's normal form, by the exact rule --------------------------------

// The field as the rules make it, worked out on the exact binary value: cents rounded half
// up, then grouped digits right-aligned in 10 places, a 0 in front of the point below 1.
std::string expectedField(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t exponentBits = bits >> 23;
  std::uint64_t significand = bits & 0x7FFFFFu;
  int exponent = -149;
  if (exponentBits != 0) {
    significand |= 0x800000u;
    exponent = static_cast<int>(exponentBits) - 150;
  }
  // value = significand * 2^exponent; cents = floor(value * 100 + 1/2).
  std::uint64_t cents = 0;
  if (exponent >= 0) {
    cents = (significand << exponent) * 100;
  } else if (exponent > -60) {
    const int shift = -exponent;
    cents = (significand * 100 + (std::uint64_t{1} << (shift - 1))) >> shift;
  }
  const std::string whole = std::to_string(cents / 100);
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  const std::string decimals = {static_cast<char>('0' + cents / 10 % 10),
                                static_cast<char>('0' + cents % 10)};
  const std::string text = grouped + "." + decimals;
  return std::string(10 - text.size(), ' ') + text;
}

void expectFieldsMatch(const std::vector<float>& values) {
  int mismatches = 0;
  for (const float value : values) {
    const std::string expected = expectedField(value);
    const FieldText field = formatNumericField(value, ReportField);
    if (field.view() != expected && ++mismatches <= 5) {
      ADD_FAILURE() << "value " << value << " (bits 0x" << std::hex
                    << std::bit_cast<std::uint32_t>(value) << std::dec << "): got \""
                    << field.view() << "\", expected \"" << expected << '"';
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Every float from `low` up to and including `high`.
std::vector<float> everyFloat(float low, float high) {
  std::vector<float> values;
  for (float v = low; v <= high; v = std::nextafter(v, 2 * high)) values.push_back(v);
  return values;
}

TEST(NormalForm, MatchesTheExactRuleAcrossTheWholeRange) {
  // A spread of bit patterns from 0 to the largest float below 10^6.
  std::vector<float> values;
  const auto top = std::bit_cast<std::uint32_t>(999999.9375f);
  for (std::uint32_t bits = 0; bits <= top; bits += 997)
    values.push_back(std::bit_cast<float>(bits));
  expectFieldsMatch(values);
}

TEST(NormalForm, RoundsExactTiesUp) {
  // n + 1/8, 3/8, 5/8 and 7/8 are exact halves of a cent; they all round up.
  std::vector<float> values;
  for (int n = 0; n < 1000000; n += 7) {
    for (const float eighth : {0.125f, 0.375f, 0.625f, 0.875f}) {
      values.push_back(static_cast<float>(n) + eighth);
    }
  }
  expectFieldsMatch(values);
}

TEST(NormalForm, EveryFloatAroundEachNewWidth) {
  // Where the rounded amount gains a digit or a comma, and up to the overflow at 10^6.
  for (const float edge : {0.995f, 9.995f, 99.995f, 999.995f, 9999.995f, 99999.995f}) {
    SCOPED_TRACE(edge);
    expectFieldsMatch(everyFloat(edge - edge / 4096, edge + edge / 4096));
  }
  expectFieldsMatch(everyFloat(999990.0f, 999999.9375f));
}

TEST(NormalForm, GemValuesOfTheTables) {
  // Fractional constants of the tables and values the variation makes from them.
  expectFieldsMatch({0.5f,  0.6f,  0.7f,  0.8f,   0.9f,    2.2f,     2.6f,     0.25f,
                     0.35f, 0.54f, 0.63f, 0.66f,  0.96f,   1.1f,     3.3f,     4.5f,
                     5.2f,  10.0f, 55.0f, 500.0f, 5000.0f, 80000.0f, 640000.0f});
}

// ---- report lines made in place -------------------------------------------------------

// Writes `text` where it is told to, as a line maker does.
auto maker(std::string_view text) {
  return [text](char* out) {
    std::copy(text.begin(), text.end(), out);
    return text.size();
  };
}

TEST(LineMadeInPlace, BufferHoldsTheSameBytesAsAppendedText) {
  // Pieces of every length up to the largest a maker may write, until the buffer has been
  // handed on several times, so that pieces meet its end at every offset.
  constexpr std::size_t maxSize = 40;
  testing::RecordingSink madeSink;
  testing::RecordingSink textSink;
  OutputBuffer made(madeSink);
  OutputBuffer appended(textSink);
  std::string expected;
  const std::string text = "%999,999,936.00 gp Snowflake Obsidian\r\n";  // 39 characters
  for (std::size_t i = 0; expected.size() < 5 * OutputBuffer::capacity; ++i) {
    const std::string_view piece = std::string_view(text).substr(0, i % (text.size() + 1));
    made.appendInPlace<maxSize>(maker(piece));
    appended.append(piece);
    expected.append(piece);
  }
  made.flush();
  appended.flush();
  EXPECT_EQ(madeSink.bytes, expected);
  EXPECT_EQ(madeSink.writeSizes, textSink.writeSizes);  // only full buffers before the end
}

TEST(LineMadeInPlace, ConsoleWritesMadeLinesAsItWritesTexts) {
  // Screen mode included, and lines longer than a row, which wrap.
  const std::vector<std::string> lines = {"     10.00 gp Banded Agate", "", "  2,570.00 gp",
                                          "%2,560,000.00 gp Purple Star Cowrie",
                                          std::string(85, 'x')};
  for (const ConsoleMode mode : {ConsoleMode::Stream, ConsoleMode::Screen}) {
    SCOPED_TRACE(mode == ConsoleMode::Stream ? "Stream" : "Screen");
    testing::RecordingSink madeSink;
    testing::RecordingSink textSink;
    OutputBuffer madeOutput(madeSink);
    OutputBuffer textOutput(textSink);
    testing::FakeTerminal terminal;
    testing::FakeScreen madeScreen(ScreenSize{});
    testing::FakeScreen textScreen(ScreenSize{});
    Console made(mode, ScreenSize{}, madeOutput, madeScreen, terminal);
    Console text(mode, ScreenSize{}, textOutput, textScreen, terminal);
    made.clearScreen();
    text.clearScreen();
    for (int repeat = 0; repeat < 6; ++repeat) {  // enough lines to scroll the screen
      for (const std::string& line : lines) {
        made.writeLineInPlace<100>(maker(line));
        text.writeLine(line);
      }
    }
    made.finish();
    text.finish();
    EXPECT_EQ(madeSink.bytes, textSink.bytes);
    for (int row = 1; row <= ScreenSize{}.rows; ++row) {
      EXPECT_EQ(madeScreen.row(row), textScreen.row(row)) << "row " << row;
    }
    EXPECT_EQ(madeScreen.finishedAt, textScreen.finishedAt);
  }
}

TEST(LineMadeInPlace, GemLineWrittenInPlaceIsTheFormattedLine) {
  const std::vector<Gem> gems = {{"Banded Agate", 10.0f},
                                 {"Snowflake Obsidian", 2560000.0f},
                                 {"Iol", 0.35f},
                                 {"Star Metal", 1234567936.0f}};
  for (const Gem& gem : gems) {
    char out[LineText::capacity()];
    const std::size_t size = writeGemLine(out, gem);
    EXPECT_EQ(std::string_view(out, size), formatGemLine(gem).view());
  }
}

}  // namespace
}  // namespace kestrivo
