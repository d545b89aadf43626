/*
 * Runs the complete command line against fake devices and checks its exit status, the bytes on
 * standard output and standard error, and what it did to the screen, terminal and clock. A test
 * builds a ToolRig, sets flags on its fakes, calls run once, and then reads back the captured
 * bytes and counters. Captured bytes and counters belong to the rig, so the tests take a fresh rig
 * for each run. Where a seed option is tested for its effect, the fake clock is set to another
 * time, so a matching result cannot have come from the clock.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace kestrivo {
namespace {

using fakes::FakeClock;
using fakes::FakeScreen;
using fakes::FakeTerminal;
using fakes::RecordingSink;

// One run of the whole tool against fakes, at 12:34:56.78 unless the test says otherwise.
struct ToolRig {
  explicit ToolRig(TimeOfDay time = {12, 34, 56, 78})
      : clock(time), output(sink), screen(ScreenSize{}) {}

  // The arguments are those after the program name. The Platform is built here from the rig's own
  // members, so flags set on the fakes before the call take effect and their counters can be read
  // after it.
  int run(std::vector<const char*> arguments) {
    Platform platform{clock, terminal, output, screen, errors};
    return runCommandLine(arguments, platform);
  }

  // Nothing at all reached the screen or the terminal: no clear, no screen mode.
  void expectNoClear() const {
    // Three counters are needed because the two console modes clear differently: screen mode
    // guards the screen and clears it, while stream mode clears the controlling terminal and
    // leaves no trace in the output.
    EXPECT_EQ(screen.clears, 0);
    EXPECT_EQ(terminal.screenGuards, 0);
    EXPECT_EQ(terminal.controllingTerminalClears, 0);
  }

  FakeClock clock;
  FakeTerminal terminal;
  // Must stay declared before output, which is constructed from it: members are initialized in
  // declaration order, whatever the order in the constructor's list.
  RecordingSink sink;
  OutputBuffer output;
  FakeScreen screen;
  // A sink of its own, so messages are told apart from the report and can still be captured when
  // the output sink is made to fail.
  RecordingSink errors;
};

TEST(CommandLineTest, BadOptionsGoToStandardErrorWithExitStatusTwo) {
  struct Case {
    std::vector<const char*> arguments;
    const char* message;
  };
  // A bad option is an error even beside --help or after the count. A --seed with no value gets
  // the message without the "not '...'" ending, as there is no text to quote.
  const Case cases[] = {
      {{"--jsn", "5"}, "kestrivo: unknown option '--jsn'"},
      {{"--seed", "25:00", "5"},
       "kestrivo: --seed wants a time of day such as 12:34:56.78, not '25:00'"},
      {{"--seed"}, "kestrivo: --seed wants a time of day such as 12:34:56.78"},
      {{"--seed", "1:00:00", "--seed", "2:00:00", "5"},
       "kestrivo: --seed given twice with different times"},
      {{"--help", "--jsn"}, "kestrivo: unknown option '--jsn'"},
      {{"5", "--foo"}, "kestrivo: unknown option '--foo'"},
      {{"--csv", "5", "--json"}, "kestrivo: --csv and --json cannot be given together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (const bool onTerminal : {false, true}) {
      ToolRig rig;
      rig.terminal.inputIsTerminal = onTerminal;
      rig.terminal.outputIsTerminal = onTerminal;
      EXPECT_EQ(rig.run(c.arguments), 2);
      EXPECT_EQ(rig.errors.bytes, std::string(c.message) + "\nTry 'kestrivo --help'.\n");
      EXPECT_EQ(rig.sink.bytes, "");
      rig.expectNoClear();
      // Checked with input and output both terminals too, where a wait for a key would be
      // possible.
      EXPECT_EQ(rig.terminal.keyWaits, 0);
    }
  }
}

TEST(CommandLineTest, HelpAndVersionArePlainLinesAndReadNoCount) {
  for (const bool onTerminal : {false, true}) {
    for (const char* version : {"--version", "-V"}) {
      ToolRig rig;
      rig.terminal.outputIsTerminal = onTerminal;
      // 1E39 is too large for the count parser and would give Overflow if it were read; status 0
      // and the version text show that it is not.
      EXPECT_EQ(rig.run({version, "1E39"}), 0);
      const std::string& text = rig.sink.bytes;
      EXPECT_EQ(text.substr(0, 15), "kestrivo 1.0.0\n");
      EXPECT_NE(text.find("\nCopyright (C) 2026 KESTRIVO developers\n"), std::string::npos);
      EXPECT_NE(text.find("\nLicense: none."), std::string::npos);
      // Each pass measures one line: end is its line feed, end - at its length without it, and the
      // next line starts at end + 1. The limit of 79 leaves the last column of an 80-column
      // terminal free.
      for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 79u) << "a line too wide for a terminal: " << text.substr(at, end - at);
      rig.expectNoClear();
    }
    for (const char* helpOption : {"--help", "-h"}) {
      ToolRig help;
      help.terminal.outputIsTerminal = onTerminal;
      EXPECT_EQ(help.run({"5", helpOption}), 0);
      const std::string& text = help.sink.bytes;
      EXPECT_EQ(text.substr(0, 30), "Usage: kestrivo [OPTION]... n\n");
      for (const char* option : {"--seed=TIME", "-s, --summary", "--json", "--csv", "-h, --help",
                                 "-V, --version", "  --  "})
        EXPECT_NE(text.find(option), std::string::npos) << option;
      // It ends with where to report bugs, as the usage text's contact lines say.
      EXPECT_NE(text.find("\nReport bugs through the issue tracker of this tool's project"),
                std::string::npos);
      // Help lines end in a bare line feed, unlike the lines of a report in stream mode, which end
      // in CR LF.
      EXPECT_EQ(text.find('\r'), std::string::npos);
      EXPECT_EQ(text.back(), '\n');
      EXPECT_NE(text[text.size() - 2], '\n');  // no blank line at the end
      help.expectNoClear();
      EXPECT_EQ(help.errors.bytes, "");
    }
  }
}

TEST(CommandLineTest, HelpWinsOverVersionWhicheverComesFirst) {
  ToolRig rig;
  EXPECT_EQ(rig.run({"--version", "--help"}), 0);
  EXPECT_EQ(rig.sink.bytes.substr(0, 6), "Usage:");
}

TEST(CommandLineTest, SeedRollsAsTheClockWouldAtThatTime) {
  // Midnight and 23:59:59.99 are the two ends of the range; 3:57:49.69 has an hour of one digit,
  // which the format below writes without a leading zero.
  const TimeOfDay times[] = {{12, 34, 56, 78}, {3, 57, 49, 69}, {0, 0, 0, 0}, {23, 59, 59, 99}};
  for (const TimeOfDay& time : times) {
    SCOPED_TRACE(::testing::Message() << time.hours << ":" << time.minutes << ":" << time.seconds
                                      << "." << time.hundredths);
    ToolRig atTheTime(time);
    atTheTime.run({"40"});
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d.%02d", time.hours, time.minutes, time.seconds,
                  time.hundredths);
    // If the option were ignored, this rig would roll from 7:07:07.07 and its output would differ
    // from the run at the tested time.
    ToolRig seeded(TimeOfDay{7, 7, 7, 7});
    EXPECT_EQ(seeded.run({"--seed", text, "40"}), 0);
    EXPECT_EQ(seeded.sink.bytes, atTheTime.sink.bytes);
    EXPECT_EQ(seeded.clock.reads, 0);
    EXPECT_EQ(seeded.terminal.controllingTerminalClears, 1);  // a text run clears as ever
  }
}

TEST(CommandLineTest, TheCountIsTheOtherArgumentsJoinedWhereverTheOptionsStand) {
  ToolRig plain;
  EXPECT_EQ(plain.run({"1", "2"}), 0);  // twelve gems
  std::size_t lines = 0;
  for (const char c : plain.sink.bytes) lines += c == '\n';
  // One line for each of the twelve gems and one more. Had only the first or the last word been
  // taken as the count, there would be fewer.
  EXPECT_EQ(lines, 13u);
  // An option after the count, or between its words, is an option.
  for (const std::vector<const char*>& arguments :
       {std::vector<const char*>{"1", "2", "--seed", "12:34:56.78"},
        std::vector<const char*>{"1", "--seed=12:34:56.78", "2"},
        std::vector<const char*>{"--seed", "12:34:56.78", "1", "2"}}) {
    ToolRig rig(TimeOfDay{12, 34, 56, 78});
    ToolRig seeded(TimeOfDay{1, 2, 3, 4});
    EXPECT_EQ(seeded.run(arguments), 0);
    // The reference run takes its time from the clock and its count as one word, so equal bytes
    // show that both the seed and the joined count were understood.
    rig.run({"12"});
    EXPECT_EQ(seeded.sink.bytes, rig.sink.bytes);
    EXPECT_EQ(seeded.clock.reads, 0);
  }
}

// The document of five gems at the worked time of day, checked line by line by hand
// against the text report of the same run (the second gem line, say, reads
// "  1,000.00 gp Shou Lung Topaz", the fifth "    100.00 gp Mellochrysos").
constexpr const char* fiveGems =
    "{\"version\": 1, \"seed\": {\"time\": \"12:34:56.78\", \"word\": 57087}, \"count\": 5, "
    "\"gems\": [\n"
    "{\"name\": \"Sardonyx Helmet\", \"category\": \"Shell\", \"base_value\": 40, \"value\": 40, "
    "\"variation\": null},\n"
    "{\"name\": \"Shou Lung Topaz\", \"category\": \"Base1000\", \"base_value\": 1000, "
    "\"value\": 1000, \"variation\": null},\n"
    "{\"name\": \"Blue Quartz\", \"category\": \"Base10\", \"base_value\": 10, \"value\": 10, "
    "\"variation\": null},\n"
    "{\"name\": \"Flamedance\", \"category\": \"Base500\", \"base_value\": 500, \"value\": 500, "
    "\"variation\": null},\n"
    "{\"name\": \"Mellochrysos\", \"category\": \"Base50\", \"base_value\": 50, \"value\": 100, "
    "\"variation\": {\"face\": \"Double\"}}\n"
    "], \"total\": 1650, \"exact_total\": 1650}\n";

TEST(CommandLineTest, JsonIsOneDocumentWithoutClearOrScreenMode) {
  for (const bool onTerminal : {false, true}) {
    ToolRig rig;
    rig.terminal.inputIsTerminal = onTerminal;
    rig.terminal.outputIsTerminal = onTerminal;
    EXPECT_EQ(rig.run({"--json", "5"}), 0);
    EXPECT_EQ(rig.sink.bytes, fiveGems);
    rig.expectNoClear();
    // One reading serves the whole run, so the time shown in the document and the word derived for
    // the rolls belong to the same moment.
    EXPECT_EQ(rig.clock.reads, 1);

    ToolRig seeded(TimeOfDay{1, 1, 1, 1});
    // The fraction of 5.7 is dropped, not rounded, since the document must still say five gems.
    // Repeating --json is accepted, unlike combining it with --csv.
    EXPECT_EQ(seeded.run({"--seed=12:34:56.78", "--json", "5.7", "--json"}), 0);
    EXPECT_EQ(seeded.sink.bytes, fiveGems);
  }
}

TEST(CommandLineTest, JsonOfACountThatRollsNothingIsAnErrorDocument) {
  struct Case {
    const char* count;
    const char* kind;
    const char* message;
  };
  // Both "0" and "abc" read as zero, which gives the usage message. 1E39 already overflows in the
  // count parser, whereas 16777216 is read without error and is refused later, with the same
  // message. In "5.5%" the mark asks for an integer, which 5.5 is not.
  const Case cases[] = {
      {"0", "Usage", "Usage:  KESTRIVO n"},
      {"abc", "Usage", "Usage:  KESTRIVO n"},
      {"1E39", "Overflow", "Overflow in module KESTRIVO at address 0A3C:01F6"},
      {"16777216", "Overflow", "Overflow in module KESTRIVO at address 0A3C:01F6"},
      {"5.5%", "TypeMismatch", "Type mismatch in module KESTRIVO at address 0A3C:0212"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ToolRig rig(TimeOfDay{3, 57, 49, 69});
    rig.terminal.inputIsTerminal = true;
    rig.terminal.outputIsTerminal = true;
    // The status is 0 although nothing was rolled: the error is reported inside the document, on
    // standard output, together with the seed.
    EXPECT_EQ(rig.run({"--json", c.count}), 0);
    EXPECT_EQ(rig.sink.bytes,
              std::string("{\"version\": 1, \"seed\": {\"time\": \"3:57:49.69\", \"word\": 7699}, "
                          "\"error\": {\"kind\": \"") +
                  c.kind + "\", \"message\": \"" + c.message + "\"}}\n");
    // Both ends are terminals here, yet a JSON run must not stop at a key prompt after an error.
    EXPECT_EQ(rig.terminal.keyWaits, 0);
    rig.expectNoClear();
  }
}

// Without exceptions a failed write ends the process itself; the end-to-end checks of
// that build see to it.
#if defined(__cpp_exceptions)
TEST(CommandLineTest, AFailedJsonWriteEndsWithStatusOne) {
  ToolRig rig;
  rig.sink.failAfter = 1000;
  rig.sink.failErrno = ENOSPC;
  // The large count makes the document long enough to reach the point where the sink fails, so the
  // failure comes after part of it was accepted.
  EXPECT_EQ(rig.run({"--json", "100000"}), 1);
  // Compares just the fixed start of the message, 22 characters, leaving the wording of the
  // system's error free.
  EXPECT_EQ(rig.errors.bytes.substr(0, 22), "kestrivo: write error:");

  ToolRig gone;
  // EPIPE means that the reader has closed the pipe, as when output goes to a program that stops
  // early. That counts as a normal end: status 0 and no message, in contrast to the full disk
  // above.
  gone.sink.failAfter = 0;
  gone.sink.failErrno = EPIPE;
  EXPECT_EQ(gone.run({"--json", "100000"}), 0);
  EXPECT_EQ(gone.errors.bytes, "");
}
#endif  // __cpp_exceptions

}  // namespace
}  // namespace kestrivo
