#include "platform/ansi_screen.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/vt_model.h"
#include "platform/control_sequences.h"
#include "report/console.h"

namespace kestrivo {
namespace {

using fakes::FakeScreen;
using fakes::FakeTerminal;
using fakes::RecordingSink;
using fakes::VtModel;

// A Screen-mode console drawing through AnsiScreen into a recorded byte stream.
struct AnsiRig {
  explicit AnsiRig(ScreenSize size)
      : output(sink),
        screen(output),
        console(ConsoleMode::Screen, size, output, screen, terminal) {}
  RecordingSink sink;
  OutputBuffer output;
  AnsiScreen screen;
  FakeTerminal terminal;
  Console console;
};

// The same console drawing on the cell grid, as the reference of what the screen shows.
struct GridRig {
  explicit GridRig(ScreenSize size)
      : output(sink), screen(size), console(ConsoleMode::Screen, size, output, screen, terminal) {}
  RecordingSink sink;
  OutputBuffer output;
  FakeScreen screen;
  FakeTerminal terminal;
  Console console;
};

struct Scenario {
  std::string name;
  ScreenSize size;
  std::vector<std::string> lines;
  std::string unfinished;  // text after the last line end, if any
};

std::vector<std::string> numberedLines(int count, std::size_t width = 0) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) {
    std::string line = "gem " + std::to_string(n);
    if (width > 0) line.resize(width, static_cast<char>('a' + n % 26));
    lines.push_back(line);
  }
  return lines;
}

template <typename Rig>
void draw(Rig& rig, const Scenario& scenario) {
  rig.console.clearScreen();
  for (const std::string& line : scenario.lines) rig.console.writeLine(line);
  rig.console.writeText(scenario.unfinished);
  rig.console.finish();
}

// What the terminal shows must be exactly what the cell grid holds, cursor included, for
// reports that stay put, scroll, fill rows exactly or wrap past the last column.
TEST(AnsiScreenTest, TheTerminalShowsWhatTheGridHolds) {
  const ScreenSize standard{25, 80};
  std::vector<std::string> mixed = numberedLines(30);
  mixed[3] = std::string(80, 'x');
  mixed[22] = std::string(81, 'y');
  mixed[23] = std::string(160, 'z');
  const Scenario scenarios[] = {
      {"a 3-gem report", standard, numberedLines(4), ""},
      {"23 lines, no scroll", standard, numberedLines(23), ""},
      {"24 lines, one scroll", standard, numberedLines(24), ""},
      {"31 lines", standard, numberedLines(31), ""},
      {"every line the full width", standard, numberedLines(30, 80), ""},
      {"every line one past the width", standard, numberedLines(30, 81), ""},
      {"mixed widths around the scroll", standard, mixed, ""},
      {"text left on the last column", standard, numberedLines(2), std::string(80, 'q')},
      {"a small screen", {4, 6}, {"abcdefgh", "xyz", "123456", "7"}, "ab"},
      {"two rows", {2, 5}, {"one", "twothree"}, ""},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    GridRig grid(scenario.size);
    draw(grid, scenario);
    AnsiRig ansi(scenario.size);
    draw(ansi, scenario);
    VtModel terminal(scenario.size.rows, scenario.size.columns);
    terminal.feed(ansi.sink.bytes);
    for (int row = 1; row <= scenario.size.rows; ++row) {
      EXPECT_EQ(terminal.row(row), grid.screen.row(row)) << "row " << row;
    }
    ASSERT_TRUE(grid.screen.finishedAt);
    EXPECT_EQ(terminal.cursorRow(), grid.screen.finishedAt->first);
    EXPECT_EQ(terminal.cursorColumn(), grid.screen.finishedAt->second);
    // Left as a shell expects it: the whole screen scrolls, no sequence is half written.
    EXPECT_EQ(terminal.regionTop(), 1);
    EXPECT_EQ(terminal.regionBottom(), scenario.size.rows);
    EXPECT_FALSE(terminal.inSequence());
  }
}

TEST(AnsiScreenTest, WhileTheRunWritesOnlyThePrintAreaScrolls) {
  AnsiRig ansi({25, 80});
  ansi.console.clearScreen();
  for (const std::string& line : numberedLines(40)) ansi.console.writeLine(line);
  ansi.console.flush();
  VtModel terminal(25, 80);
  terminal.feed(ansi.sink.bytes);
  EXPECT_EQ(terminal.regionTop(), 1);
  EXPECT_EQ(terminal.regionBottom(), 24);
  EXPECT_EQ(terminal.row(23), "gem 40");
  EXPECT_EQ(terminal.row(25), "");  // blanked by the clear, stale '?' gone
}

// A long report costs its text and a CR LF per line, plus a few sequences at the ends.
TEST(AnsiScreenTest, ALongReportIsLittleMoreThanItsText) {
  const std::vector<std::string> lines = numberedLines(1000, 32);
  AnsiRig ansi({25, 80});
  ansi.console.clearScreen();
  for (const std::string& line : lines) ansi.console.writeLine(line);
  ansi.console.finish();
  const std::size_t text = lines.size() * (32 + 2);
  EXPECT_GE(ansi.sink.bytes.size(), text);
  EXPECT_LE(ansi.sink.bytes.size(), text + 48);
}

// A stop and resume lets the shell move the terminal's cursor: the next line must be
// placed where it belongs, not sent relative to wherever the shell left the cursor.
TEST(AnsiScreenTest, AfterAResumeTheNextLinesArePlacedWhereTheyBelong) {
  for (const int linesBefore : {3, 23, 30}) {
    SCOPED_TRACE(::testing::Message() << linesBefore << " lines before the stop");
    const std::vector<std::string> lines = numberedLines(linesBefore + 10);
    GridRig grid({25, 80});
    AnsiRig ansi({25, 80});
    grid.console.clearScreen();
    ansi.console.clearScreen();
    VtModel terminal(25, 80);
    for (int n = 0; n < static_cast<int>(lines.size()); ++n) {
      if (n == linesBefore) {
        ansi.console.flush();
        terminal.feed(ansi.sink.bytes);
        ansi.sink.bytes.clear();
        // The stop lets the whole screen scroll, the shell writes on the bottom row, and
        // the resume sets the print area up again with the cursor on its last row.
        terminal.feed(
            "\x18\x1b"
            "7\x1b[r\x1b"
            "8\x1b[25;1Hshell\x1b[1;24r\x1b[24;1H");
        ansi.terminal.news.resumed = true;
      }
      grid.console.writeLine(lines[static_cast<std::size_t>(n)]);
      ansi.console.writeLine(lines[static_cast<std::size_t>(n)]);
    }
    grid.console.finish();
    ansi.console.finish();
    terminal.feed(ansi.sink.bytes);
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(terminal.row(row), grid.screen.row(row)) << "row " << row;
    }
    EXPECT_EQ(terminal.cursorRow(), grid.screen.finishedAt->first);
    EXPECT_EQ(terminal.cursorColumn(), grid.screen.finishedAt->second);
  }
}

TEST(AnsiScreenTest, AfterRawBytesTheCursorStaysWhereTheyLeftIt) {
  AnsiRig ansi({25, 80});
  ansi.console.clearScreen();
  ansi.console.writeRaw("\r\nType mismatch in module KESTRIVO\r\n\r\nHit any key");
  ansi.console.finish();
  VtModel terminal(25, 80);
  terminal.feed(ansi.sink.bytes);
  EXPECT_EQ(terminal.row(2), "Type mismatch in module KESTRIVO");
  EXPECT_EQ(terminal.row(4), "Hit any key");
  EXPECT_EQ(terminal.cursorRow(), 4);
  EXPECT_EQ(terminal.cursorColumn(), 12);
  EXPECT_EQ(terminal.regionBottom(), 25);
}

// Every sequence the tool writes, byte for byte: a changed byte is a changed output, and
// the joined ones are made while compiling.
TEST(ControlSequencesTest, EachIsTheBytesTheTerminalExpects) {
  struct Case {
    const char* name;
    std::string_view sequence;
    std::string_view bytes;
  };
  static_assert(controls::blankScreen == "\x1b[H\x1b[m\x1b[2J");
  const Case cases[] = {
      {"cursorHome", controls::cursorHome, "\x1b[H"},
      {"normalColours", controls::normalColours, "\x1b[m"},
      {"eraseScreen", controls::eraseScreen, "\x1b[2J"},
      {"eraseRow", controls::eraseRow, "\x1b[2K"},
      {"wholeScreenScrolls", controls::wholeScreenScrolls, "\x1b[r"},
      {"saveCursor", controls::saveCursor,
       "\x1b"
       "7"},
      {"restoreCursor", controls::restoreCursor,
       "\x1b"
       "8"},
      {"cancel", controls::cancel, "\x18"},
      {"carriageReturn", controls::carriageReturn, "\r"},
      {"nextRow", controls::nextRow, "\r\n"},
      {"blankScreen", controls::blankScreen, "\x1b[H\x1b[m\x1b[2J"},
      {"blankRow", controls::blankRow, "\x1b[m\x1b[2K"},
      {"returnAndBlankRow", controls::returnAndBlankRow, "\r\x1b[2K"},
      {"wholeScreenScrollsCursorStays", controls::wholeScreenScrollsCursorStays,
       "\x1b"
       "7\x1b[r\x1b"
       "8"},
      {"wholeScreenScrollsAfterCut", controls::wholeScreenScrollsAfterCut,
       "\x18\x1b"
       "7\x1b[r\x1b"
       "8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sequence, c.bytes) << c.name;
  }
}

// The numbers in a sequence read as std::to_chars writes them, down to the extremes of
// int, and made while compiling as at run time.
TEST(ControlSequencesTest, NumbersAreWrittenInDecimalAsToCharsWritesThem) {
  static_assert(controls::cursorTo(24, 1).bytes() == "\x1b[24;1H");
  static_assert(controls::scrollRows(24).bytes() == "\x1b[1;24r");
  const auto decimal = [](int number) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    return std::string(digits, result.ptr);
  };
  for (const int number : {0, 1, 9, 10, 99, 100, 12345, INT_MAX, -1, -40, INT_MIN}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(controls::cursorTo(number, 7).bytes(), "\x1b[" + decimal(number) + ";7H");
    EXPECT_EQ(controls::cursorTo(3, number).bytes(), "\x1b[3;" + decimal(number) + "H");
    EXPECT_EQ(controls::scrollRows(number).bytes(), "\x1b[1;" + decimal(number) + "r");
  }
}

// A signal handler writes a region and a place in one write: both fit whatever the
// numbers, and a buffer that is full drops what comes after, never writes past its end.
TEST(ControlSequencesTest, TheBufferHoldsTwoWholeSequencesAndDropsTheRest) {
  controls::SequenceBuffer both;
  both << controls::scrollRows(INT_MIN).bytes() << controls::cursorTo(INT_MIN, INT_MIN).bytes();
  EXPECT_EQ(both.bytes(), std::string(controls::scrollRows(INT_MIN).bytes()) +
                              std::string(controls::cursorTo(INT_MIN, INT_MIN).bytes()));
  controls::SequenceBuffer full;
  const std::string many(controls::SequenceBuffer::capacity + 10, 'x');
  full << many << 42;
  EXPECT_EQ(full.bytes(), many.substr(0, controls::SequenceBuffer::capacity));
}

}  // namespace
}  // namespace kestrivo
