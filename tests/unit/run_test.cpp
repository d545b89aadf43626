#include "driver/run.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_platform.h"
#include "gems/gem_tables.h"
#include "gems/gem_walk.h"
#include "gems/value_variation.h"
#include "reference/reference_picture.h"

namespace kestrivo {
namespace {

using fakes::EventLog;
using fakes::FakeClock;
using fakes::FakeScreen;
using fakes::FakeTerminal;
using fakes::RecordingSink;

// One run against fakes. Standard output is redirected unless the test says otherwise.
struct RunRig {
  explicit RunRig(EventLog* log = nullptr, TimeOfDay time = {12, 34, 56, 78})
      : clock(time, log), terminal(log), sink(log), output(sink), screen(ScreenSize{}, log) {}

  int run(std::string_view argumentText) {
    Platform platform{clock, terminal, output, screen, errors};
    return runTool(argumentText, clock.timeOfDay(), platform);
  }

  // Standard output split at CR LF; every line must end in one.
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::size_t at = 0;
    while (at < sink.bytes.size()) {
      const std::size_t end = sink.bytes.find("\r\n", at);
      if (end == std::string::npos) {
        ADD_FAILURE() << "output does not end in CR LF";
        break;
      }
      result.push_back(sink.bytes.substr(at, end - at));
      at = end + 2;
    }
    return result;
  }

  FakeClock clock;
  FakeTerminal terminal;
  RecordingSink sink;
  OutputBuffer output;
  FakeScreen screen;
  RecordingSink errors;
};

const std::vector<std::string> expectedUsage = {
    "Usage:  KESTRIVO n",
    "",
    "  n is the number of gems to roll-up.  Gems are selected from tables",
    "  found in the Forgotten Realms Adventures book by TSR for the AD&D",
    "  Role-Playing game.  A treasure generator may soon follow.  If you",
    "  have any comments or suggestions please let me know.  I can be",
    "  reached through the issue tracker of this tool's project, where",
    "  every comment, report and suggestion is welcome.",
};

bool isCodeLocation(std::string_view text) {
  const auto hexDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  if (text.size() != 9 || text[4] != ':') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && !hexDigit(text[i])) return false;
  }
  return true;
}

// "\r\n", the message, " in module KESTRIVO at address ", XXXX:XXXX in capitals, "\r\n".
void expectErrorReport(const std::string& bytes, const std::string& message) {
  const std::string front = "\r\n" + message + " in module KESTRIVO at address ";
  ASSERT_EQ(bytes.size(), front.size() + 9 + 2) << bytes;
  EXPECT_EQ(bytes.substr(0, front.size()), front);
  EXPECT_TRUE(isCodeLocation(bytes.substr(front.size(), 9))) << bytes;
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(RunToolTest, TheClockIsReadFirstAndTheScreenClearedBeforeAnyOutput) {
  for (const char* argument : {"3", "", "1E39"}) {
    SCOPED_TRACE(argument);
    EventLog log;
    RunRig rig(&log);
    rig.run(argument);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "time");
    EXPECT_EQ(log[1], "clear tty");
    EXPECT_EQ(log[2], "write");
    EXPECT_EQ(rig.clock.reads, 1);
    EXPECT_EQ(rig.terminal.controllingTerminalClears, 1);
  }
}

TEST(RunToolTest, InScreenModeTheScreenIsGuardedAndClearedBeforeTheFirstLine) {
  EventLog log;
  RunRig rig(&log);
  rig.terminal.outputIsTerminal = true;
  EXPECT_EQ(rig.run("3"), 0);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ((EventLog{log.begin(), log.begin() + 4}), (EventLog{"time", "guard", "clear", "put"}));
  EXPECT_EQ(rig.screen.clears, 1);
  EXPECT_EQ(rig.terminal.controllingTerminalClears, 0);
  // Three gem lines and the total on rows 1 to 4; the cursor below them.
  for (int row = 1; row <= 4; ++row) EXPECT_NE(rig.screen.row(row), "") << "row " << row;
  EXPECT_EQ(rig.screen.row(5), "");
  EXPECT_EQ(rig.screen.finishedAt, std::make_pair(5, 1));
  EXPECT_EQ(rig.sink.bytes, "");
}

TEST(RunToolTest, ACountBelowOneGivesTheUsageText) {
  for (const char* argument : {"", "0", "-5", "0.5", "abc", ".", "0.9999999"}) {
    SCOPED_TRACE(argument);
    RunRig rig;
    EXPECT_EQ(rig.run(argument), 0);
    EXPECT_EQ(rig.lines(), expectedUsage);
    EXPECT_EQ(rig.terminal.keyWaits, 0);
  }
}

TEST(RunToolTest, TheContactLinesAsWrittenCompleteTheUsageTextPlainly) {
  // The last two lines of the usage text as the tool writes them: indented by two blanks
  // like the rest, printable, short enough for any screen, the sentence ended.
  RunRig rig;
  rig.run("");
  const std::vector<std::string> lines = rig.lines();
  ASSERT_EQ(lines.size(), 8u);
  for (std::size_t i = 6; i < 8; ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE(line);
    ASSERT_GT(line.size(), 2u);
    EXPECT_EQ(line.substr(0, 2), "  ");
    EXPECT_NE(line[2], ' ');
    EXPECT_LT(line.size(), 72u);
    for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << static_cast<int>(c);
  }
  EXPECT_EQ(lines[7].back(), '.');  // the sentence of line 6 ends here
}

TEST(RunToolTest, TheUsageTextOnTheScreenTakesRowsOneToEight) {
  RunRig rig;
  rig.terminal.outputIsTerminal = true;
  rig.run("");
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(rig.screen.row(row), expectedUsage[static_cast<std::size_t>(row - 1)]);
  }
  EXPECT_EQ(rig.screen.scrolls, 0);
  EXPECT_EQ(rig.screen.finishedAt, std::make_pair(9, 1));
}

TEST(RunToolTest, ACountThatCannotBeReadGivesTheErrorReportAlone) {
  struct Case {
    const char* argument;
    const char* message;
  };
  const Case cases[] = {
      {"1E39", "Overflow"},
      {"-1E39", "Overflow"},
      {"5.5%", "Type mismatch"},
      {"-&H10", "Type mismatch"},
      // The gem counter cannot pass 2^24, so such a count could never end its loop.
      {"16777216", "Overflow"},
      {"16777215.5", "Overflow"},
      {"1E10", "Overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    RunRig rig;
    EXPECT_EQ(rig.run(c.argument), 0);
    expectErrorReport(rig.sink.bytes, c.message);
    EXPECT_EQ(rig.terminal.keyWaits, 0);
  }
}

TEST(RunToolTest, TheKeyPromptFollowsOnlyWhenInputAndOutputAreBothTheTerminal) {
  struct Case {
    bool input;
    bool output;
    bool controlSequences;
    bool prompt;
  };
  const Case cases[] = {
      {true, true, true, true},
      {true, true, false, true},  // a dumb terminal is still the
                                  // terminal
      {true, false, true, false},
      {false, true, true, false},
      {false, false, true, false},
  };
  const std::string prompt = "\r\nHit any key to return to system";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.input << ", output " << c.output
                                    << ", sequences " << c.controlSequences);
    RunRig rig;
    rig.terminal.inputIsTerminal = c.input;
    rig.terminal.outputIsTerminal = c.output;
    rig.terminal.controlSequences = c.controlSequences;
    std::string shownWhileWaiting;
    rig.terminal.onWaitForKey = [&] { shownWhileWaiting = rig.sink.bytes; };
    EXPECT_EQ(rig.run("1E400"), 0);
    EXPECT_EQ(rig.terminal.keyWaits, c.prompt ? 1 : 0);
    if (c.prompt) {
      ASSERT_GE(shownWhileWaiting.size(), prompt.size());
      EXPECT_EQ(shownWhileWaiting.substr(shownWhileWaiting.size() - prompt.size()), prompt);
      ASSERT_EQ(rig.sink.bytes.substr(0, shownWhileWaiting.size()), shownWhileWaiting);
      const std::string after = rig.sink.bytes.substr(shownWhileWaiting.size());
      EXPECT_EQ(after, "\r\n");
      // The line to show again after a stop at the prompt: the prompt without its line end.
      EXPECT_EQ(rig.terminal.lastPrompt, prompt.substr(2));
      expectErrorReport(shownWhileWaiting.substr(0, shownWhileWaiting.size() - prompt.size()),
                        "Overflow");
    } else {
      expectErrorReport(rig.sink.bytes, "Overflow");
    }
  }
}

TEST(RunToolTest, ACountGivesThatManyGemLinesAndOneTotalLine) {
  struct Case {
    const char* argument;
    std::size_t gems;
  };
  const Case cases[] = {{"1", 1}, {"3", 3}, {"5.7", 5}, {"0.99999998", 1}, {"&ha", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    RunRig rig;
    EXPECT_EQ(rig.run(c.argument), 0);
    const std::vector<std::string> lines = rig.lines();
    ASSERT_EQ(lines.size(), c.gems + 1);
    for (std::size_t i = 0; i < c.gems; ++i) {
      EXPECT_NE(lines[i].find(" gp "), std::string::npos) << lines[i];
    }
    const std::string& total = lines.back();
    ASSERT_GE(total.size(), 3u);
    EXPECT_EQ(total.substr(total.size() - 3), " gp");
    EXPECT_EQ(rig.errors.bytes, "");
  }
}

// The gems rolled again from the same seed, their lines made with the slow reference of
// the field: the report must hold exactly these, whatever short cuts the tool takes.
void expectReferenceReport(TimeOfDay time, float count) {
  RunRig rig(nullptr, time);
  rig.run(std::to_string(count));
  const std::vector<std::string> lines = rig.lines();
  const auto gems = static_cast<std::size_t>(count);
  ASSERT_EQ(lines.size(), gems + 1);
  RandomSource random;
  random.seed(secondsSinceMidnight(time.hours, time.minutes, time.seconds, time.hundredths));
  float total = 0.0f;
  for (std::size_t i = 0; i < gems; ++i) {
    Gem gem = selectGem(random);
    varyGemValue(gem, random);
    total += gem.value;
    const std::string expected =
        reference::referenceNumericField(gem.value, reportField) + " gp " + std::string(gem.name);
    ASSERT_EQ(lines[i], expected) << "gem " << i + 1;
  }
  EXPECT_EQ(lines.back(), reference::referenceNumericField(total, reportField) + " gp");
}

TEST(RunToolTest, EachLineOfAReportIsTheReferenceLineOfItsGemAndTotal) {
  expectReferenceReport({12, 34, 56, 78}, 3000.0f);
}

TEST(RunToolTest, AReportMayEndAnywhereAmongTheLinesWrittenTogether) {
  // A redirected report writes its lines ten at a time, and a gem that the rules roll
  // (not the quick walk) ends such a batch early. At 00:00:07.00 the tenth gem is the
  // first such gem, at 00:00:28.13 the first one.
  struct Case {
    TimeOfDay time;
    float count;
  };
  const Case cases[] = {
      {{12, 34, 56, 78}, 1.0f},  {{12, 34, 56, 78}, 9.0f},  {{12, 34, 56, 78}, 10.0f},
      {{12, 34, 56, 78}, 11.0f}, {{12, 34, 56, 78}, 19.5f}, {{12, 34, 56, 78}, 21.0f},
      {{0, 0, 7, 0}, 9.0f},      {{0, 0, 7, 0}, 10.0f},     {{0, 0, 7, 0}, 11.0f},
      {{0, 0, 7, 0}, 25.0f},     {{0, 0, 28, 13}, 1.0f},    {{0, 0, 28, 13}, 2.0f},
      {{0, 0, 28, 13}, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.time.hours << ':' << c.time.minutes << ':' << c.time.seconds << '.'
                 << c.time.hundredths << " count " << c.count);
    expectReferenceReport(c.time, c.count);
  }
}

// The value of `key` in one gem entry of the JSON document, as it stands: a number, a
// string with its quotes, null or an object.
std::string jsonField(const std::string& entry, const std::string& key) {
  const std::string opening = "\"" + key + "\": ";
  const std::size_t at = entry.find(opening);
  if (at == std::string::npos) return "<missing " + key + ">";
  const std::size_t from = at + opening.size();
  if (entry[from] == '{') return entry.substr(from, entry.find('}', from) + 1 - from);
  return entry.substr(from, entry.find_first_of(",}", from + (entry[from] == '"')) - from);
}

std::string expectedJsonVariation(const std::optional<AppliedVariation>& variation) {
  if (!variation) return "null";
  std::string text = "{\"face\": \"" + std::string(nameOf(variation->face)) + "\"";
  switch (variation->face) {
    case VariationFace::StepUp:
    case VariationFace::StepDown:
      text += ", \"steps\": " + std::to_string(variation->amount);
      break;
    case VariationFace::RaiseTenths:
    case VariationFace::LowerTenths:
      text += ", \"tenths\": " + std::to_string(variation->amount);
      break;
    case VariationFace::Double:
    case VariationFace::Halve: break;
  }
  return text + "}";
}

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// The text report and the JSON document of one seed and count hold the same gems: each
// JSON entry is the gem that the rules roll (its category, base value and variation too),
// and its value is what the text line of the same gem prints. Returns how many of the
// gems took a third selection draw, and how many the quick walk leaves to the rules.
std::pair<int, int> expectJsonAsText(TimeOfDay time, int count) {
  RunRig text(nullptr, time);
  RunRig json(nullptr, time);
  text.run(std::to_string(count));
  Platform platform{json.clock, json.terminal, json.output, json.screen, json.errors};
  runTool(std::to_string(count), time, platform, {ReportFormat::Json});
  const std::vector<std::string> lines = text.lines();
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(count) + 1);
  std::vector<std::string> entries;
  for (std::size_t at = json.sink.bytes.find("\n{"); at != std::string::npos;
       at = json.sink.bytes.find("\n{", at + 1))
    entries.push_back(json.sink.bytes.substr(at + 1, json.sink.bytes.find('\n', at + 1) - at - 1));
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(count));

  RandomSource random;
  random.seed(secondsSinceMidnight(time.hours, time.minutes, time.seconds, time.hundredths));
  int thirdDraws = 0;
  int ruled = 0;
  for (std::size_t i = 0; i < entries.size() && i < lines.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "gem " << i + 1 << ": " << entries[i]);
    GemWalk walk(random.state());
    ruled += walk.nextKind() == kindLeftToTheRules;
    const std::uint32_t before = random.state();
    const GemSelection selected = selectGemWithCategory(random);
    RandomSource twoDraws(before);
    twoDraws.draw();
    twoDraws.draw();
    RandomSource selection(before);
    selectGem(selection);
    thirdDraws += selection.state() != twoDraws.state();
    Gem gem = selected.gem;
    const std::optional<AppliedVariation> variation = varyGemValue(gem, random);
    const std::string& entry = entries[i];
    EXPECT_EQ(jsonField(entry, "name"), "\"" + std::string(gem.name) + "\"");
    EXPECT_EQ(jsonField(entry, "category"), "\"" + std::string(nameOf(selected.category)) + "\"");
    EXPECT_EQ(bitsOf(std::stof(jsonField(entry, "base_value"))), bitsOf(selected.gem.value));
    EXPECT_EQ(jsonField(entry, "variation"), expectedJsonVariation(variation));
    const float value = std::stof(jsonField(entry, "value"));
    EXPECT_EQ(bitsOf(value), bitsOf(gem.value));
    EXPECT_EQ(lines[i], reference::referenceNumericField(value, reportField) + " gp " +
                            std::string(gem.name));
    if (testing::Test::HasFailure()) break;  // one gem out of step puts all after it out
  }
  return {thirdDraws, ruled};
}

TEST(RunToolTest, EachJsonGemIsTheGemOfItsTextLine) {
  const TimeOfDay times[] = {{12, 34, 56, 78}, {3, 57, 49, 69}, {0, 0, 28, 13}, {23, 59, 59, 99}};
  int thirdDraws = 0;
  int ruled = 0;
  for (const TimeOfDay& time : times) {
    for (const int count : {1, 25, 1000, 20000}) {
      SCOPED_TRACE(testing::Message() << time.hours << ':' << time.minutes << ':' << time.seconds
                                      << '.' << time.hundredths << " count " << count);
      const auto [third, rules] = expectJsonAsText(time, count);
      thirdDraws += third;
      ruled += rules;
    }
  }
  // The unusual gems are among them: a third selection draw (about one gem in 140) and
  // the step chains that repeat twice, which the quick walk leaves to the rules.
  EXPECT_GT(thirdDraws, 100);
  EXPECT_GT(ruled, 50);
}

TEST(RunToolTest, TheSameTimeOfDayGivesTheSameReport) {
  RunRig first;
  RunRig second;
  first.run("40");
  second.run("40");
  EXPECT_EQ(first.sink.bytes, second.sink.bytes);
}

TEST(RunToolTest, ALongRunWritesInFullChunks) {
  RunRig rig;
  rig.run("20000");
  ASSERT_GE(rig.sink.writeSizes.size(), 2u);
  for (std::size_t i = 0; i + 1 < rig.sink.writeSizes.size(); ++i) {
    EXPECT_EQ(rig.sink.writeSizes[i], OutputBuffer::capacity) << "write " << i;
  }
  EXPECT_EQ(rig.lines().size(), 20001u);
}

// A closed pipe ends the run quietly; any other failure is told on standard error, once,
// and the run stops at the failed write. (A build without exceptions ends the process at
// a failed write instead: the end-to-end checks of that build see to it.)
#if defined(__cpp_exceptions)
TEST(RunToolTest, AFailedWriteEndsTheRunAtOnce) {
  struct Case {
    int errorNumber;
    std::size_t failAfter;
    int status;
    std::string told;
  };
  const Case cases[] = {
      {EPIPE, 0, 0, ""},
      {EPIPE, 70000, 0, ""},
      {ENOSPC, 0, 1, "kestrivo: write error: No space left on device\n"},
      {ENOSPC, 70000, 1, "kestrivo: write error: No space left on device\n"},
      {EIO, 100, 1, "kestrivo: write error: Input/output error\n"},
      {EBADF, 0, 1, "kestrivo: write error: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "errno " << c.errorNumber << " after " << c.failAfter);
    RunRig rig;
    rig.sink.failAfter = c.failAfter;
    rig.sink.failErrno = c.errorNumber;
    EXPECT_EQ(rig.run("20000"), c.status);
    EXPECT_EQ(rig.errors.bytes, c.told);
    EXPECT_EQ(rig.sink.writeSizes.size(), c.failAfter / OutputBuffer::capacity + 1);
  }
}

TEST(RunToolTest, AFailedErrorReportStillEndsWithStatusOne) {
  RunRig rig;
  rig.sink.failAfter = 0;
  rig.sink.failErrno = ENOSPC;
  rig.errors.failAfter = 0;
  rig.errors.failErrno = ENOSPC;
  EXPECT_EQ(rig.run("3"), 1);
}

TEST(RunToolTest, AWriteFailureAtTheKeyPromptSkipsTheWait) {
  RunRig rig;
  rig.terminal.inputIsTerminal = true;
  rig.terminal.outputIsTerminal = true;
  rig.sink.failAfter = 0;
  rig.sink.failErrno = EIO;
  EXPECT_EQ(rig.run("1E39"), 1);
  EXPECT_EQ(rig.terminal.keyWaits, 0);
}
#endif  // __cpp_exceptions

TEST(JoinArgumentsTest, ArgumentsAreJoinedWithOneBlank) {
  const char* const none[] = {"unused"};
  EXPECT_EQ(joinArguments(std::span<const char* const>(none, 0)), "");
  const char* const one[] = {"5.7"};
  EXPECT_EQ(joinArguments(one), "5.7");
  const char* const three[] = {"1", "2", ""};
  EXPECT_EQ(joinArguments(three), "1 2 ");
}

}  // namespace
}  // namespace kestrivo
