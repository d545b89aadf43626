#include "report/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace kestrivo {
namespace {

using fakes::EventLog;
using fakes::FakeScreen;
using fakes::FakeTerminal;
using fakes::RecordingSink;

// A console of either mode wired to fakes; the screen is 25 by 80 unless said otherwise.
struct Rig {
  explicit Rig(ConsoleMode mode, ScreenSize size = {}, EventLog* log = nullptr)
      : sink(log),
        output(sink),
        screen(size, log),
        terminal(log),
        console(mode, size, output, screen, terminal) {}
  RecordingSink sink;
  OutputBuffer output;
  FakeScreen screen;
  FakeTerminal terminal;
  Console console;
};

std::string numbered(int n) { return "line " + std::to_string(n); }

TEST(ConsoleModeTest, ScreenOnlyForATerminalThatTakesControlSequences) {
  struct Case {
    bool outputIsTerminal;
    bool controlSequences;
    ConsoleMode expected;
  };
  const Case cases[] = {
      {true, true, ConsoleMode::Screen},
      {true, false, ConsoleMode::Stream},  // TERM unset or dumb: plain lines
      {false, true, ConsoleMode::Stream},
      {false, false, ConsoleMode::Stream},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "terminal " << c.outputIsTerminal << ", sequences " << c.controlSequences);
    FakeTerminal terminal;
    terminal.outputIsTerminal = c.outputIsTerminal;
    terminal.controlSequences = c.controlSequences;
    EXPECT_EQ(chooseConsoleMode(terminal), c.expected);
  }
}

TEST(StreamConsoleTest, LinesEndInCrLfAndNeverWrap) {
  Rig rig(ConsoleMode::Stream, {5, 10});
  rig.console.clearScreen();
  rig.console.writeLine("first");
  rig.console.writeText("a line longer than ten ");
  rig.console.writeText("columns");
  rig.console.endLine();
  rig.console.writeLine("");
  rig.console.finish();
  EXPECT_EQ(rig.sink.bytes, "first\r\na line longer than ten columns\r\n\r\n");
  EXPECT_EQ(rig.screen.clears, 0);
}

TEST(StreamConsoleTest, ClearLeavesNoTraceInTheOutputButClearsTheTerminal) {
  Rig rig(ConsoleMode::Stream);
  rig.console.clearScreen();
  rig.console.finish();
  EXPECT_EQ(rig.sink.bytes, "");
  EXPECT_EQ(rig.terminal.controllingTerminalClears, 1);
  EXPECT_EQ(rig.terminal.screenGuards, 0);
}

TEST(StreamConsoleTest, RawBytesKeepTheirPlaceAmongTheLines) {
  Rig rig(ConsoleMode::Stream);
  rig.console.writeLine("one");
  rig.console.writeRaw("\r\nraw");
  rig.console.writeLine("two");
  rig.console.finish();
  EXPECT_EQ(rig.sink.bytes, "one\r\n\r\nrawtwo\r\n");
}

TEST(StreamConsoleTest, NothingIsWrittenBeforeFlushOrFinish) {
  Rig rig(ConsoleMode::Stream);
  rig.console.writeLine("held");
  EXPECT_TRUE(rig.sink.writeSizes.empty());
  rig.console.flush();
  EXPECT_EQ(rig.sink.bytes, "held\r\n");
}

TEST(ScreenConsoleTest, ClearGuardsTheScreenThenBlanksItAndSendsTheCursorHome) {
  EventLog log;
  Rig rig(ConsoleMode::Screen, {}, &log);
  rig.console.clearScreen();
  rig.console.writeLine("before");
  log.clear();
  rig.console.clearScreen();
  rig.console.writeLine("after");
  EXPECT_EQ(log, (EventLog{"guard", "clear", "put"}));
  EXPECT_EQ(rig.terminal.screenGuards, 2);
  EXPECT_EQ(rig.screen.row(1), "after");
  EXPECT_EQ(rig.screen.row(2), "");
  EXPECT_EQ(rig.terminal.controllingTerminalClears, 0);
  EXPECT_TRUE(rig.sink.bytes.empty());
}

// With 25 rows the print area is rows 1 to 24: the line end after the 24th line is the
// first to scroll, and at the end rows 1 to 23 hold the last 23 lines.
TEST(ScreenConsoleTest, OnlyThePrintAreaScrollsAndTheCursorEndsBelowTheLastLine) {
  struct Case {
    int lines;
    int firstShown;  // the line on row 1 at the end
    int shownRows;   // rows holding a line
    int scrolls;
    int cursorRow;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 2},    {4, 1, 4, 0, 5},    {8, 1, 8, 0, 9},    {23, 1, 23, 0, 24},
      {24, 2, 23, 1, 24}, {25, 3, 23, 2, 24}, {31, 9, 23, 8, 24}, {100, 78, 23, 77, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines");
    Rig rig(ConsoleMode::Screen);
    rig.console.clearScreen();
    for (int n = 1; n <= c.lines; ++n) {
      rig.console.writeLine(numbered(n));
      ASSERT_EQ(rig.screen.row(25), "") << "bottom row written after line " << n;
    }
    rig.console.finish();
    for (int row = 1; row <= 24; ++row) {
      const int line = c.firstShown + row - 1;
      EXPECT_EQ(rig.screen.row(row), row <= c.shownRows ? numbered(line) : "") << "row " << row;
    }
    EXPECT_EQ(rig.screen.scrolls, c.scrolls);
    EXPECT_EQ(rig.screen.finishedAt, std::make_pair(c.cursorRow, 1));
  }
}

// A window that changes size between lines: the print area becomes every row of the new
// size but its last; a cursor on or below the new bottom row goes to the print area's
// last row, so the next line end scrolls; the bottom row ends blank.
TEST(ScreenConsoleTest, AWindowChangeIsFollowedBeforeTheNextLine) {
  struct Case {
    std::string name;
    int linesBefore;
    ScreenNews news;
    int linesAfter;
    std::vector<std::string> rows;  // rows 1.. at the end, the rest blank
    std::pair<int, int> cursor;
  };
  const auto lines = [](int first, int last) {
    std::vector<std::string> texts;
    for (int n = first; n <= last; ++n) texts.push_back(numbered(n));
    return texts;
  };
  const Case cases[] = {
      {"grown to 40 rows", 30, {false, ScreenSize{40, 80}}, 50, lines(43, 80), {39, 1}},
      {"shrunk, the cursor above the new bottom row",
       10,
       {false, ScreenSize{15, 80}},
       2,
       lines(1, 12),
       {13, 1}},
      {"shrunk, the cursor below the new bottom row",
       30,
       {false, ScreenSize{15, 80}},
       1,
       // rows 1 to 13 keep what the old print area held there, line 31 scrolled up into 13
       [&] {
         std::vector<std::string> rows = lines(9, 20);
         rows.push_back(numbered(31));
         return rows;
       }(),
       {14, 1}},
      {"narrowed to 6 columns",
       2,
       {false, ScreenSize{25, 6}},
       1,
       {"line 1", "line 2", "line 3"},
       {4, 1}},
      {"resumed at the same size", 3, {true, ScreenSize{25, 80}}, 2, lines(1, 5), {6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(ConsoleMode::Screen);
    rig.console.clearScreen();
    for (const std::string& line : lines(1, c.linesBefore)) rig.console.writeLine(line);
    rig.terminal.news = c.news;
    for (const std::string& line : lines(c.linesBefore + 1, c.linesBefore + c.linesAfter)) {
      rig.console.writeLine(line);
    }
    rig.console.finish();
    EXPECT_EQ(rig.screen.resizes, 1);
    const int rows = c.news.size->rows;
    for (int row = 1; row <= rows; ++row) {
      const auto index = static_cast<std::size_t>(row - 1);
      EXPECT_EQ(rig.screen.row(row), index < c.rows.size() ? c.rows[index] : "") << "row " << row;
    }
    EXPECT_EQ(rig.screen.finishedAt, c.cursor);
  }
}

// News after the last line still counts: the cursor the run ends with fits the window.
TEST(ScreenConsoleTest, AWindowChangeAfterTheLastLineIsFollowedAtTheEnd) {
  Rig rig(ConsoleMode::Screen);
  rig.console.clearScreen();
  for (int n = 1; n <= 30; ++n) rig.console.writeLine(numbered(n));
  rig.terminal.news = {false, ScreenSize{10, 80}};
  rig.console.finish();
  EXPECT_EQ(rig.screen.finishedAt, std::make_pair(9, 1));
  EXPECT_EQ(rig.screen.row(10), "");
}

// Stopped at the key prompt, the shell has had the screen: the rest goes on where the
// terminal's cursor stands, and the run ends with it there.
TEST(ScreenConsoleTest, AfterAStopAtTheKeyPromptTheScreenIsTheShells) {
  Rig rig(ConsoleMode::Screen);
  rig.console.clearScreen();
  rig.console.writeRaw("\r\nOverflow\r\n\r\nHit any key");
  rig.terminal.news = {true, ScreenSize{40, 80}};
  rig.console.writeRaw("\r\n");
  rig.console.finish();
  EXPECT_EQ(rig.sink.bytes, "\r\nOverflow\r\n\r\nHit any key\r\n");
  EXPECT_EQ(rig.screen.resizes, 0);
  EXPECT_EQ(rig.screen.finishedAt, std::make_pair(0, 0));
}

TEST(ScreenConsoleTest, TextWrapsAtTheLastColumnOnlyWhenAnotherCharacterFollows) {
  const std::string full(80, 'a');
  struct Case {
    std::string name;
    std::vector<std::string> texts;  // written by writeText, "\n" meaning endLine
    std::vector<std::string> rows;   // rows 1.. at the end
    std::pair<int, int> cursor;
  };
  const Case cases[] = {
      {"exactly the width, then a line end, takes one row",
       {full, "\n", "next", "\n"},
       {full, "next", ""},
       {3, 1}},
      {"one more than the width puts the last at column 1 of the next row",
       {full + "b", "\n", "next", "\n"},
       {full, "b", "next", ""},
       {4, 1}},
      {"the wrap happens across separate writes too", {full, "b", "\n"}, {full, "b", ""}, {3, 1}},
      {"without a line end the cursor shows on the last column", {full}, {full, ""}, {1, 80}},
      {"twice the width and one", {full + full + "c", "\n"}, {full, full, "c", ""}, {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(ConsoleMode::Screen);
    rig.console.clearScreen();
    for (const std::string& text : c.texts) {
      if (text == "\n") {
        rig.console.endLine();
      } else {
        rig.console.writeText(text);
      }
    }
    rig.console.finish();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(rig.screen.row(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
    }
    EXPECT_EQ(rig.screen.scrolls, 0);
    EXPECT_EQ(rig.screen.finishedAt, c.cursor);
  }
}

TEST(ScreenConsoleTest, AFullLastPrintRowScrollsOnceAndAnOverlongOneTwice) {
  const std::string full(80, 'z');
  struct Case {
    std::string last;
    int scrolls;
    std::string row23;
  };
  const Case cases[] = {{full, 1, full}, {full + "y", 2, "y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last.size());
    Rig rig(ConsoleMode::Screen);
    rig.console.clearScreen();
    for (int n = 1; n <= 23; ++n) rig.console.writeLine(numbered(n));
    rig.console.writeLine(c.last);  // on row 24, the last row of the print area
    rig.console.finish();
    EXPECT_EQ(rig.screen.scrolls, c.scrolls);
    EXPECT_EQ(rig.screen.row(23), c.row23);
    EXPECT_EQ(rig.screen.row(24), "");
    EXPECT_EQ(rig.screen.row(25), "");
    EXPECT_EQ(rig.screen.finishedAt, std::make_pair(24, 1));
  }
}

TEST(ScreenConsoleTest, AnotherScreenSizeMovesTheWrapAndTheScroll) {
  Rig rig(ConsoleMode::Screen, {4, 6});  // print area: rows 1 to 3
  rig.console.clearScreen();
  rig.console.writeLine("abcdefgh");  // rows 1 and 2
  rig.console.writeLine("xyz");       // row 3, then its line end scrolls
  rig.console.finish();
  EXPECT_EQ(rig.screen.row(1), "gh");
  EXPECT_EQ(rig.screen.row(2), "xyz");
  EXPECT_EQ(rig.screen.row(3), "");
  EXPECT_EQ(rig.screen.row(4), "");
  EXPECT_EQ(rig.screen.scrolls, 1);
  EXPECT_EQ(rig.screen.finishedAt, std::make_pair(3, 1));
  EXPECT_EQ(rig.terminal.screenGuards, 1);
}

TEST(ScreenConsoleTest, AfterRawBytesTheVisibleCursorStaysWhereTheyLeftIt) {
  Rig rig(ConsoleMode::Screen);
  rig.console.clearScreen();
  rig.console.writeRaw("\r\nOverflow\r\n");
  rig.console.finish();
  EXPECT_EQ(rig.sink.bytes, "\r\nOverflow\r\n");
  EXPECT_EQ(rig.screen.finishedAt, std::make_pair(0, 0));
}

TEST(ClaimedLineTest, ConsoleWritesLinesMadeInPlaceAsItWritesTexts) {
  // Both modes, lines longer than a row, which wrap, and enough of them to scroll; each
  // line is made in space claimed for more than it takes.
  const std::vector<std::string> lines = {"     10.00 gp Banded Agate", "", "  2,570.00 gp",
                                          "%2,560,000.00 gp Purple Star Cowrie",
                                          std::string(85, 'x')};
  for (const ConsoleMode mode : {ConsoleMode::Stream, ConsoleMode::Screen}) {
    SCOPED_TRACE(mode == ConsoleMode::Stream ? "Stream" : "Screen");
    Rig made(mode);
    Rig text(mode);
    made.console.clearScreen();
    text.console.clearScreen();
    for (int repeat = 0; repeat < 6; ++repeat) {
      for (const std::string& line : lines) {
        char* claimed = made.console.claimLine(100);
        std::copy(line.begin(), line.end(), claimed);
        made.console.commitLine(line.size());
        text.console.writeLine(line);
      }
    }
    made.console.finish();
    text.console.finish();
    EXPECT_EQ(made.sink.bytes, text.sink.bytes);
    for (int row = 1; row <= ScreenSize{}.rows; ++row) {
      EXPECT_EQ(made.screen.row(row), text.screen.row(row)) << "row " << row;
    }
    EXPECT_EQ(made.screen.finishedAt, text.screen.finishedAt);
  }
}

}  // namespace
}  // namespace kestrivo
